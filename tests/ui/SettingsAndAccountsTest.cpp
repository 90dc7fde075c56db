/*
 * Tests the settings tab's store box and word libraries, the blog account panel, and code
 * generation from the product tab, all through a main window that WindowTest opens on a fresh data
 * folder. Each test seeds the store in Open's prepare callback before start-up, then clicks
 * controls found by object name. It checks both the lines the message hook recorded and the store
 * as a new TStore reads it. Messages holds "kind: text" lines, and Answers scripts the replies to
 * "ask" prompts; once Answers is empty, every question is answered yes.
 */
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include "store/Accounts.h"
#include "store/AppFolder.h"
#include "store/StoreChoice.h"
#include "store/TextFunctions.h"
#include "tests/ui/UiSupport.h"
#include "ui/AccountPanel.h"
#include "ui/RecordList.h"

namespace {

// Adds helpers that drive the account panel and count the accounts actually stored.
class SettingsAndAccounts : public WindowTest {
  protected:
    // Find throws when no control has that name, so a renamed panel fails the test rather than
    // crashing it.
    TAccountPanel* Panel() { return Find<TAccountPanel>(window, "pnlUser"); }
    // Group index 0 is the selector's "<请选择要保存分组>" placeholder and index 1 the first group. Type
    // index 0 or 1 is stored as the blog type number.
    void Fill(int type, int group, const QString& user, const QString& password,
              const QString& title = "t") {
        Panel()->cbb3->setCurrentIndex(type);
        Panel()->cbbSaveGroup->setCurrentIndex(group);
        Panel()->edtBlogUser->setText(user);
        Panel()->edtBlogPwd->setText(password);
        Panel()->edtBlogTitle->setText(title);
    }
    // A fresh TStore reads what SaveAccount committed, independent of what the panel's list shows.
    int Accounts() {
        TStore store;
        return Accounts::Count(store);
    }
};

// The settings tab's store box: a test of each address says what it found, without freezing
// the window; saving keeps the choice for the next start, an empty address the folder's own.
TEST_F(SettingsAndAccounts, TheStoreBoxTestsAddressesAndSavesTheChoice) {
    Open();
    auto* address = window->findChild<QLineEdit*>("edtStore");
    auto* test = window->findChild<QPushButton*>("btnTestStore");
    auto* save = window->findChild<QPushButton*>("btnSaveStore");
    auto* result = window->findChild<QLabel*>("lblStoreResult");
    ASSERT_TRUE(address && test && save && result);
    // The unreachable address keeps the working server's address and changes only its host.
    const QString server = NewPostgresStore().Text();
    StoreConnection::TAddress nowhere = StoreConnection::ParseAddress(server);
    nowhere.Host = AppFolder::Path();  // no server listens there
    // The working server comes last because the save below stores whatever address the box still
    // holds.
    const struct {
        QString address;
        QString says;
    } cases[] = {
        {"mysql://u@h/db", "数据库地址应为 postgresql://"},
        {nowhere.Text(), "无法连接数据库"},
        {server, "连接成功"},
    };
    for (const auto& c : cases) {
        address->setText(c.address);
        test->click();
        // The test runs in the background, so the window is pumped until the button is enabled
        // again and the label has left its in-progress text.
        EXPECT_TRUE(PumpUntil([&] { return test->isEnabled() && result->text() != "正在连接..."; }))
            << c.address.toStdString();
        EXPECT_TRUE(result->text().contains(c.says)) << result->text().toStdString();
    }
    // The box still holds the working server's address from the last case.
    save->click();
    EXPECT_EQ(StoreChoice::Saved().Text(), server);
    // An empty address saves the SQLite engine, the data folder's own store.
    address->clear();
    save->click();
    EXPECT_EQ(StoreChoice::Saved().Engine, StoreConnection::TEngine::Sqlite);
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
}

TEST_F(SettingsAndAccounts, LibrariesSaveEmptyAndReset) {
    Open([](TStore& store) {
        // Stored with CRLF line ends. The editor shows them as LF, and saving writes CRLF back, as
        // the last check shows.
        Settings::Save(store, Settings::kSimilarWords, "电影|*|影视\r\n好|*|佳");
    });
    EXPECT_EQ(Find<QPlainTextEdit>(window, "mmoXJc")->toPlainText(), "电影|*|影视\n好|*|佳");
    Find<QPlainTextEdit>(window, "mmoXJc")->setPlainText("changed");
    // btn17 reloads the stored text and discards the unsaved edit.
    Find<QPushButton>(window, "btn17")->click();
    EXPECT_EQ(Find<QPlainTextEdit>(window, "mmoXJc")->toPlainText(), "电影|*|影视\n好|*|佳")
        << "重置 brings back the stored text";
    // A cleared editor is saved as an empty value, which Read returns as "".
    Find<QPlainTextEdit>(window, "mmoXJc")->clear();
    Find<QPlainTextEdit>(window, "mmoWZL")->setPlainText("博客|*|http://a\n");
    Find<QPushButton>(window, "btn16")->click();
    EXPECT_EQ(Messages, QStringList({"info: 保存设置成功！"}));
    TStore store;
    EXPECT_EQ(Settings::Read(store, Settings::kSimilarWords), "");
    EXPECT_EQ(Settings::Read(store, Settings::kTextLinks), "博客|*|http://a\r\n");
}

// A newcomer sees the accounts at once, without pressing "搜索".
TEST_F(SettingsAndAccounts, ThePanelOpensCentredWithTheAccountsListed) {
    Open([](TStore& store) {
        const qint64 g = Group(store, "g");
        Accounts::SaveAccount(store, {0, g, 0, "u", "p", "", true});
    });
    // btn6 opens the panel, and Open loads the list without a search, so the one seeded account is
    // already listed.
    Find<QPushButton>(window, "btn6")->click();
    EXPECT_TRUE(Panel()->isVisible());
    EXPECT_EQ(Panel()->lvBlogUsers->Model()->rowCount(), 1);
    const QWidget* parent = Panel()->parentWidget();
    // The panel is 723 wide. For example, a parent 1200 wide puts it at (1200 - 723) / 2 = 238.
    EXPECT_EQ(Panel()->x(), (parent->width() - Panel()->width()) / 2);
    Panel()->btn8->click();
    EXPECT_FALSE(Panel()->isVisible());
}

TEST_F(SettingsAndAccounts, SavingRefusesInOrderThenAddsAndUpdates) {
    Open([](TStore& store) { Group(store, "g"); });
    // Group 0 is refused first, even though user and password are filled.
    Fill(0, 0, "user", "pw");
    Panel()->SaveAccount();
    // With a valid group, the empty user is reported, and the password check is never reached.
    Fill(0, 1, "", "");
    Panel()->SaveAccount();
    Fill(0, 1, "user", "");
    Panel()->SaveAccount();
    EXPECT_EQ(Messages, QStringList({"info: 请先选择要保存的分组！", "info: 请填写博客帐号！",
                                     "info: 请填写博客密码！"}));
    EXPECT_EQ(Accounts(), 0);

    // Type 1 is the second entry of cbb3, shown in the list under its name.
    Fill(1, 1, "sina user", "密码");
    Panel()->SaveAccount();
    EXPECT_EQ(Messages.last(), "info: 保存成功！");
    const TRecordListModel* model = Panel()->lvBlogUsers->Model();
    ASSERT_EQ(model->rowCount(), 1);
    EXPECT_EQ(model->Text(0, 1), "新浪博客");
    EXPECT_EQ(model->Text(0, 3), "******") << "the list never holds the stored password";
    {
        TStore store;
        const QString stored = Accounts::StoredPasswords(store).value(0);
        EXPECT_NE(stored, "密码") << "the store keeps it scrambled";
        // Unscrambling with kBlogPasswordKey and widening with FromNarrow give back the typed
        // text.
        EXPECT_EQ(FromNarrow(Unscramble(stored, kBlogPasswordKey)), "密码");
    }
    // A successful save clears the hidden id, so the next save adds a new account.
    EXPECT_TRUE(Panel()->edtUId->text().isEmpty());

    // EditSelected reads the account from the store by the row's key and fills every field,
    // including the group found by its id.
    Panel()->lvBlogUsers->selectRow(0);
    Panel()->EditSelected();
    EXPECT_EQ(Panel()->edtUId->text(), model->Key(0));
    EXPECT_EQ(Panel()->cbb3->currentText(), "新浪博客");
    EXPECT_EQ(Panel()->cbbSaveGroup->currentIndex(), 1);
    EXPECT_EQ(Panel()->edtBlogPwd->text(), "密码");
    const QString uid = Panel()->edtUId->text();
    Panel()->edtBlogTitle->setText("new title");
    // The id is now set, so this save updates the same record: the count stays 1 and the key is
    // unchanged.
    Panel()->SaveAccount();
    EXPECT_EQ(Accounts(), 1);
    EXPECT_EQ(Panel()->lvBlogUsers->Model()->Key(0), uid);
    EXPECT_EQ(Panel()->lvBlogUsers->Model()->Text(0, 4), "new title");
    EXPECT_EQ(Panel()->cbb3->currentIndex(), 0) << "back in the add state";
    EXPECT_EQ(Panel()->cbbSaveGroup->currentIndex(), 0);
    EXPECT_TRUE(Panel()->edtUId->text().isEmpty());
}

// Group 99 does not exist, so no entry of cbbSaveGroup carries it and the selector stays on its
// placeholder.
TEST_F(SettingsAndAccounts, AnAccountOfADeletedGroupLoadsWithoutAGroup) {
    Open([](TStore& store) {
        Group(store, "kept");
        Accounts::SaveAccount(store, {0, 99, 0, "orphan", "p", "", true});
    });
    Panel()->btn9->click();
    Panel()->lvBlogUsers->selectRow(0);
    Panel()->EditSelected();
    EXPECT_EQ(Panel()->cbbSaveGroup->currentIndex(), 0);
    EXPECT_EQ(Panel()->edtBlogUser->text(), "orphan");
}

TEST_F(SettingsAndAccounts, SearchesAndDeletions) {
    Open([](TStore& store) {
        const qint64 g1 = Group(store, "g1");
        const qint64 g2 = Group(store, "g2");
        for (const auto& [group, name] :
             {std::pair{g1, "abc1"}, std::pair{g1, "zzz"}, std::pair{g2, "abc2"}}) {
            Accounts::SaveAccount(store, {0, group, 0, name, "p", "", true});
        }
    });
    // Nothing has been listed yet, so DeleteListed returns before asking anything.
    Panel()->DeleteListed();
    EXPECT_TRUE(Messages.isEmpty()) << "an empty list asks nothing";

    // Entry 1 is g1, and "abc" matches only abc1 there; zzz does not match and abc2 is in g2.
    Panel()->cbbGrp->setCurrentIndex(1);
    Panel()->edtSUser->setText("abc");
    Panel()->btn9->click();
    ASSERT_EQ(Panel()->lvBlogUsers->Model()->rowCount(), 1);
    // The list was filtered, so the question has no count. With no scripted answer it is a yes,
    // and one of the three accounts goes.
    Panel()->DeleteListed();
    EXPECT_EQ(Messages.first(), "ask: 确定要删除该列表所有用户吗？");
    EXPECT_EQ(Panel()->lvBlogUsers->Model()->rowCount(), 0);
    EXPECT_EQ(Accounts(), 2);

    // The search text reaches the store as a value, so a quote produces no error message.
    Panel()->edtSUser->setText("it's");
    Panel()->btn9->click();
    EXPECT_EQ(Errors(), 0) << "a quote is just a character";

    Panel()->cbbGrp->setCurrentIndex(0);
    Panel()->edtSUser->clear();
    Panel()->btn9->click();
    ASSERT_EQ(Panel()->lvBlogUsers->Model()->rowCount(), 2);
    Panel()->lvBlogUsers->selectRow(0);
    // The first question is answered no and deletes nothing. The second DeleteSelected finds
    // Answers empty and deletes.
    Answers = {false};
    Panel()->DeleteSelected();
    EXPECT_EQ(Accounts(), 2);
    Panel()->DeleteSelected();
    EXPECT_EQ(Accounts(), 1);
    EXPECT_EQ(Panel()->lvBlogUsers->Model()->rowCount(), 1);
    EXPECT_EQ(Messages.last(), "info: 删除用户成功!");

    Messages.clear();
    // The list was loaded with no group and no search, so the question adds the count of the one
    // listed account. The answer is no.
    Answers = {false};
    Panel()->DeleteListed();
    EXPECT_EQ(Messages, QStringList({"ask: 确定要删除该列表所有用户吗？（将删除全部1个用户）"}));
    EXPECT_EQ(Accounts(), 1);
}

// Deleting the list removes the keys it shows and phrases its question from the filter of its last
// load, not from the controls as they are now.
TEST_F(SettingsAndAccounts, DeletingTheListTakesOnlyTheAccountsItShows) {
    Open([](TStore& store) {
        const qint64 g1 = Group(store, "g1");
        const qint64 g2 = Group(store, "g2");
        for (const auto& [group, name] :
             {std::pair{g1, "a1"}, std::pair{g1, "a2"}, std::pair{g2, "b1"}}) {
            Accounts::SaveAccount(store, {0, group, 0, name, "p", "", true});
        }
    });
    // Each case searches, then changes the controls or the store without searching again, before
    // deleting the list.
    struct TCase {
        const char* Name;
        int SearchedGroup;   // cbbGrp entry of the search
        int TypedGroup;      // cbbGrp entry chosen after it, never searched
        const char* Typed;   // search text typed after it, never searched
        bool AddAfterwards;  // an account added after the search
        QString Question;
        int Left;
        int ListedAfter;  // the list loaded again with the filter of its search
    };
    // Case one lists a1 and a2 of g1 and deletes both, leaving b1; the reload with the g1 filter
    // lists nothing. Case two lists only b1, and "late" is added afterwards. The delete takes b1,
    // leaving late, which the unfiltered reload lists.
    const TCase cases[] = {
        {"a filter typed after the search", 1, 2, "b", false, "确定要删除该列表所有用户吗？", 1, 0},
        {"everything listed, an account added since", 0, 1, "", true,
         "确定要删除该列表所有用户吗？（将删除全部1个用户）", 1, 1},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Messages.clear();
        Panel()->cbbGrp->setCurrentIndex(c.SearchedGroup);
        Panel()->edtSUser->clear();
        Panel()->btn9->click();
        const int listed = Panel()->lvBlogUsers->Model()->rowCount();
        ASSERT_GT(listed, 0);
        const int before = Accounts();
        Panel()->cbbGrp->setCurrentIndex(c.TypedGroup);
        Panel()->edtSUser->setText(c.Typed);
        if (c.AddAfterwards) {
            TStore store;
            Accounts::SaveAccount(store, {0, 1, 0, "late", "p", "", true});
        }
        Panel()->DeleteListed();
        EXPECT_EQ(Messages, QStringList({"ask: " + c.Question, "info: 删除用户成功!"}));
        // Case one gives 3 + 0 - 2 = 1, and case two gives 1 + 1 - 1 = 1.
        EXPECT_EQ(Accounts(), before + (c.AddAfterwards ? 1 : 0) - listed);
        EXPECT_EQ(Accounts(), c.Left);
        EXPECT_EQ(Panel()->lvBlogUsers->Model()->rowCount(), c.ListedAfter);
    }
}

TEST_F(SettingsAndAccounts, SavingAnAccountDeletedMeanwhileSaysSo) {
    Open([](TStore& store) {
        const qint64 g = Group(store, "g");
        Accounts::SaveAccount(store, {0, g, 1, "user", "pw", "t", true});
    });
    Panel()->btn9->click();
    Panel()->lvBlogUsers->selectRow(0);
    Panel()->EditSelected();
    EXPECT_EQ(Panel()->edtBlogPwd->text(), "pw") << "read from the store, not from the list";
    {
        TStore store;
        // No group and an empty search remove every account, so the later count expects 0.
        Accounts::DeleteListed(store, 0, QString());
    }
    Panel()->edtBlogTitle->setText("changed");
    // The update finds no row. The panel reports it, clears the id and keeps the typed fields.
    Panel()->SaveAccount();
    EXPECT_EQ(Messages.last(), "info: 该帐号已被删除，未能保存！再次保存将作为新帐号添加。");
    EXPECT_EQ(Accounts(), 0);
    EXPECT_TRUE(Panel()->edtUId->text().isEmpty());
    EXPECT_EQ(Panel()->edtBlogUser->text(), "user") << "the rows are kept";
    EXPECT_EQ(Panel()->cbb3->currentText(), "新浪博客");
    // With the id empty, this save adds the account as a new one.
    Panel()->SaveAccount();
    EXPECT_EQ(Messages.last(), "info: 保存成功！");
    EXPECT_EQ(Accounts(), 1);
    EXPECT_EQ(Panel()->lvBlogUsers->Model()->Text(0, 4), "changed");
}

TEST_F(SettingsAndAccounts, TheAccountNameColumnIsAsWideAsItsNames) {
    const QString longName = "a.very.long.blog.account.name@example.com.cn";
    Open([&](TStore& store) {
        const qint64 g = Group(store, "g");
        Accounts::SaveAccount(store, {0, g, 0, longName, "p", "", true});
    });
    Panel()->btn9->click();
    // The width the long name needs in the list's own font.
    const int needed = Panel()->lvBlogUsers->fontMetrics().horizontalAdvance(longName);
    EXPECT_GE(Panel()->lvBlogUsers->columnWidth(2), needed);
    Panel()->edtSUser->setText("nobody");
    Panel()->btn9->click();
    // Load keeps the larger of the previous and the fitted width, so an empty result does not
    // shrink the column.
    EXPECT_GE(Panel()->lvBlogUsers->columnWidth(2), 100) << "never narrower than at first";
}

// The code is made of the products that have their affiliate link; the others are named and
// left out, and a choice of none of those says what to do.
TEST_F(SettingsAndAccounts, GeneratingCodeFromTheProductTab) {
    // The key of the product that never gets a link; the second half of the test checks only it.
    qint64 waiting = 0;
    Open([&waiting](TStore& store) {
        const qint64 g = Group(store, "g");
        // A rule whose placeholders are filled per product; it is chosen below as cbbRules entry
        // 1.
        Rules::Add(store, "r", "<a|ATaokeLink|>|ATitle|</a>");
        Products::TListedValues product;
        product.ATitle = "未处理";
        product.ATaokeCode = "u";
        waiting = Products::Add(store, g, false, product);
        product.ATitle = "商品";
        product.ATaokeCode = "c";
        Products::FetchSucceeded(store, Products::Add(store, g, false, product), "http://l/",
                                 QString());
    });
    window->ShowLists(window->SelectedGroup(), Lists::Products);
    // Without a code title, btn3 is refused before anything else is checked.
    Find<QPushButton>(window, "btn3")->click();
    EXPECT_EQ(Messages, QStringList({"info: 请先填写代码标题！"}));
    Find<QLineEdit>(window, "edtCTitle")->setText("代码");
    Find<TRecordList>(window, "lvAList")->Model()->SetAllChecked(true);
    Find<QComboBox>(window, "cbbRules")->setCurrentIndex(1);
    Find<QComboBox>(window, "cbb2")->setCurrentIndex(1);
    Find<QPushButton>(window, "btn3")->click();
    // The unlinked product is skipped, so only the linked one is rendered through the rule.
    EXPECT_EQ(Find<QPlainTextEdit>(window, "mmoGCode")->toPlainText(),
              "<a href=\"http://l/\" >商品</a>");
    EXPECT_EQ(Messages.last(), "info: 保存淘客代码成功！");
    EXPECT_EQ(Find<TRecordList>(window, "lvCode")->Model()->rowCount(), 1);
    // The log names the skipped product and ends with the saved line.
    EXPECT_TRUE(Find<QPlainTextEdit>(window, "mmos")
                    ->toPlainText()
                    .contains("未处理或没有推广链接的商品不生成代码，已跳过：未处理"))
        << Find<QPlainTextEdit>(window, "mmos")->toPlainText().toStdString();
    EXPECT_TRUE(
        Find<QPlainTextEdit>(window, "mmos")->toPlainText().endsWith(" - 保存淘客代码成功..."));

    // Only the unlinked product is checked now, so no code is made and a message says what to do
    // first.
    Find<TRecordList>(window, "lvAList")->Model()->SetAllChecked(false);
    ASSERT_EQ(Find<TRecordList>(window, "lvAList")->Model()->Key(0), QString::number(waiting));
    Find<TRecordList>(window, "lvAList")->Model()->SetChecked(0, true);
    Find<QPushButton>(window, "btn3")->click();
    EXPECT_TRUE(Messages.last().contains("请先在“淘客浏览器”里登录并“开始分析并处理”"))
        << Messages.last().toStdString();
    EXPECT_EQ(Find<TRecordList>(window, "lvCode")->Model()->rowCount(), 1) << "nothing stored";
}

}  // namespace
