#pragma once

#include <gtest/gtest.h>

#include <QDir>
#include <QStringList>
#include <memory>

#include "store/Groups.h"
#include "store/Products.h"
#include "store/RowReader.h"
#include "store/Store.h"
#include "tests/support/TestSupport.h"

// A fresh data folder and the window thread's store on it, with the seeding the store tests
// share. Everything goes through the gateways.
class StoreFixture : public ::testing::Test {
  protected:
    void SetUp() override { store = std::make_unique<TStore>(); }
    void TearDown() override { store.reset(); }

    qint64 AddGroup(const QString& name) { return Groups::Add(*store, name).value_or(0); }

    qint64 AddProduct(qint64 group, const QString& code, bool shop = false,
                      const QString& title = "t") {
        Products::TListedValues values;
        values.ATitle = title;
        values.ADetailLink = "http://item/" + code;
        values.AImageLink = "http://img/" + code;
        values.ATaokeCode = code;
        values.APrice = "9.90";
        values.AYongjin = "1.00";
        values.ATuiCount = "12";
        return Products::Add(*store, group, shop, values);
    }

    // One column of the rows a gateway's list reads, as the list shows them (stored text).
    template <typename List, typename... Args>
    QStringList Column(List list, const QString& column, Args... args) {
        QStringList values;
        list(*store, args..., QStringList{column}, [&values](std::vector<QString>& row) {
            values << row[0];
            return true;
        });
        return values;
    }

    TempDataFolder folder;
    std::unique_ptr<TStore> store;
};
