#include "codegen/CodeGeneration.h"

#include <QScopeGuard>
#include <vector>

#include "codegen/CodeTemplate.h"
#include "engine/Window.h"
#include "store/Statements.h"
#include "store/TextFile.h"
#include "store/dm.h"

namespace CodeGeneration {

std::optional<TResult> Generate(TWindow& window, TDM1& dm, const TInputs& inputs,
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
        window.LogProducts("正在生成代码...");
        QString text = *inputs.Rule;
        // The rows are read whole first: a command run while events are handled below may use
        // the same statement object.
        struct TRow {
            qint64 AId;
            CodeTemplate::TProduct Product;
        };
        std::vector<TRow> rows;
        TQuery& q = dm.qry1;
        q.Clear();
        q.Add(Sql::TickedProducts(inputs.Products));
        q.Open();
        for (q.First(); !q.Eof(); q.Next()) {
            rows.push_back(
                {q.FieldByName("AId").toLongLong(),
                 {q.FieldByName("ATitle").toString(), q.FieldByName("ATaokeLink").toString(),
                  q.FieldByName("AImageLink").toString(), q.FieldByName("AHtmlContent").toString(),
                  q.FieldByName("APrice").toString()}});
        }
        q.Close();
        for (const TRow& row : rows) {
            const QString detail = TextFile::ReadIfExists(TextFile::DetailPath(row.AId));
            text = CodeTemplate::FillProductSlots(text, row.Product, detail);
            window.ProcessEvents();
        }
        text = CodeTemplate::RemoveProductSlots(text);
        const QString shown = show ? show(text) : text;
        TResult result{shown, -1};
        if (shown.isEmpty()) {
            return result;
        }
        q.Clear();
        q.Add(Sql::StoreCode(inputs.Group));
        q.SetParam("TTitle", inputs.Title);
        q.SetParam("TCode", shown);
        q.ExecSQL();
        result.CodeId = q.LastInsertId();
        q.Close();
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
