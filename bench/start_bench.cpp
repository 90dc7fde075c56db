// Start-up: from process start to the window shown with its browser's page loaded, veltro
// --demo against the minimal QtWebEngine program that opens the same stand-in page, in the
// same run. Each program announces the moment on its standard output and then quits; the time
// runs from starting the process to reading that line. Rounds alternate the two programs after
// one unmeasured round of each (it creates the data folder and warms the file cache).
//   start_bench [ROUNDS]        last line: start: veltro/minimal=R (medians)
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <vector>

namespace {

constexpr int kDefaultRounds = 7;
constexpr int kLimitMs = 60000;

// Milliseconds until the program said its page had loaded; nothing when it failed.
std::optional<double> TimeStart(const QString& program, const QStringList& args) {
    QProcess process;
    process.setProcessChannelMode(QProcess::SeparateChannels);
    process.setStandardErrorFile(QProcess::nullDevice());
    QElapsedTimer clock;
    clock.start();
    process.start(program, args);
    QByteArray out;
    std::optional<double> ms;
    while (!ms && clock.elapsed() < kLimitMs && process.state() != QProcess::NotRunning) {
        process.waitForReadyRead(100);
        out += process.readAllStandardOutput();
        if (out.contains("page loaded")) {
            ms = static_cast<double>(clock.nsecsElapsed()) / 1e6;
        }
    }
    if (!process.waitForFinished(kLimitMs)) {
        process.kill();
        process.waitForFinished();
        return std::nullopt;
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        return std::nullopt;
    }
    return ms;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : kDefaultRounds;
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QTemporaryDir data;
    const QStringList veltroArgs = {"--demo", "--quit-when-loaded", "--data-dir", data.path()};
    struct Program {
        const char* name;
        QString path;
        QStringList args;
        std::vector<double> times;
    };
    Program programs[] = {{"veltro", VELTRO_PROGRAM, veltroArgs, {}},
                          {"minimal", MINIMAL_PROGRAM, {}, {}}};
    for (int round = 0; round <= rounds; ++round) {
        for (Program& p : programs) {
            const std::optional<double> ms = TimeStart(p.path, p.args);
            if (!ms) {
                std::fprintf(stderr, "start: %s did not show its page and quit\n", p.name);
                return 1;
            }
            if (round > 0) {
                p.times.push_back(*ms);
                std::printf("round %d %s: %.0f ms\n", round, p.name, *ms);
                std::fflush(stdout);
            }
        }
    }
    const double veltro = Median(programs[0].times);
    const double minimal = Median(programs[1].times);
    std::printf("medians of %d rounds: veltro %.0f ms, minimal %.0f ms\n", rounds, veltro, minimal);
    std::printf("start: veltro/minimal=%.2f\n", veltro / minimal);
    return 0;
}
