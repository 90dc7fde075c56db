// veltro-cli: the runs and commands of the window, without the window, for schedulers and
// scripts. The usage text below lists the commands and the exit statuses.
#include <QCoreApplication>
#include <algorithm>
#include <cstdio>
#include <optional>

#include "app/ConsoleWindow.h"
#include "app/DemoData.h"
#include "app/HeadlessRun.h"
#include "app/ProgramOptions.h"
#include "app/cli_fetch_codes.h"
#include "app/cli_marks.h"
#include "app/cli_publish.h"
#include "app/cli_store.h"
#include "codegen/CodeGeneration.h"
#include "collect/CollectRun.h"
#include "engine/ThreadTask.h"
#include "store/AppFolder.h"
#include "store/Articles.h"
#include "store/Groups.h"
#include "store/Products.h"
#include "store/Rules.h"
#include "store/Store.h"
#include "store/StoreError.h"
#include "workspace/Workspace.h"

namespace {

// These exit statuses are shared by every command; the 128 + signal status after a stop comes from
// HeadlessRun instead.
constexpr int kOk = 0;
constexpr int kFailed = 1;
constexpr int kBadArguments = 2;

// Holds one command's name and usage text. PrintUsage prints the usage, and Run uses the names to
// tell known commands from unknown ones.
struct TCommand {
    const char* Name;
    const char* Usage;
};

const TCommand kCommands[] = {
    {"collect",
     "veltro-cli [选项] collect --group 分组编号 --keyword 关键字 [--start 起始页] [--end 结束页]\n"
     "          [--retry-failed] [--retries 次数]\n"
     "    按关键字采集文章到分组（页码 1 到 1000，默认 1）；Ctrl-C 停止采集。\n"
     "    --retry-failed 先把分组里处理失败的文章重新设为未处理，再采集。\n"},
    {"fetch-codes",
     "veltro-cli [选项] fetch-codes --group 分组编号 --cookie-file 文件（- 为标准输入）\n"
     "          [--retry-failed] [--retries 次数]\n"
     "    Cookie 文件里是淘宝客登录后浏览器里的 Cookie；也可以用 --cookie Cookie 文字，\n"
     "    但那样其他用户能在进程列表里看到它。\n"
     "    为分组里未处理的商品获取推广链接、HTML代码和商品描述，\n"
     "    与“开始分析并处理”分析完列表后的处理相同；Ctrl-C 停止处理。\n"
     "    --retry-failed 先把分组里处理失败的商品重新设为未处理（例如 Cookie 过期之后）。\n"},
    {"generate",
     "veltro-cli [选项] generate --title 标题 --rule 规则编号 --group 分组编号 --products "
     "商品编号,商品编号,...\n"
     "    按规则生成淘客代码并保存到分组：先输出代码，最后一行是新代码的编号。\n"},
    {"group",
     "veltro-cli [选项] group add 名称     添加分组，输出新分组的编号\n"
     "veltro-cli [选项] group list         列出分组：编号<Tab>名称\n"},
    {"publish",
     "veltro-cli [选项] publish --group 分组编号 --rule 规则编号 [--posts 文章数] [--products "
     "商品数]\n"
     "          [--no-xjc] [--no-wzl] [--in-order] [--sina-wait 秒] [--netease-pause 秒]\n"
     "          [--same-group] [--retries 次数]\n"
     "    用分组里启用的博客帐号发布文章（每个帐号文章数默认 2，每篇商品数默认 8，1 到 1000；\n"
     "    默认相近词替换、文字链都启用，随机顺序；新浪博客每篇前等 60 秒，网易博客每篇后停 5 "
     "秒）；\n"
     "    每篇文章先认领再发布，发布后记录；结果未知的不会自动重发。Ctrl-C 停止发布。\n"},
    {"marks",
     "veltro-cli [选项] marks --unknown\n"
     "    列出结果未知的发布：编号<Tab>状态<Tab>时间<Tab>帐号编号<Tab>帐号<Tab>文章编号<Tab>标题"
     "<Tab>机器\n"
     "veltro-cli [选项] marks --confirm 编号...   这些文章已经发布了：记为已发布\n"
     "veltro-cli [选项] marks --release 编号...   这些文章没有发布：下次发布时重新发布\n"},
    {"history",
     "veltro-cli [选项] history [--account 帐号编号] [--since yyyy-MM-dd]\n"
     "    列出每一次发布：编号<Tab>开始<Tab>结束<Tab>帐号编号<Tab>帐号<Tab>博客<Tab>文章编号"
     "<Tab>标题\n"
     "    <Tab>结果（已发布、失败、结果未知）<Tab>原因<Tab>机器\n"},
    {"store",
     "veltro-cli [选项] store show                 此数据文件夹使用的数据库及其分组数\n"
     "veltro-cli [选项] store use 地址             以后不带 --store 时使用这个数据库\n"
     "                                           （postgresql://用户名@主机[:端口]/数据库名，\n"
     "                                           或 sqlite：数据文件夹里自己的数据库）\n"
     "veltro-cli [选项] store copy --to 地址       把数据文件夹里的数据库（所有行和编号、商品描述\n"
     "                                           和文章内容）复制到空的 PostgreSQL "
     "数据库，并核对行数\n"
     "    PostgreSQL 的密码不写在地址里，而是放在 ~/.pgpass 或 PGPASSFILE 指定的文件里。\n"},
    {"demo-data",
     "veltro-cli [选项] demo-data\n"
     "    在没有分组的数据里放入演示分组、演示商品和演示规则（与 veltro --demo 相同）。\n"},
};

// With no command, prints every command's usage and then the options and exit statuses. With a
// command, prints only the lines for that command, so "group" prints both of its lines.
void PrintUsage(std::FILE* to, const QString& command = {}) {
    for (const TCommand& c : kCommands) {
        if (command.isEmpty() || command == c.Name) {
            std::fputs(c.Usage, to);
        }
    }
    if (command.isEmpty()) {
        std::fputs(
            "选项：--data-dir 数据文件夹   --sites 主机:端口（外部网站改由该地址提供）\n"
            "      --store 地址（几台电脑共用的 PostgreSQL 数据库，见 store 命令）\n"
            "      --version   --help（也可以写 -h 或 help；命令后加 --help 只看该命令）\n"
            "--retries 次数：连接失败、服务器错误（5xx）或请求过多（429）的网页请求再试几次\n"
            "      （0 到 10，默认 2，每次等得更久）；发布的文章从不自动重发。\n"
            "退出状态：0 完成；1 数据库出错，\n"
            "          或者 collect、fetch-codes 中有记录失败、未能保存、网站无法连接，\n"
            "          或者 publish 中有文章发布失败、结果未知或未能记录；\n"
            "          2 参数错误（什么也不做）；130、143、129 被 Ctrl-C、SIGTERM、SIGHUP 停止\n"
            "          （运行先收尾：正在发布的文章发完并记录）。\n",
            to);
    }
}

// Prints the error on standard error together with the matching usage. It returns kBadArguments so
// that callers can simply write "return Usage(...)".
int Usage(const QString& error, const QString& command = {}) {
    std::fprintf(stderr, "veltro-cli：%s\n", qPrintable(error));
    PrintUsage(stderr, command);
    return kBadArguments;
}

int StoreFailed(const std::exception& e) {
    std::fprintf(stderr, "veltro-cli：数据库错误：%s\n", e.what());
    return kFailed;
}

// Help may appear anywhere after the command and is checked before the options, so "collect
// --group 3 --help" prints only collect's usage.
bool WantsHelp(const QStringList& args) {
    return args.contains("--help") || args.contains("-h");
}

// The options of a command, each "--name value"; nothing when one lacks its value or is unknown.
std::optional<QMap<QString, QString>> Options(const QStringList& args, const QStringList& known,
                                              QString& error) {
    // Each name must be known and followed by a value. The value itself may be empty or start with
    // "--", so "--group --keyword" sets --group to "--keyword". A repeated name keeps its last
    // value.
    QMap<QString, QString> options;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString name = args[i];
        if (!known.contains(name)) {
            error = "未知的参数 " + name;
            return std::nullopt;
        }
        if (i + 1 >= args.size()) {
            error = name + " 缺少值";
            return std::nullopt;
        }
        options[name] = args[++i];
    }
    return options;
}

