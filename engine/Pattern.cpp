/*
 * Wraps PCRE2's 8-bit API. TPattern compiles its text once with UTF and the any-newline
 * convention, JIT-compiles it, and matches UTF-8 bytes into a match-data block made for each call,
 * so concurrent matches on one pattern share only the compiled code. Any failure other than
 * no-match becomes TPatternError, and TMatchBudget adds a deadline per page that is checked before
 * each match. Cached keeps one pattern for each text and options pair for the process.
 */
#include "engine/Pattern.h"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <atomic>
#include <map>
#include <mutex>

namespace {

struct MatchData {
    explicit MatchData(const pcre2_code* code)
        : data(pcre2_match_data_create_from_pattern(code, nullptr)) {}
    ~MatchData() { pcre2_match_data_free(data); }
    MatchData(const MatchData&) = delete;
    MatchData& operator=(const MatchData&) = delete;
    pcre2_match_data* data;
};

// Group 1 of a match, or the whole match when the pattern has no group.
QByteArrayView GroupBytes(const QByteArray& subject, pcre2_match_data* data, int rc) {
    const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(data);
    // pcre2_match returns one more than the highest group set, so 1 means only the whole match was
    // captured; a higher count with group 1 unset gives an empty view.
    const int group = rc > 1 ? 1 : 0;
    if (ovector[2 * group] == PCRE2_UNSET) {
        return {};
    }
    return QByteArrayView(subject).sliced(
        static_cast<qsizetype>(ovector[2 * group]),
        static_cast<qsizetype>(ovector[2 * group + 1] - ovector[2 * group]));
}

QString Group(const QByteArray& subject, pcre2_match_data* data, int rc) {
    return QString::fromUtf8(GroupBytes(subject, data, rc));
}

}  // namespace

namespace {

void FreeCode(void* code) {
    pcre2_code_free(static_cast<pcre2_code*>(code));
}

pcre2_code* Compiled(const std::unique_ptr<void, void (*)(void*)>& code) {
    return static_cast<pcre2_code*>(code.get());
}

}  // namespace

namespace {
// Far above what a page of the outside sites costs (milliseconds), far below a held-up run.
std::atomic<int> gPageLimitMs{3000};
}  // namespace

int TMatchBudget::PageLimitMs() {
    return gPageLimitMs;
}

void TMatchBudget::SetPageLimitMs(int ms) {
    gPageLimitMs = ms;
}

void TMatchBudget::Spend() const {
    if (m_deadline.hasExpired()) {
        throw TPatternError(
            QString("页面读取超过时限（%1 毫秒）").arg(m_limitMs).toUtf8().toStdString());
    }
}

TPattern::TPattern(const QString& pattern, int options) : m_code(nullptr, &FreeCode) {
    // PCRE2_NO_UTF_CHECK is masked off for the compile, so the pattern text itself is still
    // checked; matches pass it because their subjects are taken as valid UTF-8.
    uint32_t flags = PCRE2_UTF | PCRE2_NO_UTF_CHECK;
    if (options & CaseInsensitive) {
        flags |= PCRE2_CASELESS;
    }
    if (options & MultiLine) {
        flags |= PCRE2_MULTILINE;
    }
    if (options & DotAll) {
        flags |= PCRE2_DOTALL;
    }
    pcre2_compile_context* context = pcre2_compile_context_create(nullptr);
    pcre2_set_newline(context, PCRE2_NEWLINE_ANY);
    const QByteArray text = pattern.toUtf8();
    int error = 0;
    PCRE2_SIZE offset = 0;
    pcre2_code* compiled = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(text.constData()),
                                         static_cast<PCRE2_SIZE>(text.size()),
                                         flags & ~PCRE2_NO_UTF_CHECK, &error, &offset, context);
    pcre2_compile_context_free(context);
    // An invalid pattern leaves m_code empty; every match then returns nothing, and IsValid tells
    // that apart from a pattern that simply found nothing.
    if (compiled == nullptr) {
        return;
    }
    // When JIT compiling fails, pcre2_match falls back to the interpreter, so the result is not
    // checked.
    pcre2_jit_compile(compiled, PCRE2_JIT_COMPLETE);
    m_code.reset(compiled);
}

