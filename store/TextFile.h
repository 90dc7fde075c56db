#pragma once

#include <QString>

// The side files of the data folder: one description per product (TBDetails/<AId>.txt), one
// text per collected article (Aticles/<AId>.txt), and the remembered log-in (userinfo.tmp).
// Every line is written followed by CR LF in the narrow code page (GB18030) without a
// byte-order mark; reading honours a UTF-8 or UTF-16 byte-order mark. Safe on any thread.
namespace TextFile {

QString DetailPath(qint64 product);
QString ArticlePath(qint64 article);
QString LoginPath();

// Splits at CR, LF or CR LF and joins again with CR LF after every line.
QString NormalizeLines(const QString& text);

// Creates or replaces the file whole: the text goes to a new file that then takes the old
// one's place, so a failed write leaves the previous file as it was. Raises StoreError when it
// cannot be written (for instance when its folder is missing). The file is readable by its owner
// alone. The text is taken by value: a caller that moves it in keeps no copy.
void Write(const QString& path, QString text);

// The whole file, lines ending in CR LF; raises StoreError when it cannot be read.
QString Read(const QString& path);

// Read, or an empty text when the file does not exist.
QString ReadIfExists(const QString& path);

}  // namespace TextFile
