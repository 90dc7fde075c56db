/*
 * Drives the main window end to end through the WindowTest fixture. Each test fills a store
 * through Open's callback, opens the window, then works on widgets found by object name or on the
 * tab objects. It checks widget contents, row counts in the store, and the Messages list of info,
 * ask and error texts. Answers queues replies for ask prompts: a false entry declines the next
 * confirmation, and once the list is used up, later ones go ahead. The helpers turn selectors,
 * tree roots and record lists into string lists, and PumpUntil and PumpFor run the event loop so
 * editors, timers and background work can finish.
 */
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include "store/AppFolder.h"
#include "store/Codes.h"
#include "store/Connection.h"
#include "store/RememberLogin.h"
#include "tests/ui/UiSupport.h"
#include "ui/Browser.h"
#include "ui/GroupTree.h"
#include "ui/RecordList.h"

namespace {

// Collects every item text of a combo box in order, placeholder included, so a selector's whole
// contents compare in one EXPECT_EQ.
QStringList Texts(const QComboBox* combo) {
    QStringList texts;
    for (int i = 0; i < combo->count(); ++i) {
        texts << combo->itemText(i);
    }
    return texts;
}

// Reads the key column of each row in the order the model holds them, so the result also shows the
// sort, as in the 10, 2, 9 case below.
QStringList Keys(const TRecordList* list) {
    QStringList keys;
    for (int row = 0; row < list->Model()->rowCount(); ++row) {
        keys << list->Model()->Key(row);
    }
    return keys;
}

// Reads only top-level items and only column 0; child nodes are not included.
QStringList TreeTexts(const QTreeWidget* tree) {
    QStringList texts;
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        texts << tree->topLevelItem(i)->text(0);
    }
    return texts;
}

qint64 Product(TStore& store, qint64 group, const QString& title) {
    // Every field but the title is x and the flag is false, so only the title tells products
    // apart; the returned id is the new row's key.
    return Products::Add(store, group, false, {"x", "x", title, "x", "x", "x", "x"});
}

qint64 Article(TStore& store, qint64 group, const QString& title) {
    return Articles::Add(store, group, title, "http://a/" + title);
}

// The rows of a table, read afresh.
template <typename Counter>
int Count(Counter count) {
    // A new TStore on each call reads what the window has written, not what its widgets show; the
    // callable may be a function such as Groups::Count or a lambda.
    TStore store;
    return count(store);
}

// Edits the tree node in place as a user would: type, then Return (or Escape).
void EditNode(QTreeWidget* tree, const QString& text, int key = Qt::Key_Return) {
    QLineEdit* editor = nullptr;
    // The line editor exists in the viewport only once the edit has started, so events are pumped
    // until it is found and visible; if that fails, ASSERT_TRUE ends this helper.
    ASSERT_TRUE(PumpUntil([&] {
        editor = tree->viewport()->findChild<QLineEdit*>();
        return editor != nullptr && editor->isVisible();
    }));
    // For Escape the text is left as it is, so the edit is cancelled and the node keeps its
    // current name.
    if (key == Qt::Key_Return) {
        editor->setText(text);
    }
    QTest::keyClick(editor, static_cast<Qt::Key>(key));
    // The tree applies the commit or the cancel through later events, so a short pump lets it
    // happen before the caller checks.
    PumpFor(50);
}

using MainWindow = WindowTest;

// A shared store that cannot be reached is said at start, with where to choose another; the
// window still opens, and the same store on the same window works once its server answers.
TEST_F(MainWindow, ASharedStoreThatCannotBeReachedIsSaidAtStart) {
    // Both addresses come from one new store, and only the copy's host is changed, so the second
    // half reaches the same database.
    StoreConnection::TAddress nowhere = NewPostgresStore();
    const StoreConnection::TAddress reachable = nowhere;
    nowhere.Host = folder.Path();  // no server's socket there
    {
        // UsingStore picks the shared store for this block only; leaving the block ends that
        // choice before the reachable address is used.
        const UsingStore shared(nowhere);
        Open();
        // A store that cannot be reached gives exactly one message, and it is of the info kind.
        ASSERT_EQ(Messages.size(), 1) << Messages.join('\n').toStdString();
        EXPECT_TRUE(Messages.first().startsWith("info: 无法连接数据库 "))
            << Messages.first().toStdString();
        EXPECT_TRUE(Messages.first().contains("“基本设置”的“数据库”"))
            << Messages.first().toStdString();
        window->close();
        // The store may be released after close returns, so the test waits up to 10 seconds for
        // Store() to become null before it destroys the window.
        PumpUntil([&] { return window->Store() == nullptr; }, 10000);
        window.reset();
    }
    // Clearing the list means the second Open is judged only on its own messages.
    Messages.clear();
    const UsingStore shared(reachable);
    Open();
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
    window->close();
    PumpUntil([&] { return window->Store() == nullptr; }, 10000);
    window.reset();
}

