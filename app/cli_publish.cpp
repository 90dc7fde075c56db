/*
 * Turns the publish subcommand's arguments into TPublishRun inputs and runs the publishing run
 * headless. One pass over the arguments sets flags directly on the inputs and collects valued
 * options in a map. Each number is then range-checked, and the group and rule ids are looked up in
 * the store of a TWorkspace built over a TConsoleWindow. Only then does HeadlessRun::Execute start
 * the run. Bad arguments or ids that are not found set error and return 2 before anything is
 * posted.
 */
#include "app/cli_publish.h"

#include "app/ConsoleWindow.h"
#include "app/HeadlessRun.h"
#include "publish/PublishRun.h"
#include "store/Groups.h"
#include "store/Products.h"
#include "store/Rules.h"
#include "store/Store.h"
#include "store/StoreError.h"
#include "workspace/Workspace.h"

namespace {

// A whole number within the range, or nothing.
std::optional<int> WholeNumber(const QString& text, int low, int high) {
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    // The text is trimmed before parsing, so " 5 " gives 5; text that is not a number or lies
    // outside low..high gives nullopt.
    return ok && value >= low && value <= high ? std::optional<int>(value) : std::nullopt;
}

// One day in seconds; at the scale of 1000 the largest pause, 86400000 ms, still fits an int.
constexpr int kMostPauseSeconds = 24 * 3600;

}  // namespace

int Publish(QCoreApplication& app, const QStringList& args, QString& error) {
    const QStringList flags = {"--no-xjc", "--no-wzl", "--in-order", "--same-group"};
    const QStringList valued = {"--group",     "--rule",          "--posts",  "--products",
                                "--sina-wait", "--netease-pause", "--retries"};
    QMap<QString, QString> values;
    TPublishRun::TInputs inputs;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& name = args[i];
        // This is handled before the flags list, since --same-group turns its input on while the
        // other flags turn theirs off.
        if (name == "--same-group") {
            inputs.SameGroup = true;
            continue;
        }
        // --no-xjc clears IsXjc, --no-wzl clears IsWzl, and --in-order, the only other flag that
        // reaches here, clears IsRandom.
        if (flags.contains(name)) {
            (name == "--no-xjc"   ? inputs.IsXjc
             : name == "--no-wzl" ? inputs.IsWzl
                                  : inputs.IsRandom) = false;
            continue;
        }
        if (!valued.contains(name)) {
            error = "未知的参数 " + name;
            return 2;
        }
        if (i + 1 >= args.size() || args[i + 1].trimmed().isEmpty()) {
            error = name + " 缺少值";
            return 2;
        }
        // A repeated option keeps its last value; the value is stored untrimmed and only trimmed
        // when parsed.
        values[name] = args[++i];
    }
    for (const char* required : {"--group", "--rule"}) {
        if (!values.contains(required)) {
            error = QString("缺少 ") + required;
            return 2;
        }
    }
    const struct {
        const char* name;
        int low;
        int high;
        int* target;
        int scale;
        const char* what;
    } numbers[] = {
        {"--posts", 1, 1000, &inputs.PostNum, 1, "1 到 1000 的文章数"},
        {"--products", 1, 1000, &inputs.ProductNum, 1, "1 到 1000 的商品数"},
        {"--sina-wait", 0, kMostPauseSeconds, &inputs.SinaWaitMs, 1000, "0 到 86400 的秒数"},
        {"--netease-pause", 0, kMostPauseSeconds, &inputs.NetEasePauseMs, 1000,
         "0 到 86400 的秒数"},
    };
    // Options not given keep the defaults of TInputs; a given one is multiplied by its scale, so
    // --sina-wait 5 stores 5000 in SinaWaitMs.
    for (const auto& n : numbers) {
        if (values.contains(n.name)) {
            const std::optional<int> value = WholeNumber(values[n.name], n.low, n.high);
            if (!value) {
                error = QString(n.name) + " 要写" + n.what + "，而不是 " + values[n.name];
                return 2;
            }
            *n.target = *value * n.scale;
        }
    }
    // The text is empty when --retries is absent; RetryCount is handed the error string, and its
    // nullopt ends the command with status 2.
    const std::optional<int> retries = RetryCount(values.value("--retries"), error);
    if (!retries) {
        return 2;
    }
    const std::optional<int> group = WholeNumber(values["--group"], 1, INT_MAX);
    if (!group) {
        error = "--group 要写分组编号，而不是 " + values["--group"];
        return 2;
    }
    const std::optional<int> rule = WholeNumber(values["--rule"], 1, INT_MAX);
    if (!rule) {
        error = "--rule 要写规则编号，而不是 " + values["--rule"];
        return 2;
    }
    try {
        TConsoleWindow window;
        TWorkspace workspace(window);
        TStore& store = workspace.Store();
        if (!Groups::Find(store, *group)) {
            error = QString("没有编号为 %1 的分组（见 veltro-cli group list）").arg(*group);
            return 2;
        }
        const auto found = Rules::Find(store, *rule);
        if (!found) {
            error = QString("没有编号为 %1 的规则").arg(*rule);
            return 2;
        }
        inputs.Group = *group;
        // The run takes the rule's RCode, not the id typed on the command line.
        inputs.Rule = found->RCode;

        TPublishRun& run = workspace.Publish();
        run.Retries = *retries;
        const int stoppedBy =
            HeadlessRun::Execute(app, window, workspace, run, [&] { run.Start(inputs); });
        // 1: a post failed, is unknown or could not be recorded, or the run could not start.
        const bool problems =
            window.Errors > 0 || run.Problems() > 0 || run.Result().End == TRunResult::TEnd::Failed;
        // HeadlessRun::ExitStatus combines how the run was stopped with this 0 or 1.
        return HeadlessRun::ExitStatus(stoppedBy, problems ? 1 : 0);
    } catch (const StoreError& e) {
        std::fprintf(stderr, "veltro-cli：数据库错误：%s\n", e.what());
        return 1;
    }
}
