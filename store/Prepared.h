#pragma once

#include <QHash>
#include <QSqlQuery>
#include <QStringList>

// The statements prepared on one connection, by their text: the positional form SQLite runs and
// the parameter names in their order. For TStatement and TStore alone.
struct TPreparedStatements {
    struct TPrepared {
        QSqlQuery Query;
        QStringList Names;
    };
    QHash<QString, TPrepared> ByText;
};
