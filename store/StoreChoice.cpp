/*
 * Keeps the data folder's store choice as one key of store.ini, read and written in INI format.
 * Save removes the key for a SQLite address, so Saved then finds no text and returns a
 * default-constructed address; any other engine is written as its address text and parsed back on
 * reading.
 */
#include "store/StoreChoice.h"

#include <QSettings>

#include "store/AppFolder.h"
#include "store/StoreError.h"

namespace StoreChoice {

namespace {

constexpr char kKey[] = "store/address";

QString File() {
    return AppFolder::File("store.ini");
}

}  // namespace

StoreConnection::TAddress Saved() {
    const QSettings settings(File(), QSettings::IniFormat);
    const QString text = settings.value(kKey).toString().trimmed();
    if (text.isEmpty()) {
        return {};
    }
    return StoreConnection::ParseAddress(text);
}

void Save(const StoreConnection::TAddress& address) {
    QSettings settings(File(), QSettings::IniFormat);
    if (address.Engine == StoreConnection::TEngine::Sqlite) {
        settings.remove(kKey);
    } else {
        settings.setValue(kKey, address.Text());
    }
    settings.sync();
    if (settings.status() != QSettings::NoError) {
        throw StoreError("无法保存数据库设置：" + File());
    }
}

}  // namespace StoreChoice
