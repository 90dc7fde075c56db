#pragma once

#include <gtest/gtest.h>

#include <QDir>
#include <QVariant>
#include <initializer_list>
#include <memory>
#include <utility>

#include "store/dm.h"
#include "tests/support/TestSupport.h"

using Params = std::initializer_list<std::pair<const char*, QVariant>>;

// A fresh data folder and the window thread's data module on it.
class StoreFixture : public ::testing::Test {
  protected:
    void SetUp() override { dm = std::make_unique<TDM1>(); }
    void TearDown() override { dm.reset(); }

    void Exec(const QString& sql, Params params = {}) {
        TQuery& q = dm->qry1;
        q.Clear();
        q.Add(sql);
        for (const auto& [name, value] : params) {
            q.SetParam(name, value);
        }
        q.ExecSQL();
    }

    // Every row's values of one column.
    QVariantList Column(const QString& sql, const QString& column, Params params = {}) {
        TQuery& q = dm->query1;
        q.Clear();
        q.Add(sql);
        for (const auto& [name, value] : params) {
            q.SetParam(name, value);
        }
        q.Open();
        QVariantList values;
        for (q.First(); !q.Eof(); q.Next()) {
            values << (column.isEmpty() ? q.Field(0) : q.FieldByName(column));
        }
        q.Close();
        return values;
    }

    int Count(const QString& table, const QString& where = "1=1") {
        return Column("SELECT COUNT(*) FROM " + table + " WHERE " + where, "").value(0).toInt();
    }

    qint64 AddGroup(const QString& name) {
        Exec("INSERT INTO Q_TaokeGroup(GName)VALUES(:gname)", {{"gname", name}});
        return dm->qry1.LastInsertId();
    }

    TempDataFolder folder;
    std::unique_ptr<TDM1> dm;
};
