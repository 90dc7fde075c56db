/*
 * Fills an empty store with a demo group of nine products and a code rule with one line per
 * product. Each product already carries a fetched link and code block. It then adds, in that
 * group, two blog accounts, a rule that places an article above two products, and three articles
 * with stored texts. The product part must run first, because SeedPublishing finds the group by
 * its name and does nothing without it. Each part is skipped when the store already has groups,
 * accounts or articles respectively.
 */
#include "app/DemoData.h"

#include "sites/BlogPages.h"
#include "store/Accounts.h"
#include "store/Articles.h"
#include "store/Groups.h"
#include "store/Products.h"
#include "store/Rules.h"
#include "store/Store.h"
#include "store/Texts.h"

namespace DemoData {

namespace {

constexpr char kGroupName[] = "演示分组";

bool SeedProducts(TStore& store) {
    // Any group at all, not only the demo one, keeps the store from being seeded; returning false
    // tells the caller that nothing was added.
    if (Groups::Count(store) > 0) {
        return false;
    }
    const std::optional<qint64> group = Groups::Add(store, kGroupName);
    if (!group) {
        return false;
    }
    const char* const titles[] = {"2026新款夏季连衣裙", "纯棉短袖T恤 男款", "无线蓝牙耳机 降噪",
                                  "保温杯 316不锈钢",   "双肩背包 大容量",  "运动跑步鞋 轻便透气",
                                  "护手霜套装 滋润",    "机械键盘 青轴",    "遮阳帽 防晒"};
    // n runs from 1 to 9 and every value is derived from it. The fourth product, for example, gets
    // id 520004, APrice 69.00 (29 + 4*10), AYongjin 6.50 and ATuiCount 148.
    int n = 0;
    for (const char* title : titles) {
        ++n;
        const QString id = QString::number(520000 + n);
        Products::TListedValues values;
        values.ATitle = QString::fromUtf8(title);
        values.ADetailLink = "http://item.taobao.com/item.htm?id=" + id;
        values.AImageLink = "http://img.alimama.cn/bao/" + id + ".jpg";
        values.ATaokeCode = id;
        values.APrice = QString::number(29 + n * 10) + ".00";
        values.AYongjin = QString::number(2 + n) + ".50";
        values.ATuiCount = QString::number(n * 37);
        const qint64 product = Products::Add(store, *group, false, values);
        // Recording each product as fetched, with its link and block, makes it ready for code
        // generation at once.
        Products::FetchSucceeded(store, product, "http://s.click.taobao.com/t?e=demo" + id,
                                 "<table style=\"border:1px solid #ccc\"><tbody><tr><td><a "
                                 "href=\"http://s.click.taobao.com/t?e=demo" +
                                     id + "\" target=\"_blank\">" + QString::fromUtf8(title) +
                                     "</a></td></tr></tbody></table>");
    }
    // One line per ticked product: the k-th product fills the k-th line; lines left over keep
    // no visible text.
    QString rule;
    // After the loop n is 9, so the rule gets nine lines, one for each seeded product.
    for (int line = 0; line < n; ++line) {
        rule += "<p><a|ATaokeLink| target=\"_blank\">|ATitle|</a> |APrice|</p>\r\n";
    }
    Rules::Add(store, "演示规则：每个商品一行", rule);
    return true;
}

}  // namespace

void SeedPublishing(TStore& store) {
    // A group id of 0 stands for not found. The demo group is matched by its name, so if that
    // group was renamed, seeding stops here.
    qint64 group = 0;
    for (const Groups::TGroupRow& row : Groups::All(store)) {
        if (row.GName == kGroupName) {
            group = row.GId;
            break;
        }
    }
    if (group == 0) {
        return;
    }
    // The accounts and their rule are added together, and only when the store has no account at
    // all, so a second call adds neither again.
    if (Accounts::Count(store) == 0) {
        // Blog types 0 and 1 get one account each, all with the same demo password, and each is
        // titled from its type's name.
        for (const auto& [type, name] :
             {std::pair{0, BlogPages::kNetEaseDemoUser}, std::pair{1, BlogPages::kSinaDemoUser}}) {
            Accounts::TAccount account;
            account.Group = group;
            account.BlogType = type;
            account.UserName = name;
            account.Password = BlogPages::kDemoPassword;
            account.Title = QString("演示") + Accounts::BlogTypeName(type);
            Accounts::SaveAccount(store, account);
        }
        Rules::Add(store, "演示规则：文章加商品",
                   "<div>|AticleContent|</div>\r\n"
                   // Each product fills the next unsuffixed slot: two lines, two products.
                   "<p>推荐：<a|ATaokeLink| target=\"_blank\">|ATitle|</a> 只要 |APrice| 元</p>\r\n"
                   "<p>推荐：<a|ATaokeLink| target=\"_blank\">|ATitle|</a> 只要 |APrice| 元</p>");
    }
    // Each article is added with its title and source link, then its text is saved under the
    // article kind, then it is marked as having its content stored.
    if (Articles::Count(store) == 0) {
        const char* const articles[][2] = {
            {"夏天穿什么最凉快",
             "天热了，棉麻的衣服最透气。\r\n做博客营销的朋友也说，选对面料很重要。"},
            {"跑步鞋怎么挑", "脚感要轻，鞋底要有弹性。\r\n专家建议每跑八百公里换一双。"},
            {"办公桌上的小物件",
             "一个保温杯，一副降噪耳机，一把好用的机械键盘。\r\n软件再好，也要趁手的工具。"},
        };
        for (const auto& [title, text] : articles) {
            const qint64 article =
                Articles::Add(store, group, QString::fromUtf8(title), "http://blog.soso.com/demo");
            Texts::Save(store, Texts::TKind::Article, article, QString::fromUtf8(text));
            Articles::ContentStored(store, article);
        }
    }
}

bool SeedIfEmpty(TStore& store) {
    // Publishing is seeded even when the products were not. A store that already had the demo
    // group but no accounts still gets them. The result reports only the product part.
    const bool seeded = SeedProducts(store);
    SeedPublishing(store);
    return seeded;
}

}  // namespace DemoData
