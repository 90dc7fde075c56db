#pragma once

#include <QString>

// Every statement the system runs on the store, by table, for the gateways of store/ alone.
// Every value is a named parameter (":Name"); booleans are bound as the Yes/No integers -1 and
// 0. Lists and feeds read their rows in key order, the order in which the rows were added,
// whatever index the engine chooses. Each statement runs unchanged on SQLite and on PostgreSQL:
// a parameter whose type its place does not tell is cast, a conflict on a unique key is
// ON CONFLICT DO NOTHING, times are bound by the program. What differs between the two lives in
// the store's connection and schema (tables, catalogue, transactions, the key of a new row), and
// in the few statements marked "PostgreSQL only", each beside those it stands for.
namespace Sql {

// Q_TaokeGroup. :gname, :GId.
inline constexpr char kGroups[] = "SELECT GId,GName FROM Q_TaokeGroup ORDER BY GId";
inline constexpr char kAddGroup[] = "INSERT INTO Q_TaokeGroup(GName)VALUES(:gname)";
inline constexpr char kRenameGroup[] = "UPDATE Q_TaokeGroup SET GName = :gname WHERE GId = :GId";
inline constexpr char kDeleteGroup[] = "DELETE FROM Q_TaokeGroup WHERE GId = :GId";
inline constexpr char kCountGroups[] = "SELECT COUNT(*) FROM Q_TaokeGroup";

// Q_Aticles, the products. :GId, :AId, :ATaokeCode and the product's fields.
inline constexpr char kProductExists[] =
    "SELECT COUNT(*) FROM Q_Aticles WHERE GId = :GId AND ATaokeCode = :ATaokeCode";
inline constexpr char kAddProduct[] =
    "INSERT INTO Q_Aticles(GId,ATitle,ADetailLink,AImageLink,ATaokeCode,APrice,AYongjin,"
    "ATuiCount,IsShop)VALUES(:GId,:ATitle,:ADetailLink,:AImageLink,:ATaokeCode,:APrice,:AYongjin,"
    ":ATuiCount,:IsShop)";
inline constexpr char kRefreshProduct[] =
    "UPDATE Q_Aticles SET ATitle = :ATitle,ADetailLink = :ADetailLink,AImageLink = :AImageLink,"
    "APrice = :APrice,AYongjin = :AYongjin,ATuiCount = :ATuiCount WHERE GId = :GId AND "
    "ATaokeCode = :ATaokeCode";
inline constexpr char kProductsToFetch[] =
    "SELECT * FROM Q_Aticles WHERE GId = :GId AND IsChuli = 0 ORDER BY AId DESC";
inline constexpr char kFetchSucceeded[] =
    "UPDATE Q_Aticles SET ATaokeLink = :ATaokeLink,AHtmlContent = :AHtmlContent,IsChuli = -1,"
    "IsSuccess = -1 WHERE AId = :AId";
// A failure never undoes a success that another machine stored meanwhile.
inline constexpr char kFetchFailed[] =
    "UPDATE Q_Aticles SET IsChuli = -1,IsSuccess = 0 WHERE AId = :AId AND IsSuccess = 0";
inline constexpr char kProduct[] = "SELECT * FROM Q_Aticles WHERE AId = :AId";
inline constexpr char kSaveProduct[] =
    "UPDATE Q_Aticles SET ATitle = :ATitle,AHtmlContent = :AHtmlContent,AImageLink = "
    ":AImageLink,ATaokeLink = :ATaokeLink WHERE AId = :AId";
inline constexpr char kRandomProducts[] =
    "SELECT * FROM Q_Aticles WHERE IsChuli = -1 AND IsSuccess = -1 ORDER BY random() LIMIT "
    ":Count";
inline constexpr char kRandomProductsInGroup[] =
    "SELECT * FROM Q_Aticles WHERE IsChuli = -1 AND IsSuccess = -1 AND GId = :GId ORDER BY "
    "random() LIMIT :Count";
inline constexpr char kProductList[] = "SELECT * FROM Q_Aticles  WHERE GId = :GId ORDER BY AId";
inline constexpr char kDeleteGroupProducts[] = "DELETE FROM Q_Aticles WHERE GId = :GId";
inline constexpr char kDeleteFailedProducts[] =
    "DELETE FROM Q_Aticles WHERE GId = :GId  AND IsSuccess = 0";
inline constexpr char kCountProducts[] = "SELECT COUNT(*) FROM Q_Aticles";
inline constexpr char kRetryFailedProducts[] =
    "UPDATE Q_Aticles SET IsChuli = 0 WHERE GId = :GId AND IsChuli = -1 AND IsSuccess = 0";

// Q_QAticles, the articles. :GId, :AId, :ATitle, :ALink.
inline constexpr char kArticleTitleInGroup[] =
    "SELECT AId FROM Q_QAticles WHERE ATitle = :kqtitle AND GId = :GId";
inline constexpr char kAddArticle[] =
    "INSERT INTO Q_QAticles(GId,ATitle,ALink)VALUES(:GId,:ATitle,:ALink)";
inline constexpr char kRefreshArticle[] =
    "UPDATE Q_QAticles SET ATitle = :ATitle,ALink = :ALink WHERE ALink = :kqlink AND GId = :GId";
inline constexpr char kArticlesToFetch[] =
    "SELECT AId,GId,ALink FROM Q_QAticles WHERE IsChuli = 0 AND GId = :GId ORDER BY AId";
inline constexpr char kContentStored[] =
    "UPDATE Q_QAticles SET  IsChuli = -1,IsPost = -1,IsSuccess = -1 WHERE AId = :AId";
inline constexpr char kContentFailed[] =
    "UPDATE Q_QAticles SET IsChuli = -1,IsSuccess = 0,IsPost = 0 WHERE AId = :AId";
inline constexpr char kArticle[] = "SELECT * FROM Q_QAticles WHERE AId = :AId";
inline constexpr char kRetryFailedArticles[] =
    "UPDATE Q_QAticles SET IsChuli = 0 WHERE GId = :GId AND IsChuli = -1 AND IsSuccess = 0";
inline constexpr char kSaveArticle[] =
    "UPDATE Q_QAticles SET ATitle = :ATitle,IsPost = :IsPost,IsChuli = :IsChuli,IsSuccess = "
    ":IsSuccess WHERE AId = :AId";
// With the number of accounts that posted each article.
inline constexpr char kArticleList[] =
    "SELECT *,(SELECT COUNT(*) FROM Q_AUMapping m WHERE m.QAId = Q_QAticles.AId) AS PostCount "
    "FROM Q_QAticles  WHERE GId = :GId ORDER BY AId";
inline constexpr char kDeleteArticle[] = "DELETE FROM Q_QAticles WHERE AId = :AId";
// Neither posted by the account nor claimed for it; with inGroup, of the group :GId only.
inline QString UnpostedArticles(bool random, bool inGroup = false) {
    return QString(
               "SELECT AId,ATitle FROM Q_QAticles WHERE IsPost = -1 AND AId NOT IN (SELECT "
               "QAId FROM Q_AUMapping WHERE UId = :UId) AND AId NOT IN (SELECT QAId FROM "
               "Q_PostClaims WHERE UId = :UId) ") +
           (inGroup ? "AND GId = :GId " : "") + "ORDER BY " + (random ? "random()" : "AId") +
           " LIMIT :Count";
}
inline constexpr char kCountArticles[] = "SELECT COUNT(*) FROM Q_QAticles";

// Q_TaokeCode. :TTitle, :TCode, :Gid, :TId.
inline constexpr char kAddCode[] =
    "INSERT INTO Q_TaokeCode(TTitle,TCode,Gid)VALUES(:TTitle,:TCode,:Gid)";
inline constexpr char kSaveCode[] =
    "UPDATE Q_TaokeCode SET TTitle = :TTitle,TCode = :TCode WHERE TId = :TId";
inline constexpr char kDeleteCode[] = "DELETE FROM Q_TaokeCode WHERE TId = :TId";
inline constexpr char kCode[] = "SELECT * FROM Q_TaokeCode WHERE TId = :TId";
inline constexpr char kCodeList[] = "SELECT * FROM Q_TaokeCode WHERE Gid = :Gid ORDER BY TId";
inline constexpr char kCountCodes[] = "SELECT COUNT(*) FROM Q_TaokeCode";

// Q_Rules. :Rname, :RCode, :RId.
inline constexpr char kRules[] = "SELECT RId,RName,RCode FROM Q_Rules ORDER BY RId";
inline constexpr char kRuleList[] = "SELECT * FROM Q_Rules ORDER BY RId";
inline constexpr char kAddRule[] = "INSERT INTO Q_Rules(RName,RCode)VALUES(:Rname,:RCode)";
inline constexpr char kSaveRule[] =
    "UPDATE Q_Rules SET RName = :Rname,RCode = :RCode WHERE RId = :RId";
inline constexpr char kDeleteRule[] = "DELETE FROM Q_Rules WHERE RId = :RId";

// Q_BlogUsers. A typed account name is bound as :BlogUserNamePart, made by LikeContains, so it
// matches literally and a quote in it is just a character.
inline QString LikeContains(QString text) {
    text.replace('\\', "\\\\").replace('%', "\\%").replace('_', "\\_");
    return "%" + text + "%";
}
// group < 1 means every group; !byName means no name condition.
inline QString AccountFilter(qint64 group, bool byName) {
    QString filter;
    if (group > 0) {
        filter = " WHERE GId = :GId ";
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
// The account panel's list: the password column holds :Mask, never the stored text.
inline QString MaskedAccountList(qint64 group, bool byName) {
    return "SELECT UId,BlogType,BlogUserName,CAST(:Mask AS TEXT) AS BlogPassWord,BlogTitle,Active,"
           "GId FROM "
           "Q_BlogUsers " +
           AccountFilter(group, byName) + " ORDER BY UId";
}
inline constexpr char kActiveAccounts[] =
    "SELECT * FROM Q_BlogUsers WHERE Active = -1 AND GId = :GId ORDER BY UId";
inline constexpr char kAccount[] = "SELECT * FROM Q_BlogUsers WHERE UId = :UId";
inline constexpr char kAddAccount[] =
    "INSERT INTO Q_BlogUsers(GId,BlogType,BlogUserName,BlogPassWord,BlogTitle,Active)VALUES(:GId,"
    ":BlogType,:BlogUserName,:BlogPassWord,:BlogTitle,:Active)";
inline constexpr char kSaveAccount[] =
    "UPDATE Q_BlogUsers SET GId = :GId,BlogType = :BlogType,BlogUserName = :BlogUserName,"
    "BlogPassWord = :BlogPassWord,BlogTitle = :BlogTitle,Active = :Active WHERE UId = :UId";
inline constexpr char kDeleteAccount[] = "DELETE FROM Q_BlogUsers WHERE UId = :UId ";
inline constexpr char kCountAccounts[] = "SELECT COUNT(*) FROM Q_BlogUsers";
inline constexpr char kStoredPasswords[] = "SELECT BlogPassWord FROM Q_BlogUsers ORDER BY UId";

// Q_AUMapping, the posting marks. :QAId, :UId.
inline constexpr char kMarkPosted[] =
    "INSERT INTO Q_AUMapping(QAId,UId)VALUES(:QAId,:UId) ON CONFLICT DO NOTHING";
inline constexpr char kUnmark[] = "DELETE FROM Q_AUMapping WHERE QAId = :QAId AND UId = :UId";
inline constexpr char kCountMarks[] = "SELECT COUNT(*) FROM Q_AUMapping";
inline constexpr char kMarksOf[] = "SELECT QAId FROM Q_AUMapping WHERE UId = :UId ORDER BY QAId";

// Q_PostClaims and Q_PostHistory: a pair is claimed before its post and the attempt recorded.
// Which of a list of articles are claimed or posted for the account: :QAIds as "[1,2,3]" on
// SQLite, as "{1,2,3}" on PostgreSQL (PostgreSQL only), each reading the unique keys' index.
inline constexpr char kPairsTaken[] =
    "SELECT QAId FROM Q_PostClaims WHERE UId = :UId AND QAId IN (SELECT value FROM "
    "json_each(:QAIds)) UNION SELECT QAId FROM Q_AUMapping WHERE UId = :UId AND QAId IN (SELECT "
    "value FROM json_each(:QAIds))";
inline constexpr char kPairsTakenPostgres[] =
    "SELECT QAId FROM Q_PostClaims WHERE UId = :UId AND QAId = ANY(CAST(:QAIds AS INTEGER[])) "
    "UNION SELECT QAId FROM Q_AUMapping WHERE UId = :UId AND QAId = ANY(CAST(:QAIds AS "
    "INTEGER[]))";
inline constexpr char kClaim[] =
    "INSERT INTO Q_PostClaims(QAId,UId,State,Machine)SELECT CAST(:QAId AS INTEGER),CAST(:UId AS "
    "INTEGER),'posting',CAST(:Machine AS TEXT) WHERE NOT EXISTS (SELECT 1 FROM Q_AUMapping WHERE "
    "QAId = :QAId AND UId = :UId) ON CONFLICT DO NOTHING";
// :Now is the local time, as "yyyy-MM-dd HH:mm:ss".
inline constexpr char kStartAttempt[] =
    "INSERT INTO Q_PostHistory(QAId,UId,BlogType,Title,Started,Outcome,Machine)VALUES(:QAId,:UId,"
    ":BlogType,:Title,:Now,'unknown',:Machine)";
inline constexpr char kClaimAttempt[] =
    "UPDATE Q_PostClaims SET HId = :HId WHERE QAId = :QAId AND UId = :UId";
// A claim's end is written by the attempt that holds it, and only while it holds it.
inline constexpr char kSetClaimState[] =
    "UPDATE Q_PostClaims SET State = :State WHERE QAId = :QAId AND UId = :UId AND HId = :HId "
    "AND State IN ('posting','unknown')";
inline constexpr char kDropClaim[] =
    "DELETE FROM Q_PostClaims WHERE QAId = :QAId AND UId = :UId AND HId = :HId AND State IN "
    "('posting','unknown')";
// A claim whose post never went out, taken back with its attempt: only while still "posting".
inline constexpr char kWithdrawClaim[] =
    "DELETE FROM Q_PostClaims WHERE QAId = :QAId AND UId = :UId AND HId = :HId AND State = "
    "'posting'";
inline constexpr char kDropAttempt[] = "DELETE FROM Q_PostHistory WHERE HId = :HId";
// A claim taken ahead, dated anew as its post goes out: only while still the attempt's and
// "posting". :Now as "yyyy-MM-dd HH:mm:ss".
inline constexpr char kRenewClaim[] =
    "UPDATE Q_PostClaims SET ClaimedAt = :Now WHERE QAId = :QAId AND UId = :UId AND HId = :HId "
    "AND State = 'posting'";
inline constexpr char kDropPairClaim[] =
    "DELETE FROM Q_PostClaims WHERE QAId = :QAId AND UId = :UId";
inline constexpr char kEndAttempt[] =
    "UPDATE Q_PostHistory SET Outcome = :Outcome,Reason = :Reason,Ended = :Now WHERE HId = :HId";
// The claim with its attempt, and the confirmation, each in one statement (PostgreSQL only):
// on a shared store every statement of a transaction is a round trip to the server, and one
// statement is a transaction of its own. The claim writes what kClaim, kStartAttempt and
// kClaimAttempt write together, and gives the attempt's key, or no row when the pair is taken;
// the confirmation writes what kSetClaimState, kMarkPosted and kEndAttempt write, and counts the
// claims it ended (0 when the attempt no longer holds its claim, and then writes nothing).
inline constexpr char kClaimInOne[] =
    "WITH k AS (SELECT nextval(pg_get_serial_sequence('q_posthistory','hid')) AS HId),c AS ("
    "INSERT INTO Q_PostClaims(QAId,UId,State,Machine,HId)SELECT CAST(:QAId AS INTEGER),CAST(:UId "
    "AS INTEGER),'posting',CAST(:Machine AS TEXT),k.HId FROM k WHERE NOT EXISTS (SELECT 1 FROM "
    "Q_AUMapping WHERE QAId = :QAId AND UId = :UId) ON CONFLICT DO NOTHING RETURNING HId)INSERT "
    "INTO Q_PostHistory(HId,QAId,UId,BlogType,Title,Started,Outcome,Machine)SELECT HId,CAST(:QAId "
    "AS INTEGER),CAST(:UId AS INTEGER),CAST(:BlogType AS INTEGER),CAST(:Title AS TEXT),CAST(:Now "
    "AS TEXT),'unknown',CAST(:Machine AS TEXT) FROM c RETURNING HId";
inline constexpr char kConfirmInOne[] =
    "WITH s AS (UPDATE Q_PostClaims SET State = 'posted' WHERE QAId = :QAId AND UId = :UId AND "
    "HId = :HId AND State IN ('posting','unknown') RETURNING QAId,UId),m AS (INSERT INTO "
    "Q_AUMapping(QAId,UId)SELECT QAId,UId FROM s ON CONFLICT DO NOTHING),e AS (UPDATE "
    "Q_PostHistory SET Outcome = :Outcome,Reason = :Reason,Ended = :Now WHERE HId = :HId AND "
    "EXISTS (SELECT 1 FROM s))SELECT COUNT(*) FROM s";
// Claims whose outcome is unknown, and claims whose post began before :Before and never ended
// (the program ended during it): a post under way now is not among them.
inline constexpr char kOpenClaims[] =
    "SELECT c.CId,c.QAId,c.UId,c.State,c.Machine,c.ClaimedAt,c.HId,u.BlogUserName,a.ATitle FROM "
    "Q_PostClaims c LEFT JOIN Q_BlogUsers u ON u.UId = c.UId LEFT JOIN Q_QAticles a ON a.AId = "
    "c.QAId WHERE c.State = 'unknown' OR (c.State = 'posting' AND c.ClaimedAt < :Before) ORDER "
    "BY c.CId";
inline constexpr char kClaimById[] =
    "SELECT CId,QAId,UId,State,HId FROM Q_PostClaims WHERE CId = :CId AND (State = 'unknown' OR "
    "(State = 'posting' AND ClaimedAt < :Before))";
// Every account's attempts, and one account's: two statements, so that the one account's
// reads its index whatever plan the engine keeps for it.
inline constexpr char kHistory[] =
    "SELECT h.HId,h.QAId,h.UId,u.BlogUserName,u.GId,h.BlogType,h.Title,h.Started,h.Ended,"
    "h.Outcome,h.Reason,h.Machine FROM Q_PostHistory h LEFT JOIN Q_BlogUsers u ON u.UId = h.UId "
    "WHERE h.Started >= :Since ORDER BY h.HId";
inline constexpr char kAccountHistory[] =
    "SELECT h.HId,h.QAId,h.UId,u.BlogUserName,u.GId,h.BlogType,h.Title,h.Started,h.Ended,"
    "h.Outcome,h.Reason,h.Machine FROM Q_PostHistory h LEFT JOIN Q_BlogUsers u ON u.UId = h.UId "
    "WHERE h.UId = :UId AND h.Started >= :Since ORDER BY h.HId";
inline constexpr char kPostCount[] = "SELECT COUNT(*) FROM Q_AUMapping WHERE QAId = :QAId";
// The writes a publishing run needs, tried and undone: a store that cannot take them refuses
// the run before any post.
inline constexpr char kTryClaims[] = "DELETE FROM Q_PostClaims WHERE CId = -1";
inline constexpr char kTryHistory[] = "DELETE FROM Q_PostHistory WHERE HId = -1";
// The claim in one statement takes the attempt's key itself (PostgreSQL only).
inline constexpr char kTryAttemptKey[] =
    "SELECT nextval(pg_get_serial_sequence('q_posthistory','hid'))";

// Q_Texts, the long texts of a shared store (side files otherwise). :Kind is the side-file
// folder's name (TBDetails, Aticles), :Id the record's key.
inline constexpr char kSaveText[] =
    "INSERT INTO Q_Texts(Kind,Id,Content)VALUES(:Kind,:Id,:Content) ON CONFLICT (Kind,Id) DO "
    "UPDATE SET Content = excluded.Content";
inline constexpr char kText[] = "SELECT Content FROM Q_Texts WHERE Kind = :Kind AND Id = :Id";
// Several at once (PostgreSQL only, where the texts live in the store): :Ids as "{1,2,3}".
inline constexpr char kTexts[] =
    "SELECT Id,Content FROM Q_Texts WHERE Kind = :Kind AND Id = ANY(CAST(:Ids AS BIGINT[]))";

// Q_SysParams. :ParamName (the key); :Content for the value.
inline constexpr char kReadSetting[] =
    "SELECT ParamValue FROM Q_SysParams WHERE ParamName = :ParamName";
inline constexpr char kSaveSetting[] =
    "UPDATE Q_SysParams SET ParamValue = :Content WHERE ParamName = :ParamName";

}  // namespace Sql
