// veltro-cli: the runs without the window.
//   veltro-cli [--data-dir DIR] [--sites HOST:PORT] collect --group GID --keyword TEXT
//              [--start N] [--end M]
//   veltro-cli [...] group add NAME
//   veltro-cli [...] group list
//   veltro-cli [...] generate --title TEXT --rule RID --group GID --products AID,AID,...
// Exit status: 0 when the command or run has ended, 1 when the store failed, 2 on bad arguments.
#include <QCoreApplication>
#include <QTimer>
#include <csignal>
#include <cstdio>
#include <optional>

#include "app/ConsoleWindow.h"
#include "app/ProgramOptions.h"
#include "codegen/CodeGeneration.h"
#include "collect/CollectRun.h"
#include "store/RecordCommands.h"
#include "store/Statements.h"
#include "store/StoreError.h"
#include "store/dm.h"

namespace {

volatile std::sig_atomic_t gInterrupted = 0;

void OnInterrupt(int) {
    gInterrupted = 1;
    std::signal(SIGINT, SIG_DFL);  // a second Ctrl-C ends the program at once
}

int Usage(const QString& error) {
    std::fprintf(stderr, "veltro-cli: %s\n", qPrintable(error));
    std::fprintf(stderr,
                 "usage: veltro-cli [--data-dir DIR] [--sites HOST:PORT] collect --group GID "
                 "--keyword TEXT [--start N] [--end M]\n"
                 "       veltro-cli [...] group add NAME\n"
                 "       veltro-cli [...] group list\n"
                 "       veltro-cli [...] generate --title TEXT --rule RID --group GID --products "
                 "AID,...\n");
    return 2;
}

// The options of a command, each "--name value"; nothing when one lacks its value or is unknown.
std::optional<QMap<QString, QString>> Options(const QStringList& args, const QStringList& known,
                                              QString& error) {
    QMap<QString, QString> options;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString name = args[i];
        if (!known.contains(name)) {
            error = "unknown argument " + name;
            return std::nullopt;
        }
        if (i + 1 >= args.size()) {
            error = name + " needs a value";
            return std::nullopt;
        }
        options[name] = args[++i];
    }
    return options;
}

bool GroupExists(TDM1& dm, qint64 group) {
    dm.qry1.Clear();
    dm.qry1.Add(Sql::GroupTree());
    dm.qry1.Open();
    for (dm.qry1.First(); !dm.qry1.Eof(); dm.qry1.Next()) {
        if (dm.qry1.Field(0).toLongLong() == group) {
            return true;
        }
    }
    return false;
}

int Collect(QCoreApplication& app, const QStringList& args) {
    QString error;
    const auto options = Options(args, {"--group", "--keyword", "--start", "--end"}, error);
    if (!options) {
        return Usage(error);
    }
    if (!options->contains("--group")) {
        return Usage("--group is missing");
    }
    if (!options->contains("--keyword")) {
        return Usage("--keyword is missing");
    }
    bool ok = false;
    const qint64 group = options->value("--group").toLongLong(&ok);
    if (!ok || group <= 0) {
        return Usage("--group takes a group number, not " + options->value("--group"));
    }
    int pages[2] = {1, 1};
    const char* names[2] = {"--start", "--end"};
    for (int i = 0; i < 2; ++i) {
        if (options->contains(names[i])) {
            pages[i] = options->value(names[i]).toInt(&ok);
            if (!ok || pages[i] < 1 || pages[i] > 1000) {
                return Usage(QString(names[i]) + " takes a page from 1 to 1000, not " +
                             options->value(names[i]));
            }
        }
    }

    TDM1 dm;
    try {
        if (!GroupExists(dm, group)) {
            return Usage(QString("there is no group %1 (see veltro-cli group list)").arg(group));
        }
    } catch (const StoreError& e) {
        std::fprintf(stderr, "veltro-cli: %s\n", e.what());
        return 1;
    }

    TConsoleWindow window;
    TCollectRun run(window, dm);
    bool started = false;
    bool ended = false;
    window.OnIdle = [&] {
        ended = true;
        if (started) {
            app.quit();
        }
    };
    std::signal(SIGINT, OnInterrupt);
    QTimer interrupts;
    bool stopping = false;
    QObject::connect(&interrupts, &QTimer::timeout, [&] {
        if (gInterrupted && !stopping) {
            stopping = true;
            run.Stop();
        }
    });
    interrupts.start(50);
    run.Start({options->value("--keyword"), pages[0], pages[1], group, true});
    started = true;
    if (!ended && run.Running()) {
        app.exec();
    }
    return window.Errors > 0 ? 1 : 0;
}

