#pragma once

#include <QList>
#include <QSet>
#include <QString>
#include <optional>
#include <vector>

class TStore;

// The posting marks (Q_AUMapping: which account has posted which article), the claims that
// guard each post (Q_PostClaims) and the history of every attempt (Q_PostHistory). A post is
// claimed before it goes out, with a unique key per (article, account), so no second run,
// process or machine can take the same pair; after the blog's answer the claim is confirmed
// (it stays, and the mark is written), released (the pair is free again) or left unknown (no
// whole answer came: the pair is never posted again by itself; the user decides). Each function
// raises StoreError.
namespace PostingMarks {

void Mark(TStore& store, qint64 article, qint64 account);
// The account may post the article again.
void Unmark(TStore& store, qint64 article, qint64 account);
// The articles the account has posted, in key order.
QList<qint64> Of(TStore& store, qint64 account);
int Count(TStore& store);
// How many accounts have posted the article.
int PostCount(TStore& store, qint64 article);

// The name a machine's claims and history entries carry.
QString MachineName();

// One post attempt under its claim.
struct TAttempt {
    qint64 Article = 0;
    qint64 Account = 0;
    qint64 HId = 0;  // its history entry
};

// Those of the articles whose pair with the account is claimed or posted already (by this
// machine or another), in one statement. A cheap look that spares a run the claim's transaction
// and the article's text for a pair another run took; the claim alone decides.
QSet<qint64> TakenAmong(TStore& store, const QList<qint64>& articles, qint64 account);
// Claims the pair and opens the attempt's history entry, in one transaction; nothing when the
// pair is posted or claimed already.
std::optional<TAttempt> Claim(TStore& store, qint64 article, qint64 account, int blogType,
                              const QString& title);
// The claim's end, by the attempt that holds it: each raises StoreError when the claim was
// decided meanwhile by the user.
// The blog took the post: the claim stays as posted and the posting mark is written.
void Confirm(TStore& store, const TAttempt& attempt);
// The blog refused it, or it never went out: the pair is free for a later run.
void Release(TStore& store, const TAttempt& attempt, const QString& reason);
// The post went out and no whole answer came: the claim stays until the user decides.
void LeaveUnknown(TStore& store, const TAttempt& attempt, const QString& reason);
// The post never went out (its task ended first): the claim and its history entry go, as if
// the pair had never been claimed. False when the claim is no longer the attempt's, or no
// longer "posting" (the user decided meanwhile): then nothing changes.
bool Withdraw(TStore& store, const TAttempt& attempt);
// A claim taken a while before its post went out is dated anew, so that it is not taken for
// one left by a program that ended (see Unknown). False when the claim is no longer the
// attempt's, or no longer "posting" (the user decided meanwhile): then it must not go out.
bool Renew(TStore& store, const TAttempt& attempt);
// Raises StoreError when the store cannot take claims and history entries.
void CheckWritable(TStore& store);

// A claim not confirmed: "unknown", or "posting" when its post began long enough ago (ten
// minutes, more than a post can take) that the program that began it ended during it. A post
// under way now is not listed and cannot be decided.
struct TOpenClaim {
    qint64 CId = 0;
    qint64 QAId = 0;
    qint64 UId = 0;
    QString State;
    QString Machine;
    QString ClaimedAt;
    QString UserName;
    QString Title;  // the article's, as stored now
};
// With underWay, every claim not confirmed, also those of posts under way now.
std::vector<TOpenClaim> Unknown(TStore& store, bool underWay = false);
// The user's decision on an open claim: it was posted (the mark is written), or it may be
// posted again (the claim goes). False when no open claim has the key (it was decided already).
bool ConfirmUnknown(TStore& store, qint64 claim);
bool ReleaseUnknown(TStore& store, qint64 claim);

// Outcomes as the history stores them.
inline constexpr char kPosted[] = "posted";
inline constexpr char kFailed[] = "failed";
inline constexpr char kUnknown[] = "unknown";
// The words the window and veltro-cli show for an outcome and for an open claim's state.
QString OutcomeName(const QString& outcome);
QString ClaimStateName(const QString& state);

struct THistoryRow {
    qint64 HId = 0;
    qint64 QAId = 0;
    qint64 UId = 0;
    QString UserName;
    qint64 Group = 0;  // the account's group now
    int BlogType = 0;
    QString Title;
    QString Started;
    QString Ended;
    QString Outcome;
    QString Reason;
    QString Machine;
};
// The attempts of an account (0: all) started on or after since ("yyyy-MM-dd", empty: all), in
// the order they began.
std::vector<THistoryRow> History(TStore& store, qint64 account = 0, const QString& since = {});

}  // namespace PostingMarks
