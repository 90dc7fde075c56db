#include "codegen/CodeGeneration.h"

#include <QScopeGuard>
#include <QStringList>
#include <vector>

#include "codegen/CodeTemplate.h"
#include "engine/Window.h"
#include "store/Codes.h"
#include "store/Products.h"
#include "store/Texts.h"

namespace CodeGeneration {

std::optional<TResult> Generate(TWindow& window, TStore& store, const TInputs& inputs,
                                const std::function<QString(const QString&)>& show) {
    if (inputs.Title.isEmpty()) {
        window.ShowInfo(kNoTitle);
        return std::nullopt;
    }
    if (inputs.Products.isEmpty()) {
        window.ShowInfo(kNoProducts);
        return std::nullopt;
    }
    if (!inputs.Rule) {
        window.ShowInfo(kNoRule);
        return std::nullopt;
    }
    if (inputs.Group <= 0) {
        window.ShowInfo(kNoGroup);
        return std::nullopt;
    }
    // A generation is already on the stack below this one (the window handles events while
    // generating): the button does nothing until it has ended.
    static bool generating = false;
    if (generating) {
        return std::nullopt;
    }
    generating = true;
    const auto done = qScopeGuard([] { generating = false; });
    try {
        // The rows are read whole first: the window handles events while the code grows. A
        // product without its affiliate link would make a dead link: it is left out, and said.
        std::vector<Products::TProductRow> rows = Products::Some(store, inputs.Products);
        QStringList skipped;
        std::erase_if(rows, [&skipped](const Products::TProductRow& row) {
            // A link typed in the product editor counts as well as a fetched one.
            const bool usable = !row.ATaokeLink.trimmed().isEmpty();
            if (!usable) {
                skipped << row.ATitle;
            }
            return !usable;
        });
        if (rows.empty()) {
            window.ShowInfo(kNoUsableProducts);
            return std::nullopt;
        }
        if (!skipped.isEmpty()) {
            window.LogProducts(kSkipped + skipped.join("、"));
        }
        window.LogProducts("正在生成代码...");
        QString text = *inputs.Rule;
        for (const Products::TProductRow& row : rows) {
            const QString detail = Texts::Find(store, Texts::TKind::Detail, row.AId);
            text = CodeTemplate::FillProductSlots(
                text, {row.ATitle, row.ATaokeLink, row.AImageLink, row.AHtmlContent, row.APrice},
                detail);
            window.ProcessEvents();
        }
        text = CodeTemplate::RemoveProductSlots(text);
        const QString shown = show ? show(text) : text;
        TResult result{shown, -1};
        if (shown.isEmpty()) {
            return result;
        }
        result.CodeId = Codes::Add(store, inputs.Group, inputs.Title, shown);
        window.ShowInfo("保存淘客代码成功！");
        window.LogProducts("保存淘客代码成功...");
        return result;
    } catch (const std::exception& e) {
        window.ShowSystemError(TWindow::TLog::Products, QString::fromUtf8(e.what()));
        return std::nullopt;
    } catch (...) {
        window.ShowSystemError();
        return std::nullopt;
    }
}

}  // namespace CodeGeneration
