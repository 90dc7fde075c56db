#pragma once

#include <QList>
#include <QString>
#include <optional>

class TStore;

#include <vector>

#include "store/RowReader.h"

// The blog accounts (Q_BlogUsers) as the account panel and the publishing run use them. Each
// raises StoreError; the window shows the general error message.
namespace Accounts {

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

// The account list: the named columns of the accounts the filter finds (a group, 0 all; a text
// the name contains, empty: any), in key order; the password column holds the mask, never the
// stored text.
void List(TStore& store, qint64 group, const QString& search, const QStringList& columns,
          const TRowReader::RowHandler& handler);

// A group's active accounts, as a publishing run serves them, in key order; the password as
// stored (scrambled).
struct TActiveAccount {
    qint64 UId = 0;
    QString UserName;
    QString StoredPassword;
    int BlogType = 0;
};
std::vector<TActiveAccount> Active(TStore& store, qint64 group);
int Count(TStore& store);
// The stored (scrambled) passwords, in key order.
QStringList StoredPasswords(TStore& store);

// The account as stored, with its password unscrambled; nothing when no row has the key.
// Raises ConversionError when the stored password is malformed.
std::optional<TAccount> ReadAccount(TStore& store, qint64 account);
// Adds the account (UId 0) or updates it; returns its UId, or 0 when the account to update no
// longer exists (nothing is stored then).
qint64 SaveAccount(TStore& store, const TAccount& account);
void DeleteAccount(TStore& store, qint64 account);
// Deletes exactly these accounts; an empty list touches nothing.
void DeleteAccounts(TStore& store, const QList<qint64>& accounts);
// The accounts the filter finds: a group (0 all) and a text the name contains.
int CountListed(TStore& store, qint64 group, const QString& search);
void DeleteListed(TStore& store, qint64 group, const QString& search);

}  // namespace Accounts
