/*
 * Keeps the posting marks, the per-pair claims and the attempt history in step across runs and
 * machines. A post runs Claim, then maybe Renew, then one of Confirm, Release, LeaveUnknown or
 * Withdraw, each given the TAttempt that Claim returned. Claims left over are listed by Unknown
 * and decided by ConfirmUnknown or ReleaseUnknown. On PostgreSQL, Claim and Confirm each run one
 * combined statement. On SQLite, writes take a process-wide mutex first, and a claim that no
 * longer matches its attempt raises StoreError or returns false instead of being written.
 */
#include "store/PostingMarks.h"

#include <QDateTime>
#include <QStringList>
#include <QSysInfo>
#include <mutex>

#include "store/Sql.h"
#include "store/Statement.h"
#include "store/Store.h"
#include "store/StoreError.h"

namespace PostingMarks {

namespace {

// The claims of all posting tasks of the process go in one at a time on SQLite: its wait for a
// busy write lock sleeps in growing steps, which thirty tasks posting in step would all pay. A
// PostgreSQL store lets its writers wait row by row, so there they go in side by side.
class TWriteGate {
  public:
    // On PostgreSQL the lock stays empty and owns nothing; on SQLite it holds the mutex until the
    // gate is destroyed.
    explicit TWriteGate(const TStore& store) {
        if (!store.Postgres()) {
            m_lock = std::unique_lock<std::mutex>(Gate());
        }
    }

