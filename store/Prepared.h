#pragma once

#include <QHash>
#include <QSqlQuery>
#include <QStringList>
#include <optional>
#include <unordered_map>

// The statements prepared on one connection, by their text: the positional form SQLite runs and
// the parameter names in their order. For TStatement and TStore alone.
struct TPreparedStatements {
    struct TPrepared {
        QSqlQuery Query;
        QStringList Names;
        // A query's columns, read from its first run: their names, and each column by its name
        // as the engine gives it and in lower case.
        std::optional<QStringList> Columns;
        QHash<QString, int> ColumnIndex;
    };
    // A standard map: a query is never copied, which an implicitly shared hash could do.
    std::unordered_map<QString, TPrepared> ByText;
};
