#pragma once

#include <QSqlQuery>
#include <QStringList>
#include <unordered_map>

// The statements prepared on one connection, by their text: the positional form SQLite runs and
// the parameter names in their order. For TStatement and TStore alone.
struct TPreparedStatements {
    struct TPrepared {
        QSqlQuery Query;
        QStringList Names;
    };
    // A standard map: a query is never copied, which an implicitly shared hash could do.
    std::unordered_map<QString, TPrepared> ByText;
};
