#pragma once

#include <QString>

// What a blog's answer to one post means. Posted and Refused are definite; Unknown means the
// post went out and no whole answer came (a reset, a time-out, a cut), so it may have gone in:
// it is never sent again by itself.
struct TPostOutcome {
    enum class TKind { Posted, Refused, Unknown };
    TKind Kind = TKind::Refused;
    QString Reason;  // why it was refused or is unknown

    bool Posted() const { return Kind == TKind::Posted; }
};