TPattern::~TPattern() = default;

const TPattern& TPattern::Cached(const QString& pattern, int options) {
    static std::mutex lock;
    static std::map<std::pair<QString, int>, std::unique_ptr<TPattern>> patterns;
    std::lock_guard<std::mutex> guard(lock);
    // operator[] inserts an empty slot on first use; map nodes never move and none is erased, so
    // the returned reference stays valid after the lock is released.
    std::unique_ptr<TPattern>& slot = patterns[{pattern, options}];
    if (!slot) {
        slot = std::make_unique<TPattern>(pattern, options);
    }
    return *slot;
}

int TPattern::Match(const QByteArray& subject, size_t start, void* matchData) const {
    auto* data = static_cast<pcre2_match_data*>(matchData);
    pcre2_match_context* context = nullptr;
    // A context is made only when a test lowered the limit; a null context gives PCRE2's defaults.
    if (m_matchLimit > 0) {
        context = pcre2_match_context_create(nullptr);
        pcre2_set_match_limit(context, m_matchLimit);
    }
    const int rc = pcre2_match(Compiled(m_code), reinterpret_cast<PCRE2_SPTR>(subject.constData()),
                               static_cast<PCRE2_SIZE>(subject.size()), start,
                               PCRE2_NOTEMPTY | PCRE2_NO_UTF_CHECK, data, context);
    pcre2_match_context_free(context);
    // No match is an ordinary result; any other negative code (a limit hit, the JIT stack
    // exhausted) is raised with PCRE2's message.
    if (rc < 0 && rc != PCRE2_ERROR_NOMATCH) {
        PCRE2_UCHAR message[256];
        pcre2_get_error_message(rc, message, sizeof message);
        throw TPatternError(reinterpret_cast<const char*>(message));
    }
    return rc;
}

QString TPattern::FirstGroup(const QString& subject, const TMatchBudget* budget) const {
    return FirstGroupUtf8(subject.toUtf8(), budget);
}

QString TPattern::FirstGroupUtf8(const QByteArray& bytes, const TMatchBudget* budget) const {
    return QString::fromUtf8(FirstGroupBytes(bytes, budget));
}

QByteArray TPattern::FirstGroupBytes(const QByteArray& bytes, const TMatchBudget* budget) const {
    if (m_code == nullptr) {
        return {};
    }
    if (budget != nullptr) {
        budget->Spend();
    }
    MatchData match(Compiled(m_code));
    const int rc = Match(bytes, 0, match.data);
    if (rc <= 0) {
        return {};
    }
    const QByteArrayView group = GroupBytes(bytes, match.data, rc);
    // The whole subject is a common group: it is shared, not copied.
    return group.size() == bytes.size() ? bytes : group.toByteArray();
}

QStringList TPattern::AllGroups(const QString& subject, const TMatchBudget* budget) const {
    QStringList groups;
    if (m_code == nullptr) {
        return groups;
    }
    const QByteArray bytes = subject.toUtf8();
    MatchData match(Compiled(m_code));
    PCRE2_SIZE start = 0;
    const auto length = static_cast<PCRE2_SIZE>(bytes.size());
    while (start <= length) {
        if (budget != nullptr) {
            budget->Spend();
        }
        const int rc = Match(bytes, start, match.data);
        if (rc <= 0) {
            break;
        }
        groups << Group(bytes, match.data, rc);
        const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(match.data);
        // Resume where the match ended, e.g. a match over bytes 4..9 resumes at 9; a zero-length
        // span would repeat forever, so start moves one byte past it.
        start = ovector[1] > ovector[0] ? ovector[1] : ovector[0] + 1;
    }
    return groups;
}
