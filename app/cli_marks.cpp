/*
 * Implements two command-line subcommands over the posting marks of the store. marks lists the
 * claims whose outcome is unknown, or confirms or releases chosen ones. history prints past post
 * attempts. Each opens its own TStore inside a try block, so a StoreError becomes exit status 1
 * with a message on standard error, while bad arguments set error and return 2. Output is one
 * tab-separated line per row, with free text passed through Cell so a stored tab or line break
 * cannot shift the columns.
 */
#include "app/cli_marks.h"

#include <QDate>
#include <cstdio>

#include "store/Accounts.h"
#include "store/PostingMarks.h"
#include "store/Store.h"
#include "store/StoreError.h"

namespace {

// Tabs and line breaks of a stored text would shift the columns of a line.
QString Cell(QString text) {
    // Each such character becomes one space, so the text keeps its length; only the copy taken by
    // value is changed, never the caller's string.
    return text.replace('\t', ' ').replace('\r', ' ').replace('\n', ' ');
}

// Shared by both commands: the store's message goes to standard error and 1 becomes the exit
// status.
int StoreFailed(const std::exception& e) {
    std::fprintf(stderr, "veltro-cli：数据库错误：%s\n", e.what());
    return 1;
}

}  // namespace

int Marks(const QStringList& args, QString& error) {
    const QString action = args.value(0);
    // --unknown takes no further argument; given one, it falls through to the usage error below.
    if (action == "--unknown" && args.size() == 1) {
        try {
            TStore store;
            for (const PostingMarks::TOpenClaim& claim : PostingMarks::Unknown(store)) {
                std::printf("%lld\t%s\t%s\t%lld\t%s\t%lld\t%s\t%s\n",
                            static_cast<long long>(claim.CId),
                            qPrintable(PostingMarks::ClaimStateName(claim.State)),
                            qPrintable(claim.ClaimedAt), static_cast<long long>(claim.UId),
                            qPrintable(Cell(claim.UserName)), static_cast<long long>(claim.QAId),
                            qPrintable(Cell(claim.Title)), qPrintable(Cell(claim.Machine)));
            }
            return 0;
        } catch (const StoreError& e) {
            return StoreFailed(e);
        }
    }
    // Any other action, or --release or --confirm without at least one id, is a usage error.
    if ((action != "--release" && action != "--confirm") || args.size() < 2) {
        error = "marks 后面要写 --unknown，或者 --release 编号... / --confirm 编号...";
        return 2;
    }
    QList<qint64> claims;
    for (const QString& text : args.mid(1)) {
        bool ok = false;
        const qint64 claim = text.trimmed().toLongLong(&ok);
        // Each id is trimmed first, so " 7 " is accepted, while "0", "-3" or "x" stop the command
        // before the store is opened, so no claim is decided.
        if (!ok || claim <= 0) {
            error = "编号要写数字，而不是 " + text;
            return 2;
        }
        claims << claim;
    }
    try {
        TStore store;
        QList<qint64> open;
        // The open ids are read once, and every requested id is checked against them before any is
        // decided, so one unknown id leaves all of them untouched.
        for (const PostingMarks::TOpenClaim& claim : PostingMarks::Unknown(store)) {
            open << claim.CId;
        }
        for (qint64 claim : claims) {
            if (!open.contains(claim)) {
                error = QString("没有编号为 %1 的结果未知的发布（见 veltro-cli marks --unknown）")
                            .arg(claim);
                return 2;
            }
        }
        int status = 0;
        for (qint64 claim : claims) {
            const bool decided = action == "--confirm" ? PostingMarks::ConfirmUnknown(store, claim)
                                                       : PostingMarks::ReleaseUnknown(store, claim);
            // False means the claim was no longer open when its turn came; the remaining ids are
            // still decided and the command ends with status 1.
            if (!decided) {
                std::fprintf(stderr, "veltro-cli：编号 %lld 已经处理过了\n",
                             static_cast<long long>(claim));
                status = 1;
                continue;
            }
            std::printf("%lld\t%s\n", static_cast<long long>(claim),
                        action == "--confirm" ? "已记为已发布" : "已放开，下次发布时会重新发布");
        }
        return status;
    } catch (const StoreError& e) {
        return StoreFailed(e);
    }
}

int History(const QStringList& args, QString& error) {
    qint64 account = 0;
    QString since;
    // Options come in name-value pairs, so i steps by two. A repeated option keeps its last value.
    // An absent one leaves account at 0 and since empty, and both are passed to
    // PostingMarks::History as they are.
    for (qsizetype i = 0; i < args.size(); i += 2) {
        const QString& name = args[i];
        if (name != "--account" && name != "--since") {
            error = "未知的参数 " + name;
            return 2;
        }
        if (i + 1 >= args.size() || args[i + 1].trimmed().isEmpty()) {
            error = name + " 缺少值";
            return 2;
        }
        const QString value = args[i + 1].trimmed();
        if (name == "--account") {
            bool ok = false;
            account = value.toLongLong(&ok);
            if (!ok || account <= 0) {
                error = "--account 要写帐号编号，而不是 " + value;
                return 2;
            }
        } else {
            // The text must both match the pattern and name a day that exists; it is then passed
            // on as typed, after trimming.
            if (!QDate::fromString(value, "yyyy-MM-dd").isValid()) {
                error = "--since 要写日期（yyyy-MM-dd），而不是 " + value;
                return 2;
            }
            since = value;
        }
    }
    try {
        TStore store;
        for (const PostingMarks::THistoryRow& row : PostingMarks::History(store, account, since)) {
            std::printf(
                "%lld\t%s\t%s\t%lld\t%s\t%s\t%lld\t%s\t%s\t%s\t%s\n",
                static_cast<long long>(row.HId), qPrintable(row.Started), qPrintable(row.Ended),
                static_cast<long long>(row.UId), qPrintable(Cell(row.UserName)),
                qPrintable(Accounts::BlogTypeName(row.BlogType)), static_cast<long long>(row.QAId),
                qPrintable(Cell(row.Title)), qPrintable(PostingMarks::OutcomeName(row.Outcome)),
                qPrintable(Cell(row.Reason)), qPrintable(Cell(row.Machine)));
        }
        return 0;
    } catch (const StoreError& e) {
        return StoreFailed(e);
    }
}
