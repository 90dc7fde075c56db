#include "app/cli_fetch_codes.h"

#include "affiliate/CodeFetchRun.h"
#include "app/ConsoleWindow.h"
#include "app/HeadlessRun.h"
#include "store/Groups.h"
#include "store/Products.h"
#include "store/Rules.h"
#include "store/Store.h"
#include "store/StoreError.h"

int FetchCodes(QCoreApplication& app, const QStringList& args, QString& error) {
    QString group;
    QString cookie;
    for (qsizetype i = 0; i < args.size(); i += 2) {
        const QString& name = args[i];
        if (name != "--group" && name != "--cookie") {
            error = "未知的参数 " + name;
            return 2;
        }
        if (i + 1 >= args.size() || args[i + 1].trimmed().isEmpty()) {
            error = name + " 缺少值";
            return 2;
        }
        (name == "--group" ? group : cookie) = args[i + 1];
    }
    if (group.isEmpty()) {
        error = "缺少 --group";
        return 2;
    }
    if (cookie.isEmpty()) {
        error = "缺少 --cookie（淘宝客登录后浏览器里的 Cookie）";
        return 2;
    }
    bool ok = false;
    const qint64 gid = group.trimmed().toLongLong(&ok);
    if (!ok || gid <= 0) {
        error = "--group 要写分组编号，而不是 " + group;
        return 2;
    }
    try {
        TStore store;
        if (!Groups::Find(store, gid)) {
            error = QString("没有编号为 %1 的分组（见 veltro-cli group list）").arg(gid);
            return 2;
        }
        TConsoleWindow window;
        TCodeFetchRun run(window, store);
        const int stoppedBy =
            HeadlessRun::Execute(app, window, run,
                                 // The force-update box of the browser tab starts ticked.
                                 [&] { run.Start(gid, cookie.trimmed(), true); });
        return HeadlessRun::ExitStatus(stoppedBy, window.Errors > 0 ? 1 : 0);
    } catch (const StoreError& e) {
        std::fprintf(stderr, "veltro-cli：数据库错误：%s\n", e.what());
        return 1;
    }
}
