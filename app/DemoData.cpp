#include "app/DemoData.h"

#include "store/Statements.h"
#include "store/dm.h"

namespace DemoData {

bool SeedIfEmpty(TDM1& dm) {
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
    q.SetParam("gname", "演示分组");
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

}  // namespace DemoData
