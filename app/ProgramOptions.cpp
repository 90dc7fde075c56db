/*
 * Takes the program-wide options out of the argument list before any command sees them, applying
 * the data folder, the outside-host route and the store address as it goes; it also reports the
 * build's version. The store is chosen only after the whole list has been read, because the saved
 * choice lives in the data folder, which --data-dir may change.
 */
#include "app/ProgramOptions.h"

#include <sys/stat.h>

#include <cstdio>
#include <optional>

#include "engine/OutsideHosts.h"
#include "store/AppFolder.h"
#include "store/StoreChoice.h"
#include "store/StoreError.h"

namespace ProgramOptions {

bool Apply(QStringList& args, QString& error) {
    // What the program creates is its user's alone: the data folder 0700, its files 0600.
    ::umask(077);
    QStringList rest;
    std::optional<QString> store;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& arg = args[i];
        // Each of these three options takes the next argument as its value. A missing or empty
        // value fails at once, but options earlier in the list have already been applied by then.
        if (arg == "--data-dir" || arg == "--sites" || arg == "--store") {
            if (i + 1 >= args.size() || args[i + 1].isEmpty()) {
                error = arg + " 缺少值";
                return false;
            }
            const QString value = args[++i];
            if (arg == "--data-dir") {
                AppFolder::Set(value);
            } else if (arg == "--store") {
                store = value;
            } else if (!OutsideHosts::SetRoute(value)) {
                error = "--sites 要写 主机:端口，而不是 " + value;
                return false;
            }
            continue;
        }
        rest << arg;
    }
    // Only the unrecognised arguments remain, in their order, for the command; options are removed
    // wherever they stand.
    args = rest;
    // Without --store, the choice saved in the data folder (known only once --data-dir is).
    try {
        StoreConnection::Use(!store               ? StoreChoice::Saved()
                             : *store == "sqlite" ? StoreConnection::TAddress()
                                                  : StoreConnection::ParseAddress(*store));
    } catch (const StoreError& e) {
        // The message names where the bad address came from: the --store value when one was given,
        // otherwise the saved choice in store.ini.
        error = (store ? "--store：" : "store.ini：") + QString::fromUtf8(e.what());
        return false;
    }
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
