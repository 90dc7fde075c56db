#pragma once

#include <QString>
#include <QStringList>
#include <memory>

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

    // Group 1 of the first match, empty when nothing matches.
    QString FirstGroup(const QString& subject) const;
    // Group 1 of every match, left to right.
    QStringList AllGroups(const QString& subject) const;

  private:
    // The compiled pattern (a pcre2_code), freed with it; empty when the pattern is invalid.
    std::unique_ptr<void, void (*)(void*)> m_code;
};
