#include "store/Statement.h"

#include <QScopeGuard>

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include "store/Connection.h"
#include "store/Prepared.h"
#include "store/Store.h"
#include "store/StoreError.h"

namespace {

// Rewrites ":name" markers outside quoted text into positional "?" markers and lists the names
// in order, so a name may be bound whatever its case and used more than once.
QString ToPositional(const QString& text, QStringList& names) {
    QString out;
    out.reserve(text.size());
    QChar quote;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (!quote.isNull()) {
            out += c;
            if (c == quote) {
                quote = QChar();
            }
            continue;
        }
        if (c == '\'' || c == '"') {
            quote = c;
            out += c;
            continue;
        }
        if (c == ':' && i + 1 < text.size() && (text[i + 1].isLetter() || text[i + 1] == '_')) {
            qsizetype j = i + 1;
            while (j < text.size() && (text[j].isLetterOrNumber() || text[j] == '_')) {
                ++j;
            }
            names << text.mid(i + 1, j - i - 1).toLower();
            out += '?';
            i = j - 1;
            continue;
        }
        out += c;
    }
    return out;
}

}  // namespace

TStatement::TStatement(const TStore& store, QString text)
    : m_store(store), m_text(std::move(text)) {}

TStatement& TStatement::Bind(const QString& name, const QVariant& value) {
    QString key = name.startsWith(':') ? name.mid(1) : name;
    if (value.typeId() == QMetaType::Bool) {
        m_params.insert(key.toLower(), value.toBool() ? -1 : 0);
    } else {
        m_params.insert(key.toLower(), value);
    }
    return *this;
}

TStatement& TStatement::Open() {
    Run(m_text, true);
    return *this;
}

TStatement& TStatement::Exec() {
    Run(m_text, false);
    return *this;
}

qint64 TStatement::Insert(const QString& key) {
    if (m_store.Postgres()) {
        // The driver's last-insert id needs row ids, which PostgreSQL tables do not have.
        Run(m_text + " RETURNING " + key, true);
        return m_rows.empty() ? -1 : m_rows.front().front().toLongLong();
    }
    Run(m_text, false);
    return m_lastInsertId;
}

QVariant TStatement::FieldByName(const QString& name) const {
    // Callers mostly spell a column as the schema does: no lower-case copy for those.
    auto it = m_fieldIndex.constFind(name);
    if (it == m_fieldIndex.constEnd()) {
        it = m_fieldIndex.constFind(name.toLower());
    }
    if (it == m_fieldIndex.constEnd()) {
        throw StoreError("no column " + name);
    }
    return Field(*it);
}

QVariant TStatement::Field(int index) const {
    if (Eof() || index < 0 || index >= static_cast<int>(m_rows[m_row].size())) {
        throw StoreError(QString("no value at column %1").arg(index));
    }
    return m_rows[m_row][index];
}

