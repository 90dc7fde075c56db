/*
 * Keeps product descriptions and article texts either in side files or, when the store is
 * PostgreSQL, in a table keyed by kind and id. Each public function checks store.Postgres() and
 * takes one path or the other; Stored is the single-row lookup that the table paths of Find and
 * Read share.
 */
#include "store/Texts.h"

#include <optional>

#include "store/Connection.h"
#include "store/Sql.h"
#include "store/Statement.h"
#include "store/Store.h"
#include "store/StoreError.h"
#include "store/TextFile.h"

namespace Texts {

namespace {

QString Path(TKind kind, qint64 id) {
    return kind == TKind::Detail ? TextFile::DetailPath(id) : TextFile::ArticlePath(id);
}

QString KindName(TKind kind) {
    return kind == TKind::Detail ? QStringLiteral("TBDetails") : QStringLiteral("Aticles");
}

// nullopt only when no row exists, so Read can tell a missing text from an empty one.
std::optional<QString> Stored(TStore& store, TKind kind, qint64 id) {
    TStatement q(store, Sql::kText);
    q.Bind("Kind", KindName(kind)).Bind("Id", id).Open();
    if (q.Eof()) {
        return std::nullopt;
    }
    return q.Field(0).toString();
}

}  // namespace

bool InStore() {
    return StoreConnection::Shared();
}

void Save(TStore& store, TKind kind, qint64 id, QString text) {
    // Both paths end with CR LF lines: TextFile::Write mends the encoded bytes, the table path
    // uses NormalizeLines.
    if (!store.Postgres()) {
        TextFile::Write(Path(kind, id), std::move(text));
        return;
    }
    TStatement(store, Sql::kSaveText)
        .Bind("Kind", KindName(kind))
        .Bind("Id", id)
        .Bind("Content", TextFile::NormalizeLines(text))
        .Exec();
}

QString Find(TStore& store, TKind kind, qint64 id) {
    if (!store.Postgres()) {
        return TextFile::ReadIfExists(Path(kind, id));
    }
    return Stored(store, kind, id).value_or(QString());
}

QHash<qint64, QString> FindAll(TStore& store, TKind kind, const QList<qint64>& ids) {
    QHash<qint64, QString> texts;
    if (!store.Postgres()) {
        for (const qint64 id : ids) {
            texts.insert(id, Find(store, kind, id));
        }
        return texts;
    }
    QStringList keys;
    for (const qint64 id : ids) {
        // Every asked id gets an empty entry first, so ids without a row still appear; repeated
        // ids collapse to one key.
        texts.insert(id, QString());
        keys << QString::number(id);
    }
    if (ids.isEmpty()) {
        return texts;
    }
    TStatement q(store, Sql::kTexts);
    // The ids travel as one array literal such as {3,7,12}, so one statement fetches them all.
    q.Bind("Kind", KindName(kind)).Bind("Ids", "{" + keys.join(',') + "}").Open();
    for (; !q.Eof(); q.Next()) {
        texts[q.Field(0).toLongLong()] = q.Field(1).toString();
    }
    return texts;
}

QString Read(TStore& store, TKind kind, qint64 id) {
    if (!store.Postgres()) {
        return TextFile::Read(Path(kind, id));
    }
    std::optional<QString> text = Stored(store, kind, id);
    if (!text) {
        throw StoreError(QString("%1 %2 的文本不在数据库中").arg(KindName(kind)).arg(id));
    }
    return std::move(*text);
}

}  // namespace Texts
