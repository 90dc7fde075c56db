#include "app/ProgramOptions.h"

#include "engine/OutsideHosts.h"
#include "store/AppFolder.h"

namespace ProgramOptions {

bool Apply(QStringList& args, QString& error) {
    QStringList rest;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& arg = args[i];
        if (arg == "--data-dir" || arg == "--sites") {
            if (i + 1 >= args.size() || args[i + 1].isEmpty()) {
                error = arg + " needs a value";
                return false;
            }
            const QString value = args[++i];
            if (arg == "--data-dir") {
                AppFolder::Set(value);
            } else if (!OutsideHosts::SetRoute(value)) {
                error = "--sites takes HOST:PORT, not " + value;
                return false;
            }
            continue;
        }
        rest << arg;
    }
    args = rest;
    return true;
}

}  // namespace ProgramOptions