void TStatement::Run(const QString& text, bool select) {
    m_rows.clear();
    m_fieldNames.clear();
    m_fieldIndex.clear();
    m_row = 0;
    // A server that went away is reconnected to once, by the next statement, never by repeating
    // the one that failed: that one may have been carried out before the answer was lost.
    // Outside a transaction the connection is free again once the rows are read.
    m_store.EnterUse();
    const auto release = qScopeGuard([this] { m_store.LeaveUse(); });
    m_store.Database();
    auto& prepared = m_store.Prepared().ByText;
    auto found = prepared.find(text);
    if (found == prepared.end()) {
        TPreparedStatements::TPrepared statement{QSqlQuery(m_store.Database()), {}};
        const QString positional = ToPositional(text, statement.Names);
        statement.Query.setForwardOnly(true);
        if (!statement.Query.prepare(positional)) {
            throw StoreError(statement.Query.lastError().text() + " in: " + m_text);
        }
        found = prepared.emplace(text, std::move(statement)).first;
    }
    QSqlQuery& query = found->second.Query;
    const QStringList& names = found->second.Names;
    for (int i = 0; i < names.size(); ++i) {
        const auto it = m_params.constFind(names[i]);
        if (it == m_params.constEnd()) {
            throw StoreError("unbound parameter :" + names[i] + " in: " + m_text);
        }
        query.bindValue(i, it->isNull() && it->typeId() == QMetaType::UnknownType
                               ? QVariant(QMetaType::fromType<QString>())
                               : *it);
    }
    if (!query.exec()) {
        throw StoreError(query.lastError().text() + " in: " + m_text);
    }
    if (select) {
        // The prepared statements go with the schema they were prepared on: their columns stay.
        auto& cached = found->second;
        if (!cached.Columns) {
            const QSqlRecord record = query.record();
            cached.Columns.emplace();
            for (int c = 0; c < record.count(); ++c) {
                *cached.Columns << record.fieldName(c);
                cached.ColumnIndex.insert(record.fieldName(c).toLower(), c);
            }
            // A name as spelt finds what its lower case finds (the last of equal names).
            for (int c = 0; c < record.count(); ++c) {
                const QString& name = cached.Columns->at(c);
                if (cached.ColumnIndex.value(name.toLower()) == c) {
                    cached.ColumnIndex.insert(name, c);
                }
            }
        }
        m_fieldNames = *cached.Columns;
        m_fieldIndex = cached.ColumnIndex;
        const int columns = static_cast<int>(m_fieldNames.size());
        while (query.next()) {
            std::vector<QVariant> row;
            row.reserve(columns);
            for (int c = 0; c < columns; ++c) {
                row.push_back(query.value(c));
            }
            m_rows.push_back(std::move(row));
        }
        if (query.lastError().isValid()) {
            m_rows.clear();
            throw StoreError(query.lastError().text() + " in: " + m_text);
        }
    } else {
        m_rowsAffected = query.numRowsAffected();
        // The PostgreSQL driver asks the server for lastval(), which fails, and with it the
        // transaction, after a statement that used no sequence: keys come by RETURNING there.
        if (!m_store.Postgres()) {
            const QVariant key = query.lastInsertId();
            m_lastInsertId = key.isValid() ? key.toLongLong() : -1;
        }
    }
    query.finish();
}

namespace {

// The lock every serialized transaction on a PostgreSQL store takes, whichever machine runs it.
constexpr char kWriterLock[] = "SELECT pg_advisory_xact_lock(20240612)";

}  // namespace

TTransaction::TTransaction(const TStore& store, TMode mode)
    : m_store(store), m_postgres(store.Postgres()) {
    if (m_postgres) {
        QSqlDatabase db;
        try {
            db = m_store.Database();
        } catch (...) {
            m_store.Release();
            throw;
        }
        if (!db.transaction()) {
            const QString error = db.lastError().text();
            db = QSqlDatabase();
            m_store.Release();
            throw StoreError(error + " in: BEGIN");
        }
        m_store.EnterTransaction();
        if (mode == TMode::Serialized) {
            try {
                TStatement(m_store, kWriterLock).Open();
            } catch (...) {
                db.rollback();
                db = QSqlDatabase();
                m_store.LeaveTransaction();
                m_store.Release();
                throw;
            }
        }
        return;
    }
    TStatement(m_store, mode == TMode::Deferred ? "BEGIN" : "BEGIN IMMEDIATE").Exec();
}

TTransaction::~TTransaction() {
    if (!m_open) {
        return;
    }
    if (m_postgres) {
        m_store.LeaveTransaction();
        if (QSqlDatabase::contains(m_store.ConnectionName())) {
            QSqlDatabase::database(m_store.ConnectionName(), false).rollback();
        }
        m_store.Release();
        return;
    }
    try {
        TStatement(m_store, "ROLLBACK").Exec();
    } catch (...) {
    }
}

void TTransaction::Commit() {
    if (m_postgres) {
        // Raises, still inside the transaction, when the connection went away with its work.
        QSqlDatabase db = m_store.Database();
        m_store.LeaveTransaction();
        m_open = false;
        const bool committed = db.commit();
        const QString error = committed ? QString() : db.lastError().text();
        if (!committed) {
            db.rollback();
        }
        db = QSqlDatabase();
        m_store.Release();
        if (!committed) {
            throw StoreError(error + " in: COMMIT");
        }
        return;
    }
    TStatement(m_store, "COMMIT").Exec();
    m_open = false;
}
