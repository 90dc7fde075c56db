/*
 * Implements the store subcommand. show prints the address of the store in use and its group
 * count. use tests an address and saves it as the choice for this data folder. copy moves tables
 * and texts into a target store, with progress on standard error and counts on standard output.
 * The word sqlite stands for a default-constructed TAddress, and any other text goes through
 * StoreConnection::ParseAddress. A StoreError from any action prints its message and returns 1.
 */
#include "app/cli_store.h"

#include <cstdio>

#include "store/Connection.h"
#include "store/Groups.h"
#include "store/Store.h"
#include "store/StoreChoice.h"
#include "store/StoreCopy.h"
#include "store/StoreError.h"

namespace {

int Failed(const std::exception& e) {
    std::fprintf(stderr, "veltro-cli：数据库错误：%s\n", e.what());
    return 1;
}

StoreConnection::TAddress AddressOf(const QString& text) {
    return text == "sqlite" ? StoreConnection::TAddress() : StoreConnection::ParseAddress(text);
}

}  // namespace

int StoreCommand(const QStringList& args, QString& error) {
    const QString action = args.value(0);
    try {
        // Each action demands an exact argument count; anything else drops out of the try block to
        // the usage message below.
        if (action == "show" && args.size() == 1) {
            TStore store;
            std::printf("%s\t%d 个分组\n", qPrintable(store.Address().Text()),
                        Groups::Count(store));
            return 0;
        }
        if (action == "use" && args.size() == 2) {
            const StoreConnection::TAddress address = AddressOf(args[1]);
            // Only a store that opens is kept: the next start would fail on any other.
            if (const QString failure = StoreConnection::Try(address); !failure.isEmpty()) {
                std::fprintf(stderr, "veltro-cli：%s\n", qPrintable(failure));
                return 1;
            }
            StoreChoice::Save(address);
            std::printf("此数据文件夹以后使用：%s\n", qPrintable(address.Text()));
            return 0;
        }
        if (action == "copy" && args.size() == 3 && args[1] == "--to") {
            const StoreConnection::TAddress target = AddressOf(args[2]);
            // Copy calls back with table names, printed as progress on standard error, apart from
            // the per-table row counts written to standard output afterwards.
            const StoreCopy::TCopied copied = StoreCopy::Copy(target, [](const QString& table) {
                std::fprintf(stderr, "正在复制 %s...\n", qPrintable(table));
            });
            for (const auto& [table, rows] : copied.Rows) {
                std::printf("%s\t%lld\n", qPrintable(table), static_cast<long long>(rows));
            }
            std::printf("文本\t%lld\n已复制到 %s\n", static_cast<long long>(copied.Texts),
                        qPrintable(target.Text()));
            return 0;
        }
    } catch (const StoreError& e) {
        return Failed(e);
    }
    error = "store 后面要写 show、use 地址 或 copy --to 地址";
    return 0;
}
