/*
 * Saves or forgets a log-in in one file. Saving joins the trimmed name and password with "=",
 * scrambles the text and writes it. Restoring unscrambles the first line with the same key and
 * splits it at the first "=".
 */
#include "store/RememberLogin.h"

#include <QFile>

#include "store/TextFile.h"
#include "store/TextFunctions.h"

void RememberLogin(const QString& user, const QString& password, bool remember) {
    const QString path = TextFile::LoginPath();
    if (!remember) {
        // Forgetting removes the file, and a missing file is not an error.
        QFile::remove(path);
        return;
    }
    const QString text = user.trimmed() + "=" + password.trimmed();
    TextFile::Write(path, Scramble(ToNarrow(text), kCredentialKey));
}

std::optional<std::pair<QString, QString>> RestoreLogin() {
    const QString path = TextFile::LoginPath();
    if (!QFile::exists(path)) {
        return std::nullopt;
    }
    try {
        // Only the first line is used.
        const QStringList lines = SplitText(TextFile::Read(path), "\r\n");
        const QString first = lines.value(0).trimmed();
        const QString text = FromNarrow(Unscramble(first, kCredentialKey)).trimmed();
        if (text.isEmpty()) {
            return std::nullopt;
        }
        // A user name holds no "=", a password may: everything after the first one is the
        // password.
        const qsizetype split = text.indexOf('=');
        if (split < 0) {
            return std::nullopt;
        }
        // For "bob=a=b" the result is ("bob", "a=b").
        return std::make_pair(text.left(split), text.mid(split + 1));
    } catch (...) {
        return std::nullopt;
    }
}
