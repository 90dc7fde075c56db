#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// Every statement the system runs on the store, grouped by the job that runs it. Numbers are
// written into the text; every other value is a named parameter (see each comment). Boolean
// parameters are stored as -1 and 0 by TQuery. Lists and feeds read their rows in key order,
// the order in which the rows were added, whatever index the engine chooses.
namespace Sql {

inline QString Num(qint64 n) {
    return QString::number(n);
}

// Comma-separated numbers for an "IN (...)" list.
inline QString NumList(const QList<qint64>& numbers) {
    QStringList parts;
    parts.reserve(numbers.size());
    for (qint64 n : numbers) {
        parts << Num(n);
    }
    return parts.join(',');
}

// Product harvest (window thread). Parameters :ATaokeCode and the product's fields.
inline QString ProductExists(qint64 group) {
    return "SELECT COUNT(*) FROM Q_Aticles WHERE GId = " + Num(group) +
           " AND ATaokeCode = :ATaokeCode";
}
inline QString AddProduct(qint64 group, bool shop) {
    return "INSERT INTO Q_Aticles(GId,ATitle,ADetailLink,AImageLink,ATaokeCode,APrice,AYongjin,"
           "ATuiCount,IsShop)VALUES(" +
           Num(group) +
           ",:ATitle,:ADetailLink,:AImageLink,:ATaokeCode,:APrice,:AYongjin,:ATuiCount," +
           (shop ? "-1" : "0") + ")";
}
inline QString RefreshProduct(qint64 group) {
    return "UPDATE Q_Aticles SET ATitle = :ATitle,ADetailLink = :ADetailLink,AImageLink = "
           ":AImageLink,APrice = :APrice,AYongjin = :AYongjin,ATuiCount = :ATuiCount WHERE GId = " +
           Num(group) + " AND ATaokeCode = :ATaokeCode";
}

// Affiliate code fetch. Parameters :ATaokeLink, :AHtmlContent.
inline QString ProductsToFetch(qint64 group) {
    return "SELECT * FROM Q_Aticles WHERE GId = " + Num(group) +
           " AND IsChuli = 0 ORDER BY AId DESC";
}
inline QString FetchSucceeded(qint64 product) {
    return "UPDATE Q_Aticles SET ATaokeLink = :ATaokeLink,AHtmlContent = :AHtmlContent,"
           "IsChuli = -1,IsSuccess = -1 WHERE AId = " +
           Num(product);
}
inline QString FetchFailed(qint64 product) {
    return "UPDATE Q_Aticles SET IsChuli = -1,IsSuccess = 0 WHERE AId = " + Num(product);
}

// Search result lists. Parameters :kqtitle; :ATitle, :ALink; :kqlink.
inline QString ArticleTitleInGroup(qint64 group) {
    return "SELECT AId FROM Q_QAticles WHERE ATitle = :kqtitle AND GId = " + Num(group);
}
inline QString AddArticle(qint64 group) {
    return "INSERT INTO Q_QAticles(GId,ATitle,ALink)VALUES(" + Num(group) + ",:ATitle,:ALink)";
}
inline QString RefreshArticle(qint64 group) {
    return "UPDATE Q_QAticles SET ATitle = :ATitle,ALink = :ALink WHERE ALink = :kqlink AND GId "
           "= " +
           Num(group);
}

// Article contents. Parameter :ATitle for the report with a title.
inline QString ArticlesToFetch(qint64 group) {
    return "SELECT AId,GId,ALink FROM Q_QAticles WHERE IsChuli = 0 AND GId = " + Num(group) +
           " ORDER BY AId";
}
inline QString ContentStoredWithTitle(qint64 article) {
    return "UPDATE Q_QAticles SET  ATitle = :ATitle, IsChuli = -1,IsPost = -1,IsSuccess = -1 "
           "WHERE AId = " +
           Num(article);
}
inline QString ContentStored(qint64 article) {
    return "UPDATE Q_QAticles SET  IsChuli = -1,IsPost = -1,IsSuccess = -1 WHERE AId = " +
           Num(article);
}
inline QString ContentFailed(qint64 article) {
    return "UPDATE Q_QAticles SET IsChuli = -1,IsSuccess = 0,IsPost = 0 WHERE AId = " +
           Num(article);
}

// Code generation. Parameters :TTitle, :TCode.
inline QString TickedProducts(const QList<qint64>& products) {
    return "SELECT * FROM Q_Aticles WHERE AId IN (" + NumList(products) + ") ORDER BY AId";
}
inline QString StoreCode(qint64 group) {
    return "INSERT INTO Q_TaokeCode(TTitle,TCode,Gid)VALUES(:TTitle,:TCode," + Num(group) + ")";
}

// Publishing: the accounts on the window thread, the rest on each task connection.
inline QString ActiveAccounts(qint64 group) {
    return "SELECT * FROM Q_BlogUsers WHERE Active = -1 AND GId = " + Num(group) + " ORDER BY UId";
}
inline QString UnpostedArticles(int count, qint64 account, bool random) {
    return "SELECT AId,ATitle FROM Q_QAticles WHERE IsPost = -1 AND AId NOT IN (SELECT QAId FROM "
           "Q_AUMapping WHERE UId = " +
           Num(account) + ") ORDER BY " + (random ? "random()" : "AId") + " LIMIT " + Num(count);
}
inline QString RandomProducts(int count) {
    return "SELECT * FROM Q_Aticles WHERE IsChuli = -1 AND IsSuccess = -1 ORDER BY random() "
           "LIMIT " +
           Num(count);
}
inline QString MarkPosted(qint64 article, qint64 account) {
    return "INSERT INTO Q_AUMapping(QAId,UId)VALUES(" + Num(article) + "," + Num(account) + ")";
}

// Selectors of the main window; the columns are read by position.
inline QString GroupSelector() {
    return "SELECT GId,GName FROM Q_TaokeGroup ORDER BY GId";
}
inline QString RuleSelector() {
    return "SELECT RId,RName,RCode FROM Q_Rules ORDER BY RId";
}

// Group tree and record lists. Parameter :gname.
inline QString GroupTree() {
    return "SELECT GId,GName FROM Q_TaokeGroup ORDER BY GId";
}
inline QString ProductList(qint64 group) {
    return "SELECT * FROM Q_Aticles  WHERE GId = " + Num(group) + " ORDER BY AId";
}
inline QString ArticleList(qint64 group) {
    return "SELECT * FROM Q_QAticles  WHERE GId = " + Num(group) + " ORDER BY AId";
}
inline QString CodeList(qint64 group) {
    return "SELECT * FROM Q_TaokeCode WHERE Gid = " + Num(group) + " ORDER BY TId";
}
inline QString RuleList() {
    return "SELECT * FROM Q_Rules ORDER BY RId";
}
inline QString AddGroup() {
    return "INSERT INTO Q_TaokeGroup(GName)VALUES(:gname)";
}
inline QString NewestGroup() {
    return "SELECT GId,GName FROM Q_TaokeGroup ORDER BY GId DESC LIMIT 1";
}
inline QString RenameGroup(qint64 group) {
    return "UPDATE Q_TaokeGroup SET GName = :gname WHERE GId = " + Num(group);
}
inline QString DeleteGroupProducts(qint64 group) {
    return "DELETE FROM Q_Aticles WHERE GId = " + Num(group);
}
inline QString DeleteGroup(qint64 group) {
    return "DELETE FROM Q_TaokeGroup WHERE GId = " + Num(group);
}
inline QString DeleteFailedProducts(qint64 group) {
    return "DELETE FROM Q_Aticles WHERE GId = " + Num(group) + "  AND IsSuccess = 0";
}
inline QString DeleteAllProducts(qint64 group) {
    return "DELETE FROM Q_Aticles WHERE GId = " + Num(group) + " ";
}
inline QString DeleteCode(qint64 code) {
    return "DELETE FROM Q_TaokeCode WHERE TId = " + Num(code);
}
inline QString DeleteRule(qint64 rule) {
    return "DELETE FROM Q_Rules WHERE RId = " + Num(rule);
}
inline QString DeleteArticles(const QList<qint64>& articles) {
    return "DELETE FROM Q_QAticles WHERE AId IN( " + NumList(articles) + ") ";
}

// Editor dialogs. Parameters as named in each statement.
inline QString OpenProduct(qint64 product) {
    return "SELECT * FROM Q_Aticles WHERE AId = " + Num(product);
}
inline QString SaveProduct(qint64 product) {
    return "UPDATE Q_Aticles SET ATitle = :ATitle,AHtmlContent = :AHtmlContent,AImageLink = "
           ":AImageLink,ATaokeLink = :ATaokeLink WHERE AId = " +
           Num(product);
}
inline QString AddRule() {
    return "INSERT INTO Q_Rules(RName,RCode)VALUES(:Rname,:RCode)";
}
inline QString SaveRule(qint64 rule) {
    return "UPDATE Q_Rules SET RName = :Rname,RCode = :RCode WHERE RId = " + Num(rule);
}
inline QString SaveCode(qint64 code) {
    return "UPDATE Q_TaokeCode SET TTitle = :TTitle,TCode = :TCode WHERE TId = " + Num(code);
}
inline QString SaveArticle(qint64 article) {
    return "UPDATE Q_QAticles SET ATitle = :ATitle,IsPost = :IsPost,IsChuli = :IsChuli,IsSuccess = "
           ":IsSuccess WHERE AId = " +
           Num(article);
}

// Settings and blog accounts. A typed account name is bound as :BlogUserNamePart, made by
// LikeContains, so it matches literally and a quote in it is just a character.
inline QString LikeContains(QString text) {
    text.replace('\\', "\\\\").replace('%', "\\%").replace('_', "\\_");
    return "%" + text + "%";
}
// group < 1 means every group; an empty name means no name condition.
inline QString AccountFilter(qint64 group, bool byName) {
    QString filter;
    if (group > 0) {
        filter = " WHERE GId = " + Num(group) + " ";
    }
    if (byName) {
        filter += (group > 0 ? " AND" : " WHERE") +
                  QString(" BlogUserName LIKE :BlogUserNamePart ESCAPE '\\' ");
    }
    return filter;
}
inline QString AccountList(qint64 group, bool byName) {
    return "SELECT * FROM Q_BlogUsers " + AccountFilter(group, byName) + " ORDER BY UId";
}
inline QString DeleteListedAccounts(qint64 group, bool byName) {
    return "DELETE FROM Q_BlogUsers " + AccountFilter(group, byName);
}
// The account panel's list: the password column holds the mask, never the stored text.
inline QString MaskedAccountList(qint64 group, bool byName, const QString& mask) {
    return "SELECT UId,BlogType,BlogUserName,'" + mask +
           "' AS BlogPassWord,BlogTitle,Active,GId FROM Q_BlogUsers " +
           AccountFilter(group, byName) + " ORDER BY UId";
}
inline QString OpenAccount(qint64 account) {
    return "SELECT * FROM Q_BlogUsers WHERE UId = " + Num(account);
}
inline QString DeleteAccounts(const QList<qint64>& accounts) {
    return "DELETE FROM Q_BlogUsers WHERE UId IN (" + NumList(accounts) + ")";
}
inline QString AddAccount(qint64 group, int type) {
    return "INSERT INTO "
           "Q_BlogUsers(GId,BlogType,BlogUserName,BlogPassWord,BlogTitle,Active)VALUES(" +
           Num(group) + "," + Num(type) + ",:BlogUserName,:BlogPassWord,:BlogTitle,:Active)";
}
inline QString SaveAccount(qint64 account, qint64 group, int type) {
    return "UPDATE Q_BlogUsers SET GId = " + Num(group) + ",BlogType = " + Num(type) +
           ",BlogUserName = :BlogUserName,BlogPassWord = :BlogPassWord,BlogTitle = :BlogTitle,"
           "Active = :Active WHERE UId = " +
           Num(account);
}
inline QString DeleteAccount(qint64 account) {
    return "DELETE FROM Q_BlogUsers WHERE UId = " + Num(account) + " ";
}
// Parameter :ParamName (the key); :Content for the value.
inline QString ReadSetting() {
    return "SELECT ParamValue FROM Q_SysParams WHERE ParamName = :ParamName";
}
inline QString SaveSetting() {
    return "UPDATE Q_SysParams SET ParamValue = :Content WHERE ParamName = :ParamName";
}

}  // namespace Sql
