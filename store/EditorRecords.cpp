#include "store/EditorRecords.h"

#include "store/Statements.h"
#include "store/StoreError.h"
#include "store/TextFile.h"
#include "store/dm.h"

namespace EditorRecords {

namespace {

// Runs an UPDATE prepared by fill; false when no row had the key.
template <typename Fill>
bool Update(TDM1& dm, const QString& sql, Fill fill) {
    TQuery& q = dm.query1;
    q.Clear();
    q.Add(sql);
    fill(q);
    q.ExecSQL();
    return q.RowsAffected() > 0;
}

// The row is stored; the file completes the record.
TSaveResult WriteBody(const QString& path, const QString& body) {
    try {
        TextFile::Write(path, body);
    } catch (const StoreError&) {
        return TSaveResult::BodyNotWritten;
    }
    return TSaveResult::Saved;
}

}  // namespace

TProduct ReadProduct(TDM1& dm, qint64 product, const QString& title) {
    TProduct values{title, {}, {}, {}, {}};
    TQuery& q = dm.query1;
    q.Clear();
    q.Add(Sql::OpenProduct(product));
    q.Open();
    const bool found = q.RecordCount() > 0;
    if (found) {
        values.TaokeLink = q.FieldByName("ATaokeLink").toString();
        values.ImageLink = q.FieldByName("AImageLink").toString();
        values.HtmlContent = q.FieldByName("AHtmlContent").toString();
    }
    q.Close();
    if (found) {
        values.Description = TextFile::ReadIfExists(TextFile::DetailPath(product));
    }
    return values;
}

TSaveResult SaveProduct(TDM1& dm, qint64 product, const TProduct& values) {
    const bool stored = Update(dm, Sql::SaveProduct(product), [&](TQuery& q) {
        q.SetParam("ATitle", values.Title);
        q.SetParam("AHtmlContent", values.HtmlContent);
        q.SetParam("AImageLink", values.ImageLink);
        q.SetParam("ATaokeLink", values.TaokeLink);
    });
    if (!stored) {
        return TSaveResult::RecordMissing;
    }
    return WriteBody(TextFile::DetailPath(product), values.Description);
}

TSaveResult SaveRule(TDM1& dm, qint64 rule, const TRule& values) {
    if (values.Name.isEmpty()) {
        return TSaveResult::NoRuleName;
    }
    if (values.Code.isEmpty()) {
        return TSaveResult::NoRuleCode;
    }
    const bool stored =
        Update(dm, rule <= 0 ? Sql::AddRule() : Sql::SaveRule(rule), [&](TQuery& q) {
            q.SetParam("Rname", values.Name);
            q.SetParam("RCode", values.Code);
        });
    return stored ? TSaveResult::Saved : TSaveResult::RecordMissing;
}

TSaveResult SaveCode(TDM1& dm, qint64 code, const TCode& values) {
    const bool stored = Update(dm, Sql::SaveCode(code), [&](TQuery& q) {
        q.SetParam("TTitle", values.Title);
        q.SetParam("TCode", values.Html);
    });
    return stored ? TSaveResult::Saved : TSaveResult::RecordMissing;
}

QString ReadArticleBody(qint64 article) {
    return TextFile::ReadIfExists(TextFile::ArticlePath(article));
}

TSaveResult SaveArticle(TDM1& dm, qint64 article, const TArticle& values) {
    const bool stored = Update(dm, Sql::SaveArticle(article), [&](TQuery& q) {
        q.SetParam("ATitle", values.Title);
        q.SetParam("IsPost", values.Posted);
        q.SetParam("IsChuli", values.Processed);
        q.SetParam("IsSuccess", values.Succeeded);
    });
    if (!stored) {
        return TSaveResult::RecordMissing;
    }
    return WriteBody(TextFile::ArticlePath(article), values.Body);
}

}  // namespace EditorRecords