// Only whole positive numbers pass: " 7 " gives 7, while "0", "-3" and "7a" give nothing.
std::optional<qint64> Number(const QString& text) {
    bool ok = false;
    const qint64 value = text.trimmed().toLongLong(&ok);
    return ok && value > 0 ? std::optional<qint64>(value) : std::nullopt;
}

int Collect(QCoreApplication& app, QStringList args) {
    QString error;
    // --retry-failed takes no value, so it is removed before the name-value options are read.
    const bool retryFailed = args.removeAll("--retry-failed") > 0;
    const auto options =
        Options(args, {"--group", "--keyword", "--start", "--end", "--retries"}, error);
    if (!options) {
        return Usage(error, "collect");
    }
    const std::optional<int> retries = RetryCount(options->value("--retries"), error);
    if (!retries) {
        return Usage(error, "collect");
    }
    // The presence of --group is checked before its number, so a missing group gets its own
    // message rather than a number error.
    if (!options->contains("--group")) {
        return Usage("缺少 --group", "collect");
    }
    if (options->value("--keyword").trimmed().isEmpty()) {
        return Usage("请填写关键字（--keyword）", "collect");
    }
    const std::optional<qint64> group = Number(options->value("--group"));
    if (!group) {
        return Usage("--group 要写分组编号，而不是 " + options->value("--group"), "collect");
    }
    // Both pages default to 1, and each page given must lie between 1 and 1000; the two pages are
    // not compared with each other here.
    int pages[2] = {1, 1};
    const char* names[2] = {"--start", "--end"};
    for (int i = 0; i < 2; ++i) {
        if (options->contains(names[i])) {
            bool ok = false;
            pages[i] = options->value(names[i]).toInt(&ok);
            if (!ok || pages[i] < 1 || pages[i] > 1000) {
                return Usage(QString(names[i]) + " 要写 1 到 1000 的页码，而不是 " +
                                 options->value(names[i]),
                             "collect");
            }
        }
    }

    TConsoleWindow window;
    // The workspace is created inside try because opening the store can raise StoreError. It is
    // held by pointer so that the run below can use it after the try.
    std::unique_ptr<TWorkspace> workspace;
    try {
        workspace = std::make_unique<TWorkspace>(window);
        if (!Groups::Find(workspace->Store(), *group)) {
            return Usage(QString("没有编号为 %1 的分组（见 veltro-cli group list）").arg(*group));
        }
    } catch (const StoreError& e) {
        return StoreFailed(e);
    }

    // Failed articles are reset before the run starts, and the number reset is printed on standard
    // output.
    if (retryFailed) {
        try {
            std::printf("%s\n",
                        qPrintable(QString("已将 %1 篇失败的文章重新设为未处理")
                                       .arg(Articles::RetryFailed(workspace->Store(), *group))));
        } catch (const StoreError& e) {
            return StoreFailed(e);
        }
    }
    TCollectRun& run = workspace->Collect();
    run.Retries = *retries;
    const int stoppedBy = HeadlessRun::Execute(app, window, *workspace, run, [&] {
        run.Start({options->value("--keyword"), pages[0], pages[1], *group, true});
    });
    // The status is 1 when a general error was shown or any article could not be stored. A
    // signal's status takes precedence over either.
    return HeadlessRun::ExitStatus(stoppedBy,
                                   window.Errors > 0 || run.Unstored() > 0 ? kFailed : kOk);
}

