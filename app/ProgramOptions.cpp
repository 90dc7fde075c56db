#include "app/ProgramOptions.h"

#include <sys/stat.h>

#include <cstdio>

#include "engine/OutsideHosts.h"
#include "store/AppFolder.h"

namespace ProgramOptions {

bool Apply(QStringList& args, QString& error) {
    // What the program creates is its user's alone: the data folder 0700, its files 0600.
    ::umask(077);
    QStringList rest;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& arg = args[i];
        if (arg == "--data-dir" || arg == "--sites") {
            if (i + 1 >= args.size() || args[i + 1].isEmpty()) {
                error = arg + " 缺少值";
                return false;
            }
            const QString value = args[++i];
            if (arg == "--data-dir") {
                AppFolder::Set(value);
            } else if (!OutsideHosts::SetRoute(value)) {
                error = "--sites 要写 主机:端口，而不是 " + value;
                return false;
            }
            continue;
        }
        rest << arg;
    }
    args = rest;
    return true;
}

QString Version() {
    return QStringLiteral(VELTRO_VERSION);
}

bool PrintVersion(const QStringList& args, const char* program) {
    if (!args.contains("--version")) {
        return false;
    }
    std::printf("%s %s\n", program, VELTRO_VERSION);
    std::fflush(stdout);
    return true;
}

}  // namespace ProgramOptions