TEST_F(MainWindow, StartsOnAnEmptyStore) {
    Open();
    EXPECT_EQ(window->windowTitle(), "Veltro");
    EXPECT_EQ(Errors(), 0) << Messages.join('\n').toStdString();
    QStringList captions;
    // Each pass looks up the tab widget by its object name; eight captions are expected, in this
    // order.
    for (int i = 0; i < Find<QTabWidget>(window, "tabs")->count(); ++i) {
        captions << Find<QTabWidget>(window, "tabs")->tabText(i);
    }
    EXPECT_EQ(captions,
              QStringList({"分组淘客商品列表", "淘客浏览器", "淘客代码列表", "淘客代码格式规则",
                           "文章采集", "文章发布", "基本设置", "关于"}));
    // At start the second tab, index 1, is current, not the first.
    EXPECT_EQ(Find<QTabWidget>(window, "tabs")->currentIndex(), 1);
    // With no groups or rules yet, each selector holds only its placeholder entry.
    EXPECT_EQ(Texts(Find<QComboBox>(window, "cbb1")), QStringList({"<请选择要保存的分组>"}));
    EXPECT_EQ(Texts(Find<QComboBox>(window, "cbb4")), QStringList({"<请选择要发布的分组>"}));
    EXPECT_EQ(Texts(Find<QComboBox>(window, "cbbGrp")), QStringList({"<全部分组>"}));
    EXPECT_EQ(Texts(Find<QComboBox>(window, "cbbSaveGroup")), QStringList({"<请选择要保存分组>"}));
    EXPECT_EQ(Texts(Find<QComboBox>(window, "cbbRules")),
              QStringList({"<请选择要生成代码的规则>"}));
    EXPECT_EQ(Find<QLineEdit>(window, "IEAddress1")->text(),
              "http://member1.taobao.com/member/taobaoke/login.htm");
    EXPECT_EQ(Find<QSpinBox>(window, "edt2")->value(), 5);
    EXPECT_EQ(Find<QSpinBox>(window, "edtEndP")->maximum(), 1000);
    EXPECT_FALSE(Find<QPushButton>(window, "btn2")->isEnabled());
    EXPECT_TRUE(Find<QCheckBox>(window, "chk1")->isChecked());
    EXPECT_EQ(Find<TGroupTree>(window, "tvGroupList")->topLevelItemCount(), 0);
    // The browser lands on the stand-in log-in page with the element ids the log-in uses.
    ASSERT_TRUE(PumpUntil(
        [&] { return Tab<TBrowserTab>(window)->Browser()->HasElement("TPL_username"); }, 20000));
    EXPECT_TRUE(Tab<TBrowserTab>(window)->Browser()->HasElement("dologin"));
    // Opening also creates a TBDetails folder under the app folder.
    EXPECT_TRUE(QFileInfo(AppFolder::File("TBDetails")).isDir());
}

