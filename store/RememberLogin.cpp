#include "store/RememberLogin.h"

#include <QFile>

#include "store/TextFile.h"
#include "store/TextFunctions.h"

void RememberLogin(const QString& user, const QString& password, bool remember) {
    const QString path = TextFile::LoginPath();
    if (!remember) {
        QFile::remove(path);
        return;
    }
    const QString text = user.trimmed() + "=" + password.trimmed();
    TextFile::Write(path, Scramble(ToNarrow(text), kCredentialKey), /*ownerOnly=*/true);
}

std::optional<std::pair<QString, QString>> RestoreLogin() {
    const QString path = TextFile::LoginPath();
    if (!QFile::exists(path)) {
        return std::nullopt;
    }
    try {
        const QStringList lines = SplitText(TextFile::Read(path), "\r\n");
        const QString first = lines.value(0).trimmed();
        const QString text = FromNarrow(Unscramble(first, kCredentialKey)).trimmed();
        if (text.isEmpty()) {
            return std::nullopt;
        }
        const QStringList pieces = SplitText(text, "=");
        if (pieces.size() != 2) {
            return std::nullopt;
        }
        return std::make_pair(pieces[0], pieces[1]);
    } catch (...) {
        return std::nullopt;
    }
}
