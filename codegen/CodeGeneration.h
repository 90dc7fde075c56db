#pragma once

#include <QList>
#include <QString>
#include <functional>
#include <optional>

class TStore;
class TWindow;

// "生成并保存代码": expands the chosen rule over the ticked products (ascending AId, each with
// its description file) and stores the code in the chosen group; products without an
// affiliate link (not yet processed, or failed) are left out and named in the log. Window
// thread.
namespace CodeGeneration {

struct TInputs {
    QString Title;                // not trimmed: blanks count as a title
    QList<qint64> Products;       // the ticked products
    std::optional<QString> Rule;  // the chosen rule's template; nothing at entry 0
    qint64 Group = 0;             // 0: entry 0
};

struct TResult {
    QString Code;
    qint64 CodeId = -1;  // the stored code's TId; -1 when nothing was stored
};

// Tests the inputs (each failure a ShowInfo message), generates, shows the code through show
// (which returns the text as the window holds it afterwards) and stores it when it is not
// empty. Any failure: ShowSystemError and nothing.
std::optional<TResult> Generate(TWindow& window, TStore& store, const TInputs& inputs,
                                const std::function<QString(const QString&)>& show);

inline constexpr char kNoTitle[] = "请先填写代码标题！";
inline constexpr char kNoProducts[] = "请先选择要生成的文章列表！";
inline constexpr char kNoRule[] = "请先选择要生成的代码的规则！";
inline constexpr char kNoGroup[] = "请先选择要保存的分组！";
// Products without their affiliate link are left out of the code.
inline constexpr char kSkipped[] = "未处理或没有推广链接的商品不生成代码，已跳过：";
inline constexpr char kNoUsableProducts[] =
    "所选商品都还没有推广链接：请先在“淘客浏览器”里登录并“开始分析并处理”，"
    "或在分组上点右键“重新处理失败的商品”。";

}  // namespace CodeGeneration
