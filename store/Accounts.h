#pragma once

#include <QList>
#include <QString>
#include <optional>

class TDM1;

// The word libraries and the blog accounts as the settings tab and the account panel keep
// them. Each raises StoreError; the window shows the general error message.
namespace Accounts {

inline constexpr char kSimilarWords[] = "XJCK";
inline constexpr char kTextLinks[] = "WZLK";

// A setting's value; empty when the row is missing.
QString ReadSetting(TDM1& dm, const QString& key);
// Changes an existing row only.
void SaveSetting(TDM1& dm, const QString& key, const QString& value);

// 0 NetEase blog, 1 Sina blog; the list shows "新浪博客" for anything but 0.
QString BlogTypeName(int type);

struct TAccount {
    qint64 UId = 0;  // 0: a new account
    qint64 Group = 0;
    int BlogType = 0;
    QString UserName;
    QString Password;  // plain; stored scrambled with the blog password key
    QString Title;
    bool Active = true;
};

// What the account list shows in place of a password.
inline constexpr char kMaskedPassword[] = "******";

// The account list's statement for the filter (a group, 0 all; whether a name is searched,
// bound as :BlogUserNamePart): the stored passwords stay out of it.
QString ListStatement(qint64 group, bool byName);

// The account as stored, with its password unscrambled; nothing when no row has the key.
// Raises ConversionError when the stored password is malformed.
std::optional<TAccount> ReadAccount(TDM1& dm, qint64 account);
// Adds the account (UId 0) or updates it; returns its UId, or 0 when the account to update no
// longer exists (nothing is stored then).
qint64 SaveAccount(TDM1& dm, const TAccount& account);
void DeleteAccount(TDM1& dm, qint64 account);
// Deletes exactly these accounts; an empty list touches nothing.
void DeleteAccounts(TDM1& dm, const QList<qint64>& accounts);
// The accounts the filter finds: a group (0 all) and a text the name contains.
int CountListed(TDM1& dm, qint64 group, const QString& search);
void DeleteListed(TDM1& dm, qint64 group, const QString& search);

}  // namespace Accounts
