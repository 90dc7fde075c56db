// veltro: opens the store (the data folder's own or a shared one). The window comes with the user
// interface.
#include <QCoreApplication>
#include <cstdio>

#include "app/ProgramOptions.h"
#include "store/AppFolder.h"
#include "store/Connection.h"
#include "store/Groups.h"
#include "store/Store.h"
#include "store/StoreError.h"

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName("Veltro");
    QStringList args = app.arguments().mid(1);
    // The version query is answered before any option is applied or any store is opened.
    if (ProgramOptions::PrintVersion(args, "veltro")) {
        return 0;
    }
    QString error;
    // Bad options end the program with status 2 before the store is opened.
    if (!ProgramOptions::Apply(args, error)) {
        std::fprintf(stderr, "veltro: %s\n", qPrintable(error));
        return 2;
    }
    try {
        // Opening the store is the check here: a store that fails to open throws StoreError,
        // reported with status 1.
        TStore store;
        std::printf("Veltro %s\ndata folder: %s\nstore: %s (%d groups)\n",
                    qPrintable(ProgramOptions::Version()), qPrintable(AppFolder::Path()),
                    qPrintable(store.Address().Text()), Groups::Count(store));
    } catch (const StoreError& e) {
        std::fprintf(stderr, "veltro: %s\n", e.what());
        return 1;
    }
    return 0;
}
