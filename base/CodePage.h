#pragma once

#include <QByteArray>
#include <QString>

// Text in a named narrow code page ("GBK", "GB18030"), for the HTTP side and the store alike.
// Plain functions without state, safe on any thread; Qt Core only.

// ASCII, the same in every code page used here, skips the converter, whose opening costs more
// than converting a page. Characters the code page lacks are encoded as "?".
QByteArray EncodeCodePage(const char* codePage, const QString& text);
QString DecodeCodePage(const char* codePage, const QByteArray& bytes);