// The code generation of the product tab: the same checks, expansion and insert.
int Generate(const QStringList& args) {
    QString error;
    const auto options = Options(args, {"--title", "--rule", "--group", "--products"}, error);
    if (!options) {
        return Usage(error, "generate");
    }
    QList<qint64> products;
    // Empty pieces are skipped, so "3,,5," gives products 3 and 5. An empty --products gives an
    // empty list, which is left for the generation's own check.
    for (const QString& piece : options->value("--products").split(',', Qt::SkipEmptyParts)) {
        const std::optional<qint64> product = Number(piece);
        if (!product) {
            return Usage(
                "--products 要写以逗号分隔的商品编号，而不是 " + options->value("--products"),
                "generate");
        }
        products << *product;
    }
    try {
        TStore store;
        CodeGeneration::TInputs inputs;
        inputs.Title = options->value("--title");
        inputs.Products = products;
        // An unparsable or unknown rule or group is left unset rather than refused here, so the
        // generation's own checks report it in their wording; an unknown group becomes 0.
        if (const auto rule = Number(options->value("--rule"))) {
            if (const auto row = Rules::Find(store, *rule)) {
                inputs.Rule = row->RCode;
            }
        }
        if (const auto group = Number(options->value("--group"))) {
            inputs.Group = Groups::Find(store, *group) ? *group : 0;
        }
        // The window's checks answer first, in the window's order; here they are argument errors.
        QString refusal;
        // This window drops log lines and keeps only the info texts that start with the refusal
        // prefix, so the generation's refusals come back as argument errors. When several arrive,
        // the last one wins.
        struct Refusals : TConsoleWindow {
            QString* text;
            void Log(TLog, const QString&) override {}
            void ShowInfo(const QString& message) override {
                if (message.startsWith("请先")) {
                    *text = message;
                }
            }
        } window;
        window.text = &refusal;
        // Missing products are looked up only when every input is present, so an incomplete
        // request gets the generation's refusal rather than this message.
        const bool complete = !inputs.Title.isEmpty() && !inputs.Products.isEmpty() &&
                              inputs.Rule && inputs.Group > 0;
        if (complete) {
            const QList<qint64> missing = Products::Missing(store, products);
            if (!missing.isEmpty()) {
                QStringList numbers;
                for (qint64 product : missing) {
                    numbers << QString::number(product);
                }
                return Usage("没有编号为 " + numbers.join(",") + " 的商品", "generate");
            }
        }
        // If a refusal was caught, the command returns 2 even when a result came back. Without a
        // refusal, an empty result means failure and returns 1.
        const auto result = CodeGeneration::Generate(window, store, inputs, nullptr);
        if (!refusal.isEmpty()) {
            return Usage(refusal, "generate");
        }
        if (!result) {
            return kFailed;
        }
        // The code is printed first and the new code's id last, so a script can read the id from
        // the final line.
        std::printf("%s\n%lld\n", qPrintable(result->Code), static_cast<long long>(result->CodeId));
        return kOk;
    } catch (const StoreError& e) {
        return StoreFailed(e);
    }
}

