#pragma once

#include <QString>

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

// Adds the account (UId 0) or updates it; returns its UId.
qint64 SaveAccount(TDM1& dm, const TAccount& account);
void DeleteAccount(TDM1& dm, qint64 account);
// The accounts the list shows for the filter: a group (0 all) and a text the name contains.
int CountListed(TDM1& dm, qint64 group, const QString& search);
void DeleteListed(TDM1& dm, qint64 group, const QString& search);

}  // namespace Accounts