  private:
    static std::mutex& Gate() {
        // One mutex for the whole process, built on first use; a function-local static is
        // initialized once even when threads reach it together.
        static std::mutex gate;
        return gate;
    }
    std::unique_lock<std::mutex> m_lock;
};

// A post is never under way for longer than this (its request is bounded by five read
// time-outs): a claim still "posting" after it was left by a program that ended.
constexpr int kLongestPostSeconds = 600;

QString Now() {
    // Zero-padded local time, so two such strings compare as text in the order of their times.
    return QDateTime::currentDateTime().toString("yyyy-MM-dd HH:mm:ss");
}

// The cut-off for stale claims: at 12:30:00 it gives 12:20:00 the same day, ten minutes back.
QString Before() {
    return QDateTime::currentDateTime()
        .addSecs(-kLongestPostSeconds)
        .toString("yyyy-MM-dd HH:mm:ss");
}

constexpr char kClaimChanged[] = "发布记录已被改变（可能已在“结果未知”中处理）";

// Raises StoreError when the attempt no longer holds its claim (the user decided meanwhile).
void Changed(const TStatement& statement) {
    // Exactly one row must change: zero means the row no longer matches the attempt's article,
    // account and history key.
    if (statement.RowsAffected() != 1) {
        throw StoreError(kClaimChanged);
    }
}

void SetState(TStore& store, const TAttempt& attempt, const char* state) {
    TStatement q(store, Sql::kSetClaimState);
    q.Bind("State", QString(state))
        .Bind("QAId", attempt.Article)
        .Bind("UId", attempt.Account)
        .Bind("HId", attempt.HId)
        .Exec();
    Changed(q);
}

void DropClaim(TStore& store, const TAttempt& attempt) {
    TStatement q(store, Sql::kDropClaim);
    q.Bind("QAId", attempt.Article).Bind("UId", attempt.Account).Bind("HId", attempt.HId).Exec();
    Changed(q);
}

// Closes the history entry with its outcome, reason and end time; no row count is checked, since
// each caller's claim check in the same transaction comes first.
void EndAttempt(TStore& store, qint64 hid, const char* outcome, const QString& reason) {
    TStatement(store, Sql::kEndAttempt)
        .Bind("Outcome", QString(outcome))
        .Bind("Reason", reason)
        .Bind("Now", Now())
        .Bind("HId", hid)
        .Exec();
}

// A claim's ends, inside the caller's transaction: the post went in, or the pair is free again.
void Confirmed(TStore& store, const TAttempt& attempt, const QString& reason) {
    // The claim's state changes first: if the user decided meanwhile it raises here, before the
    // mark or the history entry is written, and the transaction is never committed.
    SetState(store, attempt, "posted");
    TStatement(store, Sql::kMarkPosted)
        .Bind("QAId", attempt.Article)
        .Bind("UId", attempt.Account)
        .Exec();
    EndAttempt(store, attempt.HId, kPosted, reason);
}

void Released(TStore& store, const TAttempt& attempt, const char* outcome, const QString& reason) {
    // Dropping the claim frees the pair for a later Claim; like Confirmed, it raises before the
    // history entry is touched when the claim changed.
    DropClaim(store, attempt);
    EndAttempt(store, attempt.HId, outcome, reason);
}

std::optional<TAttempt> OpenClaim(TStore& store, qint64 claim) {
    TStatement q(store, Sql::kClaimById);
    // Bound with the same ten-minute cut-off as Unknown's default list, so a post under way cannot
    // be decided here.
    q.Bind("CId", claim).Bind("Before", Before()).Open();
    if (q.RecordCount() == 0) {
        return std::nullopt;
    }
    return TAttempt{q.FieldByName("QAId").toLongLong(), q.FieldByName("UId").toLongLong(),
                    q.FieldByName("HId").toLongLong()};
}

}  // namespace

void Mark(TStore& store, qint64 article, qint64 account) {
    TStatement(store, Sql::kMarkPosted).Bind("QAId", article).Bind("UId", account).Exec();
}

void Unmark(TStore& store, qint64 article, qint64 account) {
    // One transaction, so the mark and the pair's claim go together and the pair can be claimed
    // again.
    TTransaction transaction(store, TTransaction::TMode::Immediate);
    TStatement(store, Sql::kUnmark).Bind("QAId", article).Bind("UId", account).Exec();
    TStatement(store, Sql::kDropPairClaim).Bind("QAId", article).Bind("UId", account).Exec();
    transaction.Commit();
}

QList<qint64> Of(TStore& store, qint64 account) {
    QList<qint64> articles;
    TStatement q(store, Sql::kMarksOf);
    for (q.Bind("UId", account).Open(); !q.Eof(); q.Next()) {
        articles << q.Field(0).toLongLong();
    }
    return articles;
}

int Count(TStore& store) {
    return TStatement(store, Sql::kCountMarks).Open().Field(0).toInt();
}

int PostCount(TStore& store, qint64 article) {
    return TStatement(store, Sql::kPostCount).Bind("QAId", article).Open().Field(0).toInt();
}

QString OutcomeName(const QString& outcome) {
    if (outcome == kPosted) {
        return "已发布";
    }
    if (outcome == kFailed) {
        return "失败";
    }
    // Every other outcome, empty included, shows as unknown.
    return "结果未知";
}

QString ClaimStateName(const QString& state) {
    // Every state but "posting" shows as unknown.
    return state == "posting" ? "发布中断" : "结果未知";
}

QString MachineName() {
    // The environment variable, when set and not empty, overrides the host name, so runs on one
    // host can carry different names.
    const QString name = qEnvironmentVariable("VELTRO_MACHINE");
    return name.isEmpty() ? QSysInfo::machineHostName() : name;
}

QSet<qint64> TakenAmong(TStore& store, const QList<qint64>& articles, qint64 account) {
    QSet<qint64> taken;
    if (articles.isEmpty()) {
        return taken;
    }
    QStringList keys;
    keys.reserve(articles.size());
    for (const qint64 article : articles) {
        keys << QString::number(article);
    }
    const bool postgres = store.Postgres();
    TStatement q(store, postgres ? Sql::kPairsTakenPostgres : Sql::kPairsTaken);
    q.Bind("UId", account)
        .Bind("QAIds", (postgres ? "{" : "[") + keys.join(',') + (postgres ? "}" : "]"));
    for (q.Open(); !q.Eof(); q.Next()) {
        taken.insert(q.Field(0).toLongLong());
    }
    return taken;
}

std::optional<TAttempt> Claim(TStore& store, qint64 article, qint64 account, int blogType,
                              const QString& title) {
    // What the attempt's history entry starts with.
    const auto attemptOf = [&](TStatement& statement) -> TStatement& {
        // Bound on both paths: to the single statement on PostgreSQL, to the history insert on
        // SQLite.
        return statement.Bind("QAId", article)
            .Bind("UId", account)
            .Bind("BlogType", blogType)
            .Bind("Title", title)
            .Bind("Machine", MachineName())
            .Bind("Now", Now());
    };
    if (store.Postgres()) {
        TStatement claim(store, Sql::kClaimInOne);
        // One statement claims the pair and opens the history entry; its row carries the new
        // history key, and no row means the claim was refused.
        attemptOf(claim).Open();
        if (claim.Eof()) {
            return std::nullopt;  // posted, or claimed by another run
        }
        return TAttempt{article, account, claim.Field(0).toLongLong()};
    }
    // Declared before the transaction, so the transaction ends, committed or rolled back, before
    // the mutex is let go.
    const TWriteGate gate(store);
    TTransaction transaction(store, TTransaction::TMode::Immediate);
    TStatement claim(store, Sql::kClaim);
    claim.Bind("QAId", article).Bind("UId", account).Bind("Machine", MachineName()).Exec();
    if (claim.RowsAffected() != 1) {
        return std::nullopt;  // posted, or claimed by another run: the transaction rolls back
    }
    TStatement start(store, Sql::kStartAttempt);
    // The history entry is inserted only after the claim succeeded, so a refused claim leaves no
    // entry; its key is then written into the claim.
    const TAttempt attempt{article, account, attemptOf(start).Insert("HId")};
    TStatement(store, Sql::kClaimAttempt)
        .Bind("HId", attempt.HId)
        .Bind("QAId", article)
        .Bind("UId", account)
        .Exec();
    transaction.Commit();
    return attempt;
}

void Confirm(TStore& store, const TAttempt& attempt) {
    if (store.Postgres()) {
        TStatement confirm(store, Sql::kConfirmInOne);
        confirm.Bind("QAId", attempt.Article)
            .Bind("UId", attempt.Account)
            .Bind("HId", attempt.HId)
            .Bind("Outcome", QString(kPosted))
            .Bind("Reason", QString())
            .Bind("Now", Now())
            .Open();
        // The combined statement returns how many claims it confirmed; anything but 1 means the
        // claim was no longer the attempt's.
        if (confirm.Field(0).toLongLong() != 1) {
            throw StoreError(kClaimChanged);
        }
        return;
    }
    const TWriteGate gate(store);
    TTransaction transaction(store, TTransaction::TMode::Immediate);
    Confirmed(store, attempt, QString());
    transaction.Commit();
}

void Release(TStore& store, const TAttempt& attempt, const QString& reason) {
    const TWriteGate gate(store);
    TTransaction transaction(store, TTransaction::TMode::Immediate);
    Released(store, attempt, kFailed, reason);
    transaction.Commit();
}

bool Withdraw(TStore& store, const TAttempt& attempt) {
    const TWriteGate gate(store);
    TTransaction transaction(store, TTransaction::TMode::Immediate);
    TStatement claim(store, Sql::kWithdrawClaim);
    claim.Bind("QAId", attempt.Article)
        .Bind("UId", attempt.Account)
        .Bind("HId", attempt.HId)
        .Exec();
    // Returning before Commit leaves the transaction uncommitted, so nothing changes.
    if (claim.RowsAffected() != 1) {
        return false;
    }
    // The history entry goes too, so the attempt leaves no trace.
    TStatement(store, Sql::kDropAttempt).Bind("HId", attempt.HId).Exec();
    transaction.Commit();
    return true;
}

bool Renew(TStore& store, const TAttempt& attempt) {
    const TWriteGate gate(store);
    TStatement q(store, Sql::kRenewClaim);
    q.Bind("Now", Now())
        .Bind("QAId", attempt.Article)
        .Bind("UId", attempt.Account)
        .Bind("HId", attempt.HId)
        .Exec();
    return q.RowsAffected() == 1;
}

void LeaveUnknown(TStore& store, const TAttempt& attempt, const QString& reason) {
    const TWriteGate gate(store);
    TTransaction transaction(store, TTransaction::TMode::Immediate);
    // The claim stays, now "unknown", so the pair is not claimed again until the user decides.
    SetState(store, attempt, "unknown");
    EndAttempt(store, attempt.HId, kUnknown, reason);
    transaction.Commit();
}

void CheckWritable(TStore& store) {
    // Trial writes on the claims and history tables; a store that refuses them raises StoreError
    // from here.
    TTransaction transaction(store, TTransaction::TMode::Immediate);
    TStatement(store, Sql::kTryClaims).Exec();
    TStatement(store, Sql::kTryHistory).Exec();
    if (store.Postgres()) {
        TStatement(store, Sql::kTryAttemptKey).Open();
    }
    // Undone with the transaction (but for the attempt key taken, a gap in the keys).
}

std::vector<TOpenClaim> Unknown(TStore& store, bool underWay) {
    std::vector<TOpenClaim> claims;
    TStatement q(store, Sql::kOpenClaims);
    // A cut-off after every date lists the claims of posts under way too.
    const QString before = underWay ? QString("9999-12-31 23:59:59") : Before();
    for (q.Bind("Before", before).Open(); !q.Eof(); q.Next()) {
        claims.push_back(
            {q.FieldByName("CId").toLongLong(), q.FieldByName("QAId").toLongLong(),
             q.FieldByName("UId").toLongLong(), q.FieldByName("State").toString(),
             q.FieldByName("Machine").toString(), q.FieldByName("ClaimedAt").toString(),
             q.FieldByName("BlogUserName").toString(), q.FieldByName("ATitle").toString()});
    }
    return claims;
}

bool ConfirmUnknown(TStore& store, qint64 claim) {
    // Read and decided in one transaction: a run cannot end the claim in between.
    TTransaction transaction(store, TTransaction::TMode::Immediate);
    const std::optional<TAttempt> attempt = OpenClaim(store, claim);
    if (!attempt) {
        return false;
    }
    // The same steps as Confirm's SQLite path, with a reason that records the user's decision.
    Confirmed(store, *attempt, "用户确认已发布");
    transaction.Commit();
    return true;
}

bool ReleaseUnknown(TStore& store, qint64 claim) {
    TTransaction transaction(store, TTransaction::TMode::Immediate);
    const std::optional<TAttempt> attempt = OpenClaim(store, claim);
    if (!attempt) {
        return false;
    }
    // The outcome is recorded as unknown and the claim dropped, so the pair can be claimed again.
    Released(store, *attempt, kUnknown, "用户决定重新发布");
    transaction.Commit();
    return true;
}

std::vector<THistoryRow> History(TStore& store, qint64 account, const QString& since) {
    std::vector<THistoryRow> rows;
    // Account 0 picks the all-accounts statement, which takes no account key.
    TStatement q(store, account == 0 ? Sql::kHistory : Sql::kAccountHistory);
    if (account != 0) {
        q.Bind("UId", account);
    }
    q.Bind("Since", since.isEmpty() ? QString("") : since);
    for (q.Open(); !q.Eof(); q.Next()) {
        THistoryRow row;
        row.HId = q.FieldByName("HId").toLongLong();
        row.QAId = q.FieldByName("QAId").toLongLong();
        row.UId = q.FieldByName("UId").toLongLong();
        row.UserName = q.FieldByName("BlogUserName").toString();
        row.Group = q.FieldByName("GId").toLongLong();
        row.BlogType = q.FieldByName("BlogType").toInt();
        row.Title = q.FieldByName("Title").toString();
        row.Started = q.FieldByName("Started").toString();
        row.Ended = q.FieldByName("Ended").toString();
        row.Outcome = q.FieldByName("Outcome").toString();
        row.Reason = q.FieldByName("Reason").toString();
        row.Machine = q.FieldByName("Machine").toString();
        rows.push_back(std::move(row));
    }
    return rows;
}

}  // namespace PostingMarks