int Group(const QStringList& args) {
    if (args.isEmpty()) {
        return Usage("group 后面要写 add 名称 或者 list", "group");
    }
    try {
        TStore store;
        // add needs exactly one name and list needs no further argument. Any other shape falls
        // through to the usage error after the try.
        if (args[0] == "add" && args.size() == 2) {
            if (args[1].trimmed().isEmpty()) {
                return Usage("分组名称不能为空！", "group");
            }
            const auto group = Groups::Add(store, args[1]);
            if (!group) {
                // Groups::Add gave back no id, so the command fails with 1.
                std::fprintf(stderr, "veltro-cli：找不到新添加的分组\n");
                return kFailed;
            }
            std::printf("%lld\n", static_cast<long long>(*group));
            return kOk;
        }
        if (args[0] == "list" && args.size() == 1) {
            for (const Groups::TGroupRow& row : Groups::All(store)) {
                std::printf("%lld\t%s\n", static_cast<long long>(row.GId), qPrintable(row.GName));
            }
            return kOk;
        }
    } catch (const StoreError& e) {
        return StoreFailed(e);
    }
    return Usage("group 后面要写 add 名称 或者 list", "group");
}

int SeedDemo(const QStringList& args) {
    if (!args.isEmpty()) {
        return Usage("demo-data 不带参数", "demo-data");
    }
    try {
        TStore store;
        // false means the store already had a group. This is not an error, and the command exits
        // 0.
        if (!DemoData::SeedIfEmpty(store)) {
            std::printf("已经有分组，没有放入演示数据。\n");
            return kOk;
        }
        // After seeding, the groups are listed so that the demo group's id can be used in later
        // commands.
        for (const Groups::TGroupRow& row : Groups::All(store)) {
            std::printf("%lld\t%s\n", static_cast<long long>(row.GId), qPrintable(row.GName));
        }
        return kOk;
    } catch (const StoreError& e) {
        return StoreFailed(e);
    }
}

