/*
 * Checks the fetch-codes arguments, reads the log-in cookie and runs the group's code fetch
 * headless in a fresh workspace, then turns the outcome into an exit status. Every argument check
 * comes before the workspace is made, so bad input sets error, returns 2 and opens no store. Once
 * the store is open, an unknown group still counts as an argument error. A store error, however,
 * is printed here and gives 1 with error left empty.
 */
#include "app/cli_fetch_codes.h"

#include <QFile>
#include <cstdio>

#include "affiliate/CodeFetchRun.h"
#include "app/ConsoleWindow.h"
#include "app/HeadlessRun.h"
#include "store/Groups.h"
#include "store/Products.h"
#include "store/Rules.h"
#include "store/Store.h"
#include "store/StoreError.h"
#include "workspace/Workspace.h"

int FetchCodes(QCoreApplication& app, const QStringList& args, QString& error) {
    QString group;
    QString cookie;
    QString cookieFile;
    QString retries;
    QStringList pairs = args;
    // The flag takes no value, so it is removed before the remaining arguments are read as
    // name-value pairs.
    const bool retryFailed = pairs.removeAll("--retry-failed") > 0;
    // Pairs are read two at a time. For example, "--group 5 --cookie-file c.txt" sets group to 5
    // and cookieFile to c.txt; a repeated name keeps its last value.
    for (qsizetype i = 0; i < pairs.size(); i += 2) {
        const QString& name = pairs[i];
        if (name != "--group" && name != "--cookie" && name != "--cookie-file" &&
            name != "--retries") {
            error = "未知的参数 " + name;
            return 2;
        }
        // A value made only of blanks counts as missing.
        if (i + 1 >= pairs.size() || pairs[i + 1].trimmed().isEmpty()) {
            error = name + " 缺少值";
            return 2;
        }
        (name == "--group"     ? group
         : name == "--cookie"  ? cookie
         : name == "--retries" ? retries
                               : cookieFile) = pairs[i + 1];
    }
    const std::optional<int> retryCount = RetryCount(retries, error);
    if (!retryCount) {
        return 2;
    }
    if (group.isEmpty()) {
        error = "缺少 --group";
        return 2;
    }
    if (!cookie.isEmpty() && !cookieFile.isEmpty()) {
        error = "--cookie 和 --cookie-file 只能用一个";
        return 2;
    }
    if (!cookieFile.isEmpty()) {
        // From a file or standard input, so the cookie never shows in the process list.
        QFile file;
        const bool opened = cookieFile == "-"
                                ? file.open(stdin, QIODevice::ReadOnly)
                                : (file.setFileName(cookieFile), file.open(QIODevice::ReadOnly));
        if (!opened) {
            error = "无法读取 Cookie 文件 " + cookieFile;
            return 2;
        }
        // At most 64 KiB is read, and surrounding whitespace such as a trailing newline is
        // dropped.
        cookie = QString::fromUtf8(file.read(64 * 1024)).trimmed();
        if (cookie.isEmpty()) {
            error = "Cookie 文件 " + cookieFile + " 是空的";
            return 2;
        }
    } else if (!cookie.isEmpty()) {
        // A cookie given on the command line is still used, but only after this warning on
        // standard error.
        std::fprintf(stderr,
                     "veltro-cli：警告：--cookie 的内容在进程列表里其他用户也能看到，"
                     "请改用 --cookie-file 文件（或 --cookie-file - 从标准输入读取）\n");
    } else {
        error = "缺少 --cookie-file（淘宝客登录后浏览器里的 Cookie）";
        return 2;
    }
    bool ok = false;
    const qint64 gid = group.trimmed().toLongLong(&ok);
    if (!ok || gid <= 0) {
        error = "--group 要写分组编号，而不是 " + group;
        return 2;
    }
    try {
        TConsoleWindow window;
        TWorkspace workspace(window);
        TStore& store = workspace.Store();
        if (!Groups::Find(store, gid)) {
            error = QString("没有编号为 %1 的分组（见 veltro-cli group list）").arg(gid);
            return 2;
        }
        // Failed products are reset before the run starts, and the number reset is printed first.
        if (retryFailed) {
            std::printf("%s\n", qPrintable(QString("已将 %1 个失败的商品重新设为未处理")
                                               .arg(Products::RetryFailed(store, gid))));
        }
        TCodeFetchRun& run = workspace.CodeFetch();
        run.Retries = *retryCount;
        const int stoppedBy =
            HeadlessRun::Execute(app, window, workspace, run,
                                 // The force-update box of the browser tab starts ticked.
                                 [&] { run.Start(gid, cookie.trimmed(), true); });
        // 1: a product failed or could not be stored, or the site could not be reached.
        const bool problems =
            window.Errors > 0 || run.Unstored() > 0 || run.Result().Progress.Failed > 0;
        return HeadlessRun::ExitStatus(stoppedBy, problems ? 1 : 0);
    } catch (const StoreError& e) {
        std::fprintf(stderr, "veltro-cli：数据库错误：%s\n", e.what());
        return 1;
    }
}
