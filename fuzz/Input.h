#pragma once

#include <QByteArray>
#include <QList>
#include <cstddef>
#include <cstdint>

// A fuzzer's input as the harnesses read it: the whole as one page, or its parts between zero
// bytes (missing parts are empty), so that seeds stay readable text.
namespace FuzzInput {

inline QByteArray Whole(const uint8_t* data, size_t size) {
    return QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
}

inline QList<QByteArray> Parts(const uint8_t* data, size_t size, int count) {
    QList<QByteArray> parts = Whole(data, size).split('\0');
    while (parts.size() < count) {
        parts << QByteArray();
    }
    return parts;
}

}  // namespace FuzzInput