int Run(QCoreApplication& app, QStringList args) {
    // --version is answered before any option is applied, so it works even with a bad --store or
    // data folder.
    if (ProgramOptions::PrintVersion(args, "veltro-cli")) {
        return kOk;
    }
    QString error;
    // Apply runs before the command is taken, so options may stand before or after the command
    // name.
    if (!ProgramOptions::Apply(args, error)) {
        return Usage(error);
    }
    if (args.isEmpty()) {
        return Usage("请写一个命令");
    }
    // The data-folder warning is checked only after Apply, once --data-dir has taken effect.
    if (const QString warning = AppFolder::PrivacyWarning(); !warning.isEmpty()) {
        std::fprintf(stderr, "veltro-cli：%s\n", qPrintable(warning));
    }
    if (args.first() == "help" || args.first() == "--help" || args.first() == "-h") {
        PrintUsage(stdout);
        return kOk;
    }
    const QString command = args.takeFirst();
    const bool known = std::any_of(std::begin(kCommands), std::end(kCommands),
                                   [&](const TCommand& c) { return command == c.Name; });
    if (!known) {
        return Usage("未知的命令 " + command);
    }
    if (WantsHelp(args)) {
        PrintUsage(stdout, command);
        return kOk;
    }
    if (command == "collect") {
        return Collect(app, args);
    }
    if (command == "group") {
        return Group(args);
    }
    if (command == "fetch-codes") {
        const int status = FetchCodes(app, args, error);
        // The commands defined in other files report argument errors through error. A non-empty
        // error becomes the usage text and status 2, whatever status the command returned.
        return error.isEmpty() ? status : Usage(error, command);
    }
    if (command == "publish") {
        const int status = Publish(app, args, error);
        return error.isEmpty() ? status : Usage(error, command);
    }
    if (command == "generate") {
        return Generate(args);
    }
    if (command == "store") {
        const int status = StoreCommand(args, error);
        return error.isEmpty() ? status : Usage(error, command);
    }
    if (command == "marks" || command == "history") {
        const int status = command == "marks" ? Marks(args, error) : History(args, error);
        return error.isEmpty() ? status : Usage(error, command);
    }
    // Every other known command has been handled above, so only demo-data reaches this line.
    return SeedDemo(args);
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName("Veltro");
    // The program's own name is dropped from the arguments before they are parsed.
    const int status = Run(app, app.arguments().mid(1));
    // Workers still ending go before the statics and the application object they use.
    TThreadTask::ShutdownWorkers();
    // The idle connections of a shared store end their server sessions now, not by timeout.
    TStore::CloseIdle();
    return status;
}
