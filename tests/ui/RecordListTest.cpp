#include <gtest/gtest.h>

#include <QItemSelectionModel>
#include <algorithm>

#include "tests/support/RecordingWindow.h"
#include "ui/RecordList.h"

namespace {

// Keys 1..count in the order a statement gives them, each with a title and a flag.
TRecordList::TRowSource Numbered(int count) {
    return [count](const QStringList& columns, const TRowReader::RowHandler& handler) {
        EXPECT_EQ(columns, QStringList({"AId", "ATitle", "IsShop"}));
        for (int key = 1; key <= count; ++key) {
            const QByteArray id = QByteArray::number(key);
            const QByteArray title = "p" + id;
            const QByteArray flag = key % 2 == 0 ? "-1" : "0";
            if (!handler({id, title, flag})) {
                return;
            }
        }
    };
}

std::vector<TColumn> Columns() {
    return {{"ID", 40, false, false, "AId"},
            {"标题", 0, true, false, "ATitle"},
            {"店铺", 40, false, true, "IsShop", TColumn::TKind::YesNo}};
}

QStringList Keys(const TRecordListModel& model) {
    QStringList keys;
    for (int row = 0; row < model.rowCount(); ++row) {
        keys << model.Key(row);
    }
    return keys;
}

int RowOf(const TRecordListModel& model, const QString& key) {
    return static_cast<int>(Keys(model).indexOf(key));
}

QStringList SortedAsText(int count) {
    QStringList keys;
    for (int key = 1; key <= count; ++key) {
        keys << QString::number(key);
    }
    std::sort(keys.begin(), keys.end());
    return keys;
}

}  // namespace

// A long list shows its first rows before the rest are read; a list sorted by key then shows
// every row in text order, and what the user ticked or selected meanwhile goes with its row.
TEST(RecordList, FirstRowsShowAtOnceAndTicksAndSelectionFollowTheSort) {
    TRecordList list("lvAList", Columns(), true, true);
    list.resize(400, 300);
    RecordingWindow window;
    QStringList firstShown;
    window.OnProcessEvents = [&] {
        if (!firstShown.isEmpty()) {
            return;
        }
        TRecordListModel& model = *list.Model();
        firstShown = Keys(model);
        model.SetChecked(RowOf(model, "50"), true);
        const QModelIndex seven = model.index(RowOf(model, "7"), 0);
        list.selectionModel()->setCurrentIndex(
            seven, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    };
    list.Load(Numbered(300), true, window);

    ASSERT_FALSE(firstShown.isEmpty()) << "the rows were shown only once all were read";
    EXPECT_LT(firstShown.size(), 300);
    QStringList firstSorted = firstShown;
    std::sort(firstSorted.begin(), firstSorted.end());
    EXPECT_EQ(firstShown, firstSorted) << "the first batch is shown in key order too";

    const TRecordListModel& model = *list.Model();
    EXPECT_EQ(Keys(model), SortedAsText(300));
    EXPECT_EQ(model.CheckedKeys(), QStringList({"50"}));
    EXPECT_EQ(model.Key(list.SelectedRow()), "7");
    EXPECT_EQ(list.SelectedRows().size(), 1);
    EXPECT_EQ(model.Key(list.currentIndex().row()), "7");
    const int ten = RowOf(model, "10");
    EXPECT_EQ(model.Text(ten, 1), "p10");
    EXPECT_EQ(model.Text(ten, 2), "是");
    EXPECT_EQ(model.Raw(ten, 2), "-1");
}

// Keys that share their first bytes, or are longer, or equal, still come in the order of their
// text; equal keys keep the order they were read in.
TEST(RecordList, KeysSortAsTextWhateverTheirLength) {
    TRecordList list("lvAList", Columns(), false, false);
    RecordingWindow window;
    const QList<QByteArray> read = {"123456789", "12345678",  "1234567810", "123456780", "9",
                                    "",          "100000000", "1234567810", "2",         "12"};
    list.Load(
        [&read](const QStringList&, const TRowReader::RowHandler& handler) {
            int n = 0;
            for (const QByteArray& key : read) {
                const QByteArray title = "t" + QByteArray::number(n++);
                handler({key, title, "0"});
            }
        },
        true, window);
    const TRecordListModel& model = *list.Model();
    EXPECT_EQ(Keys(model), QStringList({"", "100000000", "12", "12345678", "123456780",
                                        "1234567810", "1234567810", "123456789", "2", "9"}));
    const int equal = RowOf(model, "1234567810");
    EXPECT_EQ(model.Text(equal, 1), "t2");
    EXPECT_EQ(model.Text(equal + 1, 1), "t7");
}

// An unsorted list keeps the statement's order and grows batch by batch.
TEST(RecordList, UnsortedRowsAppearInTheOrderRead) {
    TRecordList list("lvAticles", Columns(), false, false);
    RecordingWindow window;
    std::vector<int> counts;
    window.OnProcessEvents = [&] { counts.push_back(list.Model()->rowCount()); };
    list.Load(Numbered(5000), false, window);
    ASSERT_GE(counts.size(), 2U);
    EXPECT_GT(counts.front(), 0);
    EXPECT_LT(counts.front(), 5000);
    EXPECT_TRUE(std::is_sorted(counts.begin(), counts.end()));
    QStringList expected;
    for (int key = 1; key <= 5000; ++key) {
        expected << QString::number(key);
    }
    EXPECT_EQ(Keys(*list.Model()), expected);
}

// A NULL stays apart from an empty text: a flag that is NULL shows nothing, an empty one "否".
TEST(RecordList, NullAndEmptyValuesStayApart) {
    TRecordList list("lvAList", Columns(), false, false);
    RecordingWindow window;
    list.Load(
        [](const QStringList&, const TRowReader::RowHandler& handler) {
            handler({QByteArrayView("2"), QByteArrayView(), QByteArrayView("")});
            handler({QByteArrayView("1"), QByteArrayView(""), QByteArrayView()});
        },
        true, window);
    const TRecordListModel& model = *list.Model();
    ASSERT_EQ(Keys(model), QStringList({"1", "2"}));
    EXPECT_TRUE(model.Raw(0, 2).isNull());
    EXPECT_EQ(model.Text(0, 2), "");
    EXPECT_FALSE(model.Raw(0, 1).isNull());
    EXPECT_TRUE(model.Raw(1, 1).isNull());
    EXPECT_FALSE(model.Raw(1, 2).isNull());
    EXPECT_EQ(model.Text(1, 2), "否");
}

// A load started while another is under way (a click during a long list) takes the list over:
// the first one stops reading and adds nothing more.
TEST(RecordList, ALoadStartedMeanwhileTakesOver) {
    TRecordList list("lvAList", Columns(), false, false);
    RecordingWindow window;
    int rowsRead = 0;
    bool again = true;
    window.OnProcessEvents = [&] {
        if (again) {
            again = false;
            list.Load(Numbered(3), false, window);
        }
    };
    list.Load(
        [&](const QStringList& columns, const TRowReader::RowHandler& handler) {
            Numbered(100000)(columns, [&](const TRowReader::Values& values) {
                ++rowsRead;
                return handler(values);
            });
        },
        false, window);
    EXPECT_EQ(Keys(*list.Model()), QStringList({"1", "2", "3"}));
    EXPECT_LT(rowsRead, 100000);
}
