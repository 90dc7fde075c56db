#include <gtest/gtest.h>

#include "engine/Pattern.h"

namespace {

// A pattern that gives up is an error of the page, not an empty match.
TEST(Pattern, AMatchThatGivesUpIsAnError) {
    const QString subject = QString(40, 'a') + "!";
    const TPattern runaway("(a+)+$", 0);
    EXPECT_THROW(runaway.FirstGroup(subject), TPatternError);
    EXPECT_THROW(runaway.AllGroups(subject), TPatternError);

    TPattern limited("(a|b)*$", 0);
    limited.SetMatchLimit(50);
    EXPECT_THROW(limited.FirstGroup(QString(200, 'a') + "!"), TPatternError);

    const TPattern plain("(x+)", 0);
    EXPECT_EQ(plain.FirstGroup(subject), QString());
    EXPECT_EQ(plain.FirstGroup("axxb"), "xx");
    EXPECT_EQ(plain.FirstGroupUtf8(QString("中xx文").toUtf8()), "xx");
}

}  // namespace
