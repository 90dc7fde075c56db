#include "codegen/CodeGeneration.h"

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
    try {
        window.LogProducts("正在生成代码...");
        QString text = *inputs.Rule;
        TQuery& q = dm.qry1;
        q.Clear();
        q.Add(Sql::TickedProducts(inputs.Products));
        q.Open();
        for (q.First(); !q.Eof(); q.Next()) {
            const CodeTemplate::TProduct product{
                q.FieldByName("ATitle").toString(), q.FieldByName("ATaokeLink").toString(),
                q.FieldByName("AImageLink").toString(), q.FieldByName("AHtmlContent").toString(),
                q.FieldByName("APrice").toString()};
            const QString detail =
                TextFile::ReadIfExists(TextFile::DetailPath(q.FieldByName("AId").toLongLong()));
            text = CodeTemplate::FillProductSlots(text, product, detail);
            window.ProcessEvents();
        }
        q.Close();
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
    } catch (...) {
        window.ShowSystemError();
        return std::nullopt;
    }
}

}  // namespace CodeGeneration
