#include "app/DemoData.h"

#include "sites/BlogPages.h"
#include "store/Accounts.h"
#include "store/Statements.h"
#include "store/TextFile.h"
#include "store/dm.h"

namespace DemoData {

namespace {

constexpr char kGroupName[] = "演示分组";

bool SeedProducts(TDM1& dm) {
    TQuery& q = dm.qry1;
    q.Clear();
    q.Add(Sql::GroupTree());
    q.Open();
    const bool empty = q.RecordCount() == 0;
    q.Close();
    if (!empty) {
        return false;
    }
    q.Clear();
    q.Add(Sql::AddGroup());
    q.SetParam("gname", kGroupName);
    q.ExecSQL();
    const qint64 group = q.LastInsertId();
    const char* const titles[] = {"2026新款夏季连衣裙", "纯棉短袖T恤 男款", "无线蓝牙耳机 降噪",
                                  "保温杯 316不锈钢",   "双肩背包 大容量",  "运动跑步鞋 轻便透气",
                                  "护手霜套装 滋润",    "机械键盘 青轴",    "遮阳帽 防晒"};
    int n = 0;
    for (const char* title : titles) {
        ++n;
        const QString id = QString::number(520000 + n);
        q.Clear();
        q.Add(Sql::AddProduct(group, false));
        q.SetParam("ATitle", QString::fromUtf8(title));
        q.SetParam("ADetailLink", "http://item.taobao.com/item.htm?id=" + id);
        q.SetParam("AImageLink", "http://img.alimama.cn/bao/" + id + ".jpg");
        q.SetParam("ATaokeCode", id);
        q.SetParam("APrice", QString::number(29 + n * 10) + ".00");
        q.SetParam("AYongjin", QString::number(2 + n) + ".50");
        q.SetParam("ATuiCount", QString::number(n * 37));
        q.ExecSQL();
        const qint64 product = q.LastInsertId();
        q.Clear();
        q.Add(Sql::FetchSucceeded(product));
        q.SetParam("ATaokeLink", "http://s.click.taobao.com/t?e=demo" + id);
        q.SetParam("AHtmlContent",
                   "<table style=\"border:1px solid #ccc\"><tbody><tr><td><a "
                   "href=\"http://s.click.taobao.com/t?e=demo" +
                       id + "\" target=\"_blank\">" + QString::fromUtf8(title) +
                       "</a></td></tr></tbody></table>");
        q.ExecSQL();
    }
    q.Clear();
    q.Add(Sql::AddRule());
    q.SetParam("Rname", "演示规则：每个商品一行");
    // One line per ticked product: the k-th product fills the k-th line; lines left over keep
    // no visible text.
    QString rule;
    for (int line = 0; line < n; ++line) {
        rule += "<p><a|ATaokeLink| target=\"_blank\">|ATitle|</a> |APrice|</p>\r\n";
    }
    q.SetParam("RCode", rule);
    q.ExecSQL();
    return true;
}

int Count(TQuery& q, const QString& table) {
    q.Clear();
    q.Add("SELECT COUNT(*) FROM " + table);
    q.Open();
    const int count = q.Field(0).toInt();
    q.Close();
    return count;
}

}  // namespace

void SeedPublishing(TDM1& dm) {
    TQuery& q = dm.qry1;
    q.Clear();
    q.Add(Sql::GroupTree());
    q.Open();
    qint64 group = 0;
    for (q.First(); !q.Eof() && group == 0; q.Next()) {
        if (q.Field(1).toString() == kGroupName) {
            group = q.Field(0).toLongLong();
        }
    }
    q.Close();
    if (group == 0) {
        return;
    }
    if (Count(q, "Q_BlogUsers") == 0) {
        for (const auto& [type, name] :
             {std::pair{0, BlogPages::kNetEaseDemoUser}, std::pair{1, BlogPages::kSinaDemoUser}}) {
            Accounts::TAccount account;
            account.Group = group;
            account.BlogType = type;
            account.UserName = name;
            account.Password = BlogPages::kDemoPassword;
            account.Title = QString("演示") + Accounts::BlogTypeName(type);
            Accounts::SaveAccount(dm, account);
        }
        q.Clear();
        q.Add(Sql::AddRule());
        q.SetParam("Rname", "演示规则：文章加商品");
        q.SetParam("RCode",
                   "<div>|AticleContent|</div>\r\n"
                   // Each product fills the next unsuffixed slot: two lines, two products.
                   "<p>推荐：<a|ATaokeLink| target=\"_blank\">|ATitle|</a> 只要 |APrice| 元</p>\r\n"
                   "<p>推荐：<a|ATaokeLink| target=\"_blank\">|ATitle|</a> 只要 |APrice| 元</p>");
        q.ExecSQL();
    }
    if (Count(q, "Q_QAticles") == 0) {
        const char* const articles[][2] = {
            {"夏天穿什么最凉快",
             "天热了，棉麻的衣服最透气。\r\n做博客营销的朋友也说，选对面料很重要。"},
            {"跑步鞋怎么挑", "脚感要轻，鞋底要有弹性。\r\n专家建议每跑八百公里换一双。"},
            {"办公桌上的小物件",
             "一个保温杯，一副降噪耳机，一把好用的机械键盘。\r\n软件再好，也要趁手的工具。"},
        };
        for (const auto& [title, text] : articles) {
            q.Clear();
            q.Add(Sql::AddArticle(group));
            q.SetParam("ATitle", QString::fromUtf8(title));
            q.SetParam("ALink", "http://blog.soso.com/demo");
            q.ExecSQL();
            const qint64 article = q.LastInsertId();
            TextFile::Write(TextFile::ArticlePath(article), QString::fromUtf8(text));
            q.Clear();
            q.Add(Sql::ContentStored(article));
            q.ExecSQL();
        }
    }
}

bool SeedIfEmpty(TDM1& dm) {
    const bool seeded = SeedProducts(dm);
    SeedPublishing(dm);
    return seeded;
}

}  // namespace DemoData
