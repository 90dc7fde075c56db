#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTreeWidget>

#include "store/Accounts.h"
#include "store/TextFile.h"
#include "tests/ui/UiSupport.h"
#include "ui/PostingRecords.h"
#include "ui/RecordList.h"

namespace {

// The publishing tab against the stand-in blogs: a group with one account, one article and a
// rule, chosen in the tab's selectors.
class PublishWindow : public WindowTest {
  protected:
    void OpenWith(int blogType, const QString& user) {
        Open([&](TStore& store) {
            const qint64 group = Group(store, "博客组");
            Accounts::TAccount account;
            account.Group = group;
            account.BlogType = blogType;
            account.UserName = user;
            // This password is checked never to appear in the status log.
            account.Password = "window-pw";
            Accounts::SaveAccount(store, account);
            Rules::Add(store, "r", "<div>|AticleContent|</div>");
            // The rule wraps |AticleContent|, and the text written to the article's file is what a
            // run posts.
            const qint64 article =
                Articles::Add(store, group, "窗口文章", "http://blog.soso.com/a");
            Articles::ContentStored(store, article);
            TextFile::Write(TextFile::ArticlePath(article), "窗口里发布的文章");
        });
        // Entry 0 in either box leaves nothing chosen, and start then refuses with a message, as
        // the second test shows.
        Find<QComboBox>(window, "cbb4")->setCurrentIndex(1);
        Find<QComboBox>(window, "cbb5")->setCurrentIndex(1);
    }
    QString Log() const { return Find<QPlainTextEdit>(window, "mmoPostStatus")->toPlainText(); }
};

TEST_F(PublishWindow, StartPostsTheGroupsArticleAndTheButtonsFollowTheRun) {
    OpenWith(0, "winuser");
    Find<QCheckBox>(window, "chk5")->setChecked(false);
    Find<QPushButton>(window, "btn13")->click();
    // Right after the click, start is disabled and stop is enabled, before any page answers.
    EXPECT_FALSE(Find<QPushButton>(window, "btn13")->isEnabled());
    EXPECT_TRUE(Find<QPushButton>(window, "btn14")->isEnabled());
    ASSERT_TRUE(PumpUntil([&] { return Find<QPushButton>(window, "btn13")->isEnabled(); }, 30000))
        << Log().toStdString();
    const QString log = Log();
    EXPECT_TRUE(log.contains(" - 网易博客用户：winuser登录成功...")) << log.toStdString();
    EXPECT_TRUE(log.contains(" - 用户：winuser成功发布文章：窗口文章")) << log.toStdString();
    EXPECT_TRUE(log.endsWith(" - 发布任务已经完成...")) << log.toStdString();
    EXPECT_FALSE(log.contains("window-pw"));
    EXPECT_FALSE(Find<QPushButton>(window, "btn14")->isEnabled());
    EXPECT_EQ(Errors(), 0);
}

TEST_F(PublishWindow, StopEndsTheSinaWaitAndStartAsksForGroupAndRule) {
    OpenWith(1, "winsina");
    Find<QPushButton>(window, "btn13")->click();
    // Waiting for the wait line makes the stop land during the wait rather than after a post.
    ASSERT_TRUE(
        PumpUntil([&] { return Log().contains("用户：winsina等待 2 秒开始发布..."); }, 30000))
        << Log().toStdString();
    Find<QPushButton>(window, "btn14")->click();
    ASSERT_TRUE(PumpUntil([&] { return Find<QPushButton>(window, "btn13")->isEnabled(); }, 30000));
    EXPECT_TRUE(Log().contains(" - 正在终止发布文章，请稍后..."));
    EXPECT_TRUE(Log().endsWith(" - 发布任务被终止...")) << Log().toStdString();
    EXPECT_FALSE(Log().contains("成功发布文章"));

    // The rule box is cleared first, so the first click reports only the missing rule. Clearing
    // the group box next makes the second click report the group. Messages holding exactly these
    // two shows neither click started a run.
    Find<QComboBox>(window, "cbb5")->setCurrentIndex(0);
    Find<QPushButton>(window, "btn13")->click();
    Find<QComboBox>(window, "cbb4")->setCurrentIndex(0);
    Find<QPushButton>(window, "btn13")->click();
    EXPECT_EQ(
        Messages,
        QStringList({"info: 请选择代码格式规则！（规则在“淘客代码格式规则”页，右键“添加规则”。）",
                     "info: 请选择淘客分组！"}));
    EXPECT_TRUE(Find<QPushButton>(window, "btn13")->isEnabled());
}

// A post whose answer broke off is listed as unknown; "已发布" makes it a posting mark, which the
// article list counts, and the history shows every attempt.
TEST_F(PublishWindow, AnUnknownOutcomeIsDecidedInThePostingRecords) {
    OpenWith(0, "winunknown");
    UiSites().SetSetting("netease.cutafterpost", "1");
    Find<QPushButton>(window, "btn13")->click();
    ASSERT_TRUE(PumpUntil([&] { return Find<QPushButton>(window, "btn13")->isEnabled(); }, 30000))
        << Log().toStdString();
    UiSites().SetSetting("netease.cutafterpost", "");
    EXPECT_TRUE(Log().contains("用户：winunknown发布结果未知")) << Log().toStdString();
    EXPECT_TRUE(Log().endsWith(" - 发布任务已经完成...（结果未知：1）")) << Log().toStdString();

    window->findChild<QPushButton*>("btnPostRecords")->click();
    TPostingRecords* records = window->findChild<TPostingRecords*>();
    ASSERT_NE(records, nullptr);
    ASSERT_TRUE(records->isVisible());
    auto* unknown = records->findChild<QTableWidget*>("lvUnknown");
    // Columns 3 and 4 of a row hold the account name and the article title.
    ASSERT_EQ(unknown->rowCount(), 1);
    EXPECT_EQ(unknown->item(0, 3)->text(), "winunknown");
    EXPECT_EQ(unknown->item(0, 4)->text(), "窗口文章");

    records->findChild<QPushButton*>("btnConfirmPosted")->click();
    // With no row selected, the click only shows a message and the row stays.
    EXPECT_EQ(Messages, QStringList({"info: 请先选择结果未知的文章！"}));
    unknown->selectRow(0);
    records->findChild<QPushButton*>("btnConfirmPosted")->click();
    EXPECT_EQ(unknown->rowCount(), 0);

    auto* history = records->findChild<QTableWidget*>("lvHistory");
    ASSERT_EQ(history->rowCount(), 1);
    EXPECT_EQ(history->item(0, 3)->text(), "winunknown");
    EXPECT_EQ(history->item(0, 6)->text(), "已发布");
    // Entry 2 filters the history to failures, which hides the one 已发布 row. Entry 0 shows every
    // outcome again, so the empty list after it comes from the account filter alone.
    records->findChild<QComboBox*>("cbbHistoryOutcome")->setCurrentIndex(2);  // 失败
    EXPECT_EQ(history->rowCount(), 0);
    records->findChild<QComboBox*>("cbbHistoryOutcome")->setCurrentIndex(0);
    records->findChild<QLineEdit*>("edtHistoryAccount")->setText("nobody");
    EXPECT_EQ(history->rowCount(), 0);

    // A second run posts nothing: the pair is posted.
    Find<QPushButton>(window, "btn13")->click();
    ASSERT_TRUE(PumpUntil([&] { return Find<QPushButton>(window, "btn13")->isEnabled(); }, 30000));
    EXPECT_FALSE(Log().contains("成功发布文章")) << Log().toStdString();

    // The article list counts the accounts that posted each article.
    auto* tree = window->findChild<QTreeWidget*>("tvGroupList");
    // The first group is made current so that SelectedGroup returns the seeded group for
    // ShowLists.
    tree->setCurrentItem(tree->topLevelItem(0));
    window->ShowLists(window->SelectedGroup(), Lists::Articles);
    const TRecordListModel* articles = Find<TRecordList>(window, "lvAticles")->Model();
    ASSERT_EQ(articles->rowCount(), 1);
    // Column 6 holds 1 because one account, winunknown, has a posting mark for this article.
    EXPECT_EQ(articles->Text(0, 6), "1");
}

}  // namespace
