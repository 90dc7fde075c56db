#pragma once

#include <QDeadlineTimer>
#include <QString>
#include <QStringList>
#include <memory>
#include <stdexcept>

// A match gave up (PCRE2's match, depth or heap limit, or the JIT stack ran out): the page
// could not be read, which is not the same as finding nothing.
class TPatternError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// What the matches on one page may cost together: a time limit from the budget's making,
// checked before each match. Each match of the page patterns is linear in the page, so the
// check comes soon; a page past its limit is an error for that page alone. Any thread.
class TMatchBudget {
  public:
    TMatchBudget() : m_limitMs(PageLimitMs()), m_deadline(m_limitMs) {}
    // Raises TPatternError when the page has spent its time.
    void Spend() const;

    static int PageLimitMs();
    // Every later budget's limit (tests).
    static void SetPageLimitMs(int ms);

  private:
    int m_limitMs;
    QDeadlineTimer m_deadline;
};

// The page patterns are written to cost time linear in the page, whatever the page holds: a
// value is read up to its delimiter by a possessive scan (a negated class, or
// "(?:[^<]++|<(?!END))*+" for a text that may hold tags), never by a ".*" that the matcher
// would retry from every later position; a pattern that crosses lines commits ("(*COMMIT)") to
// the first opening it finds, since a later opening could not reach a delimiter the first one
// missed; a pattern read line by line stops its scans at the next opening.
//
// A Perl-compatible pattern as the page parsers use them: compiled once (and JIT-compiled),
// matched as UTF-8 with the "any" newline convention and the not-empty option, subject and
// results converted between UTF-16 and UTF-8. Matching is safe from several threads at once.
class TPattern {
  public:
    enum Option {
        CaseInsensitive = 1,
        MultiLine = 2,
        DotAll = 4,
    };

    TPattern(const QString& pattern, int options);
    TPattern(const TPattern&) = delete;
    TPattern& operator=(const TPattern&) = delete;

    bool IsValid() const { return m_code != nullptr; }
    ~TPattern();
    // The compiled form of a pattern, made on first use and kept for the process.
    static const TPattern& Cached(const QString& pattern, int options);

    // Group 1 of the first match, empty when nothing matches; raises TPatternError when the
    // match gave up.
    // With a budget, also when the page has spent it.
    QString FirstGroup(const QString& subject, const TMatchBudget* budget = nullptr) const;
    // The same on a subject already in valid UTF-8, so a caller can free its own copy first.
    QString FirstGroupUtf8(const QByteArray& subject, const TMatchBudget* budget = nullptr) const;
    // The same, with the group's bytes in UTF-8.
    QByteArray FirstGroupBytes(const QByteArray& subject,
                               const TMatchBudget* budget = nullptr) const;
    // Group 1 of every match, left to right; raises TPatternError when a match gave up or the
    // page's budget is spent.
    QStringList AllGroups(const QString& subject, const TMatchBudget* budget = nullptr) const;

    // Lowers PCRE2's match limit for every later match of this pattern (tests).
    void SetMatchLimit(uint32_t limit) { m_matchLimit = limit; }

  private:
    int Match(const QByteArray& subject, size_t start, void* matchData) const;

    uint32_t m_matchLimit = 0;  // 0: PCRE2's default
    // The compiled pattern (a pcre2_code), freed with it; empty when the pattern is invalid.
    std::unique_ptr<void, void (*)(void*)> m_code;
};