TEST_F(MainWindow, LoadsSelectorsTreeRulesAndTheRememberedLogIn) {
    // The name and password are remembered before Open, so the log-in fields are filled from them
    // at start.
    RememberLogin("小王", "secret", true);
    Open([](TStore& store) {
        Group(store, "女装");
        Group(store, "数码");
        Rules::Add(store, "规则一", "<b>|ATitle|</b>");
        Settings::Save(store, Settings::kSimilarWords, "好|*|很好");
    });
    EXPECT_EQ(Errors(), 0);
    EXPECT_EQ(TreeTexts(Find<TGroupTree>(window, "tvGroupList")), QStringList({"女装", "数码"}));
    // The first group is made current; later tests rely on this when they pass SelectedGroup to
    // ShowLists.
    EXPECT_EQ(Find<TGroupTree>(window, "tvGroupList")->currentItem(),
              Find<TGroupTree>(window, "tvGroupList")->topLevelItem(0));
    EXPECT_EQ(Texts(Find<QComboBox>(window, "cbbG")),
              QStringList({"<请选择要保存的分组>", "女装", "数码"}));
    EXPECT_EQ(Find<QComboBox>(window, "cbbG")->currentIndex(), 0);
    EXPECT_EQ(Texts(Find<QComboBox>(window, "cbb5")),
              QStringList({"<请选择要生成代码的规则>", "规则一"}));
    // Each rule's item also carries its code text as item data, next to the rule name.
    EXPECT_EQ(Find<QComboBox>(window, "cbb5")->itemData(1).toString(), "<b>|ATitle|</b>");
    // Rule keys are store ids, so the only rule added has key 1.
    EXPECT_EQ(Keys(Find<TRecordList>(window, "lvRuleList")), QStringList({"1"}));
    EXPECT_EQ(Find<QLineEdit>(window, "edtTUserName")->text(), "小王");
    EXPECT_EQ(Find<QLineEdit>(window, "edtTPwd")->text(), "secret");
    EXPECT_EQ(Find<QPlainTextEdit>(window, "mmoXJc")->toPlainText(), "好|*|很好");
}

