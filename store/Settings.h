#pragma once

#include <QString>
#include <optional>

class TStore;

// The settings rows (Q_SysParams): the two word libraries. Each function raises StoreError.
namespace Settings {

inline constexpr char kSimilarWords[] = "XJCK";
inline constexpr char kTextLinks[] = "WZLK";

// A setting's value; empty when the row is missing.
QString Read(TStore& store, const QString& key);
// The same, but nothing when the row is missing.
std::optional<QString> Find(TStore& store, const QString& key);
// Changes an existing row only.
void Save(TStore& store, const QString& key, const QString& value);

}  // namespace Settings
