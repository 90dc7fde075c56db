#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <stdexcept>

#include "base/CodePage.h"

// Reversible scrambling of stored credentials, and the two text helpers the task reports rely on.
// Plain functions without state, safe on any thread.

// Unscramble met a text too short or holding a character that is not a hexadecimal digit.
class ConversionError : public std::runtime_error {
  public:
    explicit ConversionError(const std::string& what) : std::runtime_error(what) {}
};

// The key of the remembered affiliate log-in (userinfo.tmp).
inline constexpr char kCredentialKey[] = "plovtrqsnemcaz";
// The key of the blog account passwords (Q_BlogUsers.BlogPassWord).
inline constexpr char kBlogPasswordKey[] = "fentogwib";

// Uppercase hexadecimal pairs: a random seed, then one pair per byte; at most 255 characters.
QString Scramble(const QByteArray& bytes, const QByteArray& key);
// The bytes that were scrambled; raises ConversionError on a malformed text.
QByteArray Unscramble(const QString& scrambled, const QByteArray& key);

// Splits at every occurrence of the delimiter, keeping empty pieces: "" gives one empty item.
QStringList SplitText(const QString& text, const QString& delimiter);

// Drops every HTML tag: "<" opens a tag, ">" closes one, both are dropped; nothing is decoded.
QString StripTags(const QString& text);

// The code page of the side files and of scrambled texts: GB18030, which equals GBK for every
// GBK character and holds every other character too.
QByteArray ToNarrow(const QString& text);
QString FromNarrow(const QByteArray& bytes);
