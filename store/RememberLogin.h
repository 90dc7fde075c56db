#pragma once

#include <QString>
#include <optional>
#include <utility>

// The remembered affiliate log-in in userinfo.tmp: user name "=" password, scrambled with the
// credential key. Window thread.

// Writes the file when remember is set (readable by its owner only), deletes it otherwise.
// Raises StoreError when the file cannot be written.
void RememberLogin(const QString& user, const QString& password, bool remember);

// The remembered (user name, password), split at the first "=", or nothing when there is none
// or it cannot be read.
std::optional<std::pair<QString, QString>> RestoreLogin();
