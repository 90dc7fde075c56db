#pragma once

#include <gtest/gtest.h>

#include <QDir>
#include <QStringList>
#include <memory>
#include <optional>

#include "store/Groups.h"
#include "store/Products.h"
#include "store/RowReader.h"
#include "store/Store.h"
#include "tests/support/TestSupport.h"

// A fresh data folder and the window thread's store on it, with the seeding the store tests
// share. Everything goes through the gateways.
template <typename Base>
class StoreFixtureOn : public Base {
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
        list(*store, args..., QStringList{column}, [&values](const TRowReader::Values& row) {
            values << TRowReader::Text(row[0]);
            return true;
        });
        return values;
    }

    TempDataFolder folder;
    std::unique_ptr<TStore> store;
};

using StoreFixture = StoreFixtureOn<::testing::Test>;

// The same on each engine in turn: the data folder's SQLite file, then a new database on the
// test PostgreSQL server.
class EngineStoreFixture
    : public StoreFixtureOn<::testing::TestWithParam<StoreConnection::TEngine>> {
  protected:
    void SetUp() override {
        if (GetParam() == StoreConnection::TEngine::Postgres) {
            engine.emplace(NewPostgresStore());
        }
        StoreFixtureOn::SetUp();
    }
    void TearDown() override {
        StoreFixtureOn::TearDown();
        engine.reset();
    }
    bool Postgres() const { return GetParam() == StoreConnection::TEngine::Postgres; }

    std::optional<UsingStore> engine;
};

inline std::string EngineName(const ::testing::TestParamInfo<StoreConnection::TEngine>& info) {
    return info.param == StoreConnection::TEngine::Postgres ? "PostgreSQL" : "SQLite";
}

#define VELTRO_ON_EVERY_ENGINE(Fixture)                                                          \
    INSTANTIATE_TEST_SUITE_P(                                                                    \
        Engines, Fixture,                                                                        \
        ::testing::Values(StoreConnection::TEngine::Sqlite, StoreConnection::TEngine::Postgres), \
        EngineName)
