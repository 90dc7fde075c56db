#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <vector>

class TStore;

// One statement of a gateway function, on the caller's store: bind the named parameters
// (":Name", by name ignoring case), then Open a SELECT or Exec anything else. Open reads every
// row at once, so RecordCount is known before the first row is read and no read stays open on
// the connection between statements. Failures raise StoreError. Lives inside one call on the
// thread that owns the store's connection.
class TStatement {
  public:
    TStatement(const TStore& store, QString text);
    TStatement(const TStatement&) = delete;
    TStatement& operator=(const TStatement&) = delete;

    const QString& Text() const { return m_text; }

    // Booleans are stored as the Yes/No integers -1 and 0.
    TStatement& Bind(const QString& name, const QVariant& value);

    TStatement& Open();
    TStatement& Exec();
    // Runs an INSERT and returns the key the store gave the new row in its column key.
    qint64 Insert(const QString& key);

    int RecordCount() const { return static_cast<int>(m_rows.size()); }
    bool Eof() const { return m_row >= m_rows.size(); }
    void First() { m_row = 0; }
    void Next() { ++m_row; }
    QVariant FieldByName(const QString& name) const;
    QVariant Field(int index) const;
    QStringList FieldNames() const { return m_fieldNames; }
    int RowsAffected() const { return m_rowsAffected; }

  private:
    void Run(const QString& text, bool select);

    const TStore& m_store;
    QString m_text;
    QHash<QString, QVariant> m_params;  // lower-case name -> value
    std::vector<std::vector<QVariant>> m_rows;
    QStringList m_fieldNames;
    QHash<QString, int> m_fieldIndex;  // lower-case name -> column
    size_t m_row = 0;
    int m_rowsAffected = 0;
    qint64 m_lastInsertId = -1;
};

// Statements between construction and Commit go in together; without Commit they are rolled
// back. On the caller's store, within one call.
class TTransaction {
  public:
    enum class TMode {
        Deferred,
        // SQLite's write lock is taken at once, so a busy store is waited for at the start rather
        // than failing part-way. PostgreSQL needs no such lock: its writers wait row by row.
        Immediate,
        // The store's one writer while it lasts, on every engine: a lock that every such
        // transaction of every machine takes (SQLite's write lock is one already), for a
        // read-then-write that no other writer may come between.
        Serialized,
    };
    explicit TTransaction(const TStore& store, TMode mode = TMode::Deferred);
    ~TTransaction();
    TTransaction(const TTransaction&) = delete;
    TTransaction& operator=(const TTransaction&) = delete;
    void Commit();

  private:
    const TStore& m_store;
    bool m_postgres;
    bool m_open = true;
};