TEST_F(MainWindow, AnUnreadableStoreGivesOneErrorPerLoaderAndTheWindowStillOpens) {
    // The db folder must exist so the junk file can sit where the store file goes.
    QDir().mkpath(AppFolder::File("db"));
    QFile file(StoreConnection::DatabasePath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // 4096 bytes of x make a file that cannot be opened as a database.
    file.write(QByteArray(4096, 'x'));
    file.close();
    Open();
    // Each of six loaders reports its own failure, so one failure does not stop the rest; the test
    // pins that count.
    EXPECT_EQ(Errors(), 6) << Messages.join('\n').toStdString();
    EXPECT_TRUE(window->isVisible());
    // When the loads fail, the widgets stay in their empty state.
    EXPECT_EQ(Texts(Find<QComboBox>(window, "cbb1")), QStringList({"<请选择要保存的分组>"}));
    EXPECT_EQ(Find<TRecordList>(window, "lvRuleList")->Model()->rowCount(), 0);
}

TEST_F(MainWindow, AStoreThatCannotBeCreatedGivesOneErrorPerLoader) {
    QFile blocker(AppFolder::File("db"));  // a file where the store's folder should be
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    Open();
    // A folder that cannot be created fails the same six loaders that an unreadable file does.
    EXPECT_EQ(Errors(), 6) << Messages.join('\n').toStdString();
}

TEST_F(MainWindow, ClosingReleasesTheBrowserAndTheStore) {
    Open();
    EXPECT_NE(Tab<TBrowserTab>(window)->Browser(), nullptr);
    // close drops the browser and the store at once; the checks below run without pumping events.
    window->close();
    EXPECT_EQ(Tab<TBrowserTab>(window)->Browser(), nullptr);
    EXPECT_EQ(window->Store(), nullptr);
    Find<TGroupTree>(window, "tvGroupList")
        ->Load();  // a late command finds nothing to do and shows nothing
    EXPECT_EQ(Errors(), 0);
}

TEST_F(MainWindow, StatusLogLinesCarryTheTime) {
    Open();
    // LogCollect writes to mmoCaiji and LogBrowser to mmocjstatus, and each line gets a time
    // prefix.
    window->LogCollect("采集任务开始...");
    window->LogBrowser("b");
    const QString line = Find<QPlainTextEdit>(window, "mmoCaiji")->toPlainText().split('\n').last();
    EXPECT_TRUE(
        QRegularExpression("^\\d\\d:\\d\\d:\\d\\d - 采集任务开始\\.\\.\\.$").match(line).hasMatch())
        << line.toStdString();
    EXPECT_TRUE(Find<QPlainTextEdit>(window, "mmocjstatus")->toPlainText().endsWith(" - b"));
    // Hours, minutes and seconds are zero-padded to two digits each, so 9:5:7 becomes 09:05:07.
    EXPECT_EQ(TWindow::LogLine(QTime(9, 5, 7), "x"), "09:05:07 - x");
}

TEST_F(MainWindow, AddingAGroupNumbersItAndEscapeKeepsTheDefaultName) {
    Open([](TStore& store) {
        Group(store, "a");
        Group(store, "b");
    });
    // The first real group is chosen in cbb4 so the test can see whether adding a group disturbs
    // that choice.
    Find<QComboBox>(window, "cbb4")->setCurrentIndex(1);
    // Two groups already exist, so the new group's default name ends in #3.
    Find<TGroupTree>(window, "tvGroupList")->AddGroup();
    // Escape cancels the edit, so the default name stays.
    EditNode(Find<TGroupTree>(window, "tvGroupList"), "", Qt::Key_Escape);
    EXPECT_EQ(TreeTexts(Find<TGroupTree>(window, "tvGroupList")),
              QStringList({"a", "b", "新建分组#3"}));
    // The new group becomes the selected one, with id 3.
    EXPECT_EQ(window->SelectedGroup(), 3);
    EXPECT_EQ(Texts(Find<QComboBox>(window, "cbb4")).last(), "新建分组#3");
    EXPECT_EQ(Find<QComboBox>(window, "cbb4")->currentText(), "a")
        << "a selector keeps the user's choice";
    // cbbG stays on its placeholder when a group is added.
    EXPECT_EQ(Find<QComboBox>(window, "cbbG")->currentIndex(), 0);
    EXPECT_EQ(Count(&Groups::Count), 3);
    EXPECT_TRUE(Messages.isEmpty());
    // Only when the chosen group is gone does the selector fall back to its placeholder.
    Find<TGroupTree>(window, "tvGroupList")
        ->setCurrentItem(Find<TGroupTree>(window, "tvGroupList")->topLevelItem(0));
    // No answer is queued, so the deletion goes ahead; group a, the one cbb4 shows, leaves cbb4,
    // which then falls back to index 0.
    Find<TGroupTree>(window, "tvGroupList")->DeleteGroup();
    EXPECT_EQ(Find<QComboBox>(window, "cbb4")->currentIndex(), 0);
}

TEST_F(MainWindow, RenamingTrimsAndRefusesBlankNames) {
    Open([](TStore& store) { Group(store, "old"); });
    Find<TGroupTree>(window, "tvGroupList")->RenameGroup();
    // Three spaces trim to nothing, so this rename is refused.
    EditNode(Find<TGroupTree>(window, "tvGroupList"), "   ");
    // The tree takes the typed name after the editor has closed.
    PumpUntil([&] { return !Messages.isEmpty(); });
    EXPECT_EQ(TreeTexts(Find<TGroupTree>(window, "tvGroupList")), QStringList({"old"}));
    EXPECT_EQ(Messages, QStringList({"info: 分组名称不能为空！"}));

    Find<TGroupTree>(window, "tvGroupList")->RenameGroup();
    EditNode(Find<TGroupTree>(window, "tvGroupList"), "  new name ");
    // cbb1 is refilled with the trimmed name, so the test waits for its last item to change.
    PumpUntil([&] { return Texts(Find<QComboBox>(window, "cbb1")).last() == "new name"; });
    // The tree keeps the text as typed, spaces included, while the store and the selectors get the
    // trimmed name.
    EXPECT_EQ(TreeTexts(Find<TGroupTree>(window, "tvGroupList")), QStringList({"  new name "}));
    TStore store;
    EXPECT_EQ(Groups::All(store).value(0).GName, "new name");
    EXPECT_EQ(Texts(Find<QComboBox>(window, "cbb1")).last(), "new name");
}

TEST_F(MainWindow, DeletingAGroupKeepsItsArticlesCodesAndAccounts) {
    Open([](TStore& store) {
        const qint64 g = Group(store, "g");
        Group(store, "other");
        Product(store, g, "p");
        Article(store, g, "a");
        Codes::Add(store, g, "t", "c");
        // The account record holds g in its second field, tying it to the group being deleted.
        Accounts::SaveAccount(store, {0, g, 0, "u", "", "", false});
    });
    // The first confirmation is declined; the second call has no queued answer left and goes
    // ahead.
    Answers = {false};
    Find<TGroupTree>(window, "tvGroupList")->DeleteGroup();
    EXPECT_EQ(Count(&Groups::Count), 2) << "No keeps the group";
    Find<TGroupTree>(window, "tvGroupList")->DeleteGroup();
    EXPECT_EQ(Messages, QStringList({"ask: 确定要删除此分组吗，将删除该分组下的所有文章？",
                                     "ask: 确定要删除此分组吗，将删除该分组下的所有文章？"}));
    // After the deletion, the tree and cbb2 hold only other.
    EXPECT_EQ(TreeTexts(Find<TGroupTree>(window, "tvGroupList")), QStringList({"other"}));
    EXPECT_EQ(Texts(Find<QComboBox>(window, "cbb2")),
              QStringList({"<请选择要保存的分组>", "other"}));
    // The group's products go with it, while its articles, codes and accounts stay in their
    // tables.
    EXPECT_EQ(Count(&Products::Count), 0);
    EXPECT_EQ(Count(&Articles::Count), 1);
    EXPECT_EQ(Count(&Codes::Count), 1);
    EXPECT_EQ(Count(&Accounts::Count), 1);
}

TEST_F(MainWindow, ClearingProductsOfAGroup) {
    Open([](TStore& store) {
        const qint64 g = Group(store, "g");
        const qint64 ok = Product(store, g, "ok");
        Product(store, g, "never processed");
        const qint64 failed = Product(store, g, "failed");
        // The three products end in three states: fetched, never processed and failed.
        Products::FetchSucceeded(store, ok, "l", "h");
        Products::FetchFailed(store, failed);
    });
    window->ShowLists(window->SelectedGroup(), Lists::Products);
    EXPECT_EQ(Find<TRecordList>(window, "lvAList")->Model()->rowCount(), 3);
    // Only key 1, the fetched product, survives; the never-processed row goes along with the
    // failed one.
    Find<TGroupTree>(window, "tvGroupList")->DeleteFailedProducts();
    EXPECT_EQ(Keys(Find<TRecordList>(window, "lvAList")), QStringList({"1"}));
    EXPECT_EQ(Find<TRecordList>(window, "lvAList")->Model()->Text(0, 4), "是");
    // The first delete-all is declined and leaves the list as it was; the second call has no
    // answer queued and empties it.
    Answers = {false};
    Find<TGroupTree>(window, "tvGroupList")->DeleteAllProducts();
    EXPECT_EQ(Keys(Find<TRecordList>(window, "lvAList")), QStringList({"1"}));
    Find<TGroupTree>(window, "tvGroupList")->DeleteAllProducts();
    EXPECT_TRUE(Keys(Find<TRecordList>(window, "lvAList")).isEmpty());
}

TEST_F(MainWindow, ProductsSortByKeyTextAndTickRuns) {
    Open([](TStore& store) {
        const qint64 g = Group(store, "g");
        // The group holds keys 2, 9 and 10; the others go to another group.
        const qint64 other = Group(store, "other");
        for (int i = 1; i <= 10; ++i) {
            Product(store, i == 2 || i >= 9 ? g : other, QString("p%1").arg(i));
        }
    });
    window->ShowLists(window->SelectedGroup(), Lists::Products);
    // Keys sort as text, so 10 comes before 2 and 9.
    EXPECT_EQ(Keys(Find<TRecordList>(window, "lvAList")), QStringList({"10", "2", "9"}));
    EXPECT_EQ(Find<TRecordList>(window, "lvAList")->Model()->Text(0, 1), "p10");
    EXPECT_EQ(Find<TRecordList>(window, "lvAList")->Model()->Text(0, 3), "否");
    // Column 2 holds the time added, in yyyy-MM-dd HH:mm:ss form.
    EXPECT_TRUE(QRegularExpression("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d$")
                    .match(Find<TRecordList>(window, "lvAList")->Model()->Text(0, 2))
                    .hasMatch());
}

TEST_F(MainWindow, TickRunsStartAtTheSelectedRow) {
    Open([](TStore& store) {
        const qint64 g = Group(store, "g");
        for (int i = 1; i <= 30; ++i) {
            Product(store, g, QString("p%1").arg(i));
        }
    });
    window->ShowLists(window->SelectedGroup(), Lists::Products);
    TRecordListModel* model = Find<TRecordList>(window, "lvAList")->Model();
    auto ticked = [&] {
        QList<int> rows;
        for (int row = 0; row < model->rowCount(); ++row) {
            if (model->IsChecked(row)) {
                rows << row;
            }
        }
        return rows;
    };
    // TickRun(n) ticks up to n rows starting at the selected row, and does nothing when no row is
    // selected.
    Tab<TProductsTab>(window)->TickRun(8);
    EXPECT_TRUE(ticked().isEmpty()) << "nothing without a selected row";
    Find<TRecordList>(window, "lvAList")->selectRow(27);
    Tab<TProductsTab>(window)->TickRun(8);
    // From row 27 of 30 only three rows are left, so a run of 8 ticks just 27, 28 and 29.
    EXPECT_EQ(ticked(), QList<int>({27, 28, 29}));
    Find<TRecordList>(window, "lvAList")->selectRow(2);
    // New ticks are added to the old ones: rows 2 to 17 plus 27 to 29 make 19, and row 1, above
    // the start, stays clear.
    Tab<TProductsTab>(window)->TickRun(16);
    EXPECT_EQ(ticked().size(), 16 + 3);
    EXPECT_FALSE(model->IsChecked(1));
    model->SetAllChecked(true);
    EXPECT_EQ(ticked().size(), 30);
    model->SetAllChecked(false);
    EXPECT_TRUE(ticked().isEmpty());
    model->SetAllChecked(true);
    // Reloading rebuilds the model, so ticks set before the reload are gone.
    window->ShowLists(window->SelectedGroup(), Lists::Products);
    EXPECT_TRUE(ticked().isEmpty()) << "a reload clears the ticks";
}

TEST_F(MainWindow, DeletingArticles) {
    Open([](TStore& store) {
        const qint64 g = Group(store, "g");
        for (int i = 1; i <= 5; ++i) {
            Article(store, g, QString("a%1").arg(i));
        }
        // The article in group h stays out of g's list, and delete-all must leave it in the store.
        Article(store, Group(store, "h"), "elsewhere");
    });
    window->ShowLists(window->SelectedGroup(), Lists::Articles);
    EXPECT_EQ(Keys(Find<TRecordList>(window, "lvAticles")), QStringList({"1", "2", "3", "4", "5"}));
    Tab<TCollectionTab>(window)->DeleteArticles(false);
    Tab<TCollectionTab>(window)->DeleteArticles(true);
    EXPECT_TRUE(Messages.isEmpty()) << "no row selected: nothing happens";

    // Rows 1 and 3, keys 2 and 4, are selected together so both are deleted in one call.
    Find<TRecordList>(window, "lvAticles")
        ->selectionModel()
        ->select(Find<TRecordList>(window, "lvAticles")->Model()->index(1, 0),
                 QItemSelectionModel::Select | QItemSelectionModel::Rows);
    Find<TRecordList>(window, "lvAticles")
        ->selectionModel()
        ->select(Find<TRecordList>(window, "lvAticles")->Model()->index(3, 0),
                 QItemSelectionModel::Select | QItemSelectionModel::Rows);
    Answers = {false};
    // Declined, so all six articles stay; the next call goes ahead and removes both selected rows.
    Tab<TCollectionTab>(window)->DeleteArticles(false);
    EXPECT_EQ(Count(&Articles::Count), 6);
    Tab<TCollectionTab>(window)->DeleteArticles(false);
    EXPECT_EQ(Keys(Find<TRecordList>(window, "lvAticles")), QStringList({"1", "3", "5"}));
    EXPECT_TRUE(Messages.contains("info: 删除文章成功!"));

    Find<TRecordList>(window, "lvAticles")->selectRow(0);
    // With true, every row shown is removed after one question, not just the selected row.
    Tab<TCollectionTab>(window)->DeleteArticles(true);
    EXPECT_TRUE(Messages.contains("ask: 确定要删除全部的文章吗？"));
    EXPECT_TRUE(Keys(Find<TRecordList>(window, "lvAticles")).isEmpty());
    EXPECT_EQ(Count(&Articles::Count), 1) << "only the rows shown go";
}

TEST_F(MainWindow, DeletingRulesAndCodes) {
    Open([](TStore& store) {
        Rules::Add(store, "r1", "c1");
        Rules::Add(store, "r2", "c2");
        const qint64 g = Group(store, "g");
        Codes::Add(store, g, "t", "c");
    });
    // Row 0 is rule r1, key 1.
    Find<TRecordList>(window, "lvRuleList")->selectRow(0);
    Answers = {false};
    Tab<TRulesTab>(window)->DeleteRule();
    // Rules are counted here through All(store), converted to int.
    EXPECT_EQ(Count([](TStore& store) { return static_cast<int>(Rules::All(store).size()); }), 2);
    EXPECT_EQ(Messages, QStringList({"ask: 是否删除该规则？"}));
    Tab<TRulesTab>(window)->DeleteRule();
    // Only key 2 is left, and cbbRules drops r1 as well.
    EXPECT_EQ(Keys(Find<TRecordList>(window, "lvRuleList")), QStringList({"2"}));
    EXPECT_EQ(Texts(Find<QComboBox>(window, "cbbRules")),
              QStringList({"<请选择要生成代码的规则>", "r2"}));
    EXPECT_TRUE(Messages.contains("info: 删除成功！"));

    // The code list must be loaded for the selected group before a row can be picked.
    window->ShowLists(window->SelectedGroup(), Lists::Codes);
    Find<TRecordList>(window, "lvCode")->selectRow(0);
    Tab<TCodesTab>(window)->DeleteCode();
    EXPECT_EQ(Count(&Codes::Count), 0);
    EXPECT_TRUE(Keys(Find<TRecordList>(window, "lvCode")).isEmpty());
}

TEST_F(MainWindow, UpdateCheckAsksOnlyForANewerVersion) {
    Open();
    // UiSites serves the version number that the update check reads; 1.0 matches the current
    // version, so nothing newer is reported.
    UiSites().SetSetting("update.version", "1.0");
    Tab<TAboutTab>(window)->CheckForUpdate();
    EXPECT_EQ(Messages.last(), "info: 暂时没有发现新版本，当前版本：1.0");
    UiSites().SetSetting("update.version", "2.0");
    // Declining the download keeps the test from acting on it.
    Answers = {false};
    Tab<TAboutTab>(window)->CheckForUpdate();
    EXPECT_EQ(Messages.last(), "ask: 系统发现新版本：2.0是否马上去下载？");
    // The setting is put back so that later tests see 1.0.
    UiSites().SetSetting("update.version", "1.0");
}

TEST_F(MainWindow, TheWaitOnTheTimerKeepsTheWindowResponsive) {
    Open();
    // A 300 ms wait against a 10 ms timer: if WaitOnTimer blocked the event loop, ticks would stay
    // at 0.
    Tab<TBrowserTab>(window)->SetTimerInterval(300);
    int ticks = 0;
    QTimer other;
    QObject::connect(&other, &QTimer::timeout, [&ticks] { ++ticks; });
    other.start(10);
    Tab<TBrowserTab>(window)->WaitOnTimer();
    EXPECT_GE(ticks, 2) << "other timers fire while the window waits";
}

TEST_F(MainWindow, CollectingFromTheTabFillsTheArticleListAndTheLog) {
    // Search replies are slowed to 100 ms so the running state can be seen between the clicks.
    UiSites().SetSetting("soso.slowms", "100");
    Open([](TStore& store) { Group(store, "g"); });
    // No group is chosen yet, so the click only shows a notice and btn10 stays enabled.
    Find<QPushButton>(window, "btn10")->click();
    EXPECT_EQ(Messages, QStringList({"info: 请先选择要保存的分类！"}));
    EXPECT_TRUE(Find<QPushButton>(window, "btn10")->isEnabled());
    Find<QComboBox>(window, "cbbG")->setCurrentIndex(1);
    Find<QLineEdit>(window, "edtKeyWord")->setText("连衣裙");
    Find<QPushButton>(window, "btn10")->click();
    // While collecting, btn10 is disabled and btn11 enabled; they swap back when the run ends.
    EXPECT_FALSE(Find<QPushButton>(window, "btn10")->isEnabled());
    EXPECT_TRUE(Find<QPushButton>(window, "btn11")->isEnabled());
    ASSERT_TRUE(PumpUntil([&] { return Find<QPushButton>(window, "btn10")->isEnabled(); }, 30000));
    EXPECT_FALSE(Find<QPushButton>(window, "btn11")->isEnabled());
    EXPECT_TRUE(
        Find<QPlainTextEdit>(window, "mmoCaiji")->toPlainText().endsWith(" - 处理任务已经完成..."));
    window->ShowLists(window->SelectedGroup(), Lists::Articles);
    // The finished run has saved 10 articles into the selected group.
    EXPECT_EQ(Find<TRecordList>(window, "lvAticles")->Model()->rowCount(), 10);
    Tab<TCollectionTab>(window)
        ->StopCollect();  // the disabled button cannot be pressed; the command still answers
    EXPECT_TRUE(Find<QPlainTextEdit>(window, "mmoCaiji")->toPlainText().endsWith(" - 已经停止..."));
}

TEST_F(MainWindow, Screenshot) {
    Open([](TStore& store) {
        const qint64 g = Group(store, "女装");
        Group(store, "数码");
        for (int i = 1; i <= 12; ++i) {
            Product(store, g, QString("2026新款 夏季连衣裙 第%1款").arg(i));
        }
        for (const char* title : {"夏季连衣裙推荐", "女装新品一行一个", "博客侧栏推广"}) {
            Codes::Add(store, g, title,
                       "<p><a href=\"http://s.click.taobao.com/t?e=1\" target=\"_blank\">"
                       "2026新款 夏季连衣裙</a> 只要 98.00 元</p>");
        }
    });
    // The window is sized before the first grab so both images use the same dimensions.
    window->resize(1366, 728);
    ASSERT_TRUE(PumpUntil(
        [&] { return Tab<TBrowserTab>(window)->Browser()->HasElement("TPL_username"); }, 20000));
    window->LogBrowser("欢迎使用 Veltro：请先登录淘宝客，然后打开商品或者店铺的列表页面。");
    PumpFor(300);
    // The images are saved one folder above the test binary's folder.
    const QDir build(QDir(QCoreApplication::applicationDirPath()).filePath(".."));
    EXPECT_TRUE(window->grab().save(build.filePath("screenshot.png")));
    // The code tab with its buttons.
    window->ShowLists(window->SelectedGroup(), Lists::Codes);
    // Index 2 is the code-list tab, which is shown with a row selected.
    Find<QTabWidget>(window, "tabs")->setCurrentIndex(2);
    Find<TRecordList>(window, "lvCode")->selectRow(0);
    PumpFor(100);
    EXPECT_TRUE(window->grab().save(build.filePath("screenshot-codes.png")));
}

}  // namespace