// The code generation of the product tab: the same expansion and insert; the code goes to
// standard output and its TId to standard error.
int Generate(const QStringList& args) {
    QString error;
    const auto options = Options(args, {"--title", "--rule", "--group", "--products"}, error);
    if (!options) {
        return Usage(error);
    }
    QList<qint64> products;
    for (const QString& piece : options->value("--products").split(',', Qt::SkipEmptyParts)) {
        bool ok = false;
        products << piece.trimmed().toLongLong(&ok);
        if (!ok) {
            return Usage("--products takes product numbers joined by commas, not " +
                         options->value("--products"));
        }
    }
    try {
        TDM1 dm;
        CodeGeneration::TInputs inputs;
        inputs.Title = options->value("--title");
        inputs.Products = products;
        const qint64 rule = options->value("--rule").toLongLong();
        dm.qry1.Clear();
        dm.qry1.Add(Sql::RuleSelector());
        dm.qry1.Open();
        for (dm.qry1.First(); !dm.qry1.Eof(); dm.qry1.Next()) {
            if (dm.qry1.Field(0).toLongLong() == rule) {
                inputs.Rule = dm.qry1.Field(2).toString();
            }
        }
        const qint64 group = options->value("--group").toLongLong();
        inputs.Group = group > 0 && GroupExists(dm, group) ? group : 0;
        // The checks answer as the window does; here they are argument errors.
        QString refusal;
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
        const auto result = CodeGeneration::Generate(window, dm, inputs, nullptr);
        if (!refusal.isEmpty()) {
            return Usage(refusal);
        }
        if (!result) {
            return 1;
        }
        std::fputs(qPrintable(result->Code), stdout);
        std::fprintf(stderr, "%lld\n", static_cast<long long>(result->CodeId));
        return 0;
    } catch (const StoreError& e) {
        std::fprintf(stderr, "veltro-cli: %s\n", e.what());
        return 1;
    }
}

int Group(const QStringList& args) {
    if (args.isEmpty()) {
        return Usage("group needs add NAME or list");
    }
    try {
        TDM1 dm;
        if (args[0] == "add" && args.size() == 2) {
            if (args[1].trimmed().isEmpty()) {
                return Usage("a group needs a name");
            }
            const auto group = RecordCommands::AddGroup(dm, args[1]);
            if (!group) {
                std::fprintf(stderr, "veltro-cli: the new group was not found\n");
                return 1;
            }
            std::printf("%lld\n", static_cast<long long>(*group));
            return 0;
        }
        if (args[0] == "list" && args.size() == 1) {
            dm.qry1.Clear();
            dm.qry1.Add(Sql::GroupTree());
            dm.qry1.Open();
            for (dm.qry1.First(); !dm.qry1.Eof(); dm.qry1.Next()) {
                std::printf("%lld\t%s\n", dm.qry1.Field(0).toLongLong(),
                            qPrintable(dm.qry1.Field(1).toString()));
            }
            return 0;
        }
    } catch (const StoreError& e) {
        std::fprintf(stderr, "veltro-cli: %s\n", e.what());
        return 1;
    }
    return Usage("group needs add NAME or list");
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName("Veltro");
    QStringList args = app.arguments().mid(1);
    if (ProgramOptions::PrintVersion(args, "veltro-cli")) {
        return 0;
    }
    QString error;
    if (!ProgramOptions::Apply(args, error)) {
        return Usage(error);
    }
    if (args.isEmpty()) {
        return Usage("no command");
    }
    const QString command = args.takeFirst();
    if (command == "collect") {
        return Collect(app, args);
    }
    if (command == "group") {
        return Group(args);
    }
    if (command == "generate") {
        return Generate(args);
    }
    return Usage("unknown command " + command);
}
