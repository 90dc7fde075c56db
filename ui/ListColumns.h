/*
 * Lists the columns of the record lists, one function per list, each entry giving caption, width,
 * fill, centred and field name, with a kind only where the value needs one. Every list has exactly
 * one fill column, given width 0: the title in products and articles, the code in codes and rules,
 * the blog title in blog users.
 */
#pragma once

#include <vector>

#include "ui/RecordList.h"

// The columns of the four record lists: caption, width, fill, centred, field, kind.
namespace ListColumns {

// Products and articles share their first four columns and the success flag.
inline std::vector<TColumn> Products() {
    return {{"编号", 60, false, false, "AId"},
            {"标题", 0, true, false, "ATitle"},
            {"添加日期", 100, false, true, "AddDate", TColumn::TKind::Date},
            {"处理", 50, false, true, "IsChuli", TColumn::TKind::YesNo},
            {"成功", 50, false, true, "IsSuccess", TColumn::TKind::YesNo},
            {"店铺", 50, false, true, "IsShop", TColumn::TKind::YesNo},
            {"价格", 50, false, true, "APrice"},
            {"佣金", 50, false, true, "AYongjin"},
            {"推广数", 60, false, true, "ATuiCount"}};
}

// The code column fills; the title and date columns have fixed widths of 200.
inline std::vector<TColumn> Codes() {
    return {{"编号", 60, false, false, "TId"},
            {"标题", 200, false, false, "TTitle"},
            {"添加日期", 200, false, true, "AddDate", TColumn::TKind::Date},
            {"淘客代码", 0, true, false, "TCode"},
            {"使用", 50, false, true, "IsUsed", TColumn::TKind::YesNo}};
}

inline std::vector<TColumn> Rules() {
    return {{"编号", 60, false, false, "RId"},
            {"规则名称", 200, false, false, "RName"},
            {"规则代码", 0, true, false, "RCode"}};
}

inline std::vector<TColumn> Articles() {
    return {{"编号", 60, false, false, "AId"},
            {"标题", 0, true, false, "ATitle"},
            {"添加日期", 100, false, true, "AddDate", TColumn::TKind::Date},
            {"处理", 50, false, true, "IsChuli", TColumn::TKind::YesNo},
            {"成功", 50, false, true, "IsSuccess", TColumn::TKind::YesNo},
            {"发布", 50, false, true, "IsPost", TColumn::TKind::YesNo},
            {"已发布帐号", 80, false, true, "PostCount"}};
}

// The final GId column has width 0 and does not fill.
inline std::vector<TColumn> BlogUsers() {
    return {{"编号", 60, false, false, "UId"},
            {"博客类别", 100, false, true, "BlogType", TColumn::TKind::BlogType},
            {"博客帐号", 100, false, true, "BlogUserName"},
            {"博客密码", 100, false, true, "BlogPassWord"},
            {"博客标题", 0, true, true, "BlogTitle"},
            {"激活", 50, false, true, "Active", TColumn::TKind::YesNo},
            {"gid", 0, false, false, "GId"}};
}

}  // namespace ListColumns