namespace {

TEST_F(MainWindow, ListsKeepTheStoredValuesBesideWhatTheyShow) {
    Open([](TStore& store) {
        const qint64 g = Group(store, "g");
        Article(store, g, "a");
        // A date another program wrote in its own form.
        SqliteTool("UPDATE Q_QAticles SET IsChuli = -1, AddDate = '2026-01-02T03:04:05'");
    });
    window->ShowLists(window->SelectedGroup(), Lists::Articles);
    const TRecordListModel* model = Find<TRecordList>(window, "lvAticles")->Model();
    ASSERT_EQ(model->rowCount(), 1);
    // Each case pairs a column with the text it shows and the raw stored text that RawRole
    // returns; -1 and 0 map to the two flag texts, and the T in the date becomes a space.
    const struct {
        int column;
        QString shown;
        QString stored;
    } cases[] = {
        {3, "是", "-1"}, {4, "否", "0"}, {2, "2026-01-02 03:04:05", "2026-01-02T03:04:05"}};
    for (const auto& c : cases) {
        // Text(), DisplayRole and RawRole are all checked for each column, so both the shown and
        // the stored value must come through the model.
        EXPECT_EQ(model->Text(0, c.column), c.shown);
        EXPECT_EQ(model->data(model->index(0, c.column), Qt::DisplayRole).toString(), c.shown);
        EXPECT_EQ(model->data(model->index(0, c.column), TRecordListModel::RawRole).toString(),
                  c.stored);
    }
}

}  // namespace
