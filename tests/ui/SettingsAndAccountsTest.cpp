#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include "store/Accounts.h"
#include "store/Statements.h"
#include "store/TextFunctions.h"
#include "tests/ui/UiSupport.h"
#include "ui/AccountPanel.h"
#include "ui/RecordList.h"

namespace {

class SettingsAndAccounts : public WindowTest {
  protected:
    TAccountPanel* Panel() { return window->pnlUser; }
    void Fill(int type, int group, const QString& user, const QString& password,
              const QString& title = "t") {
        Panel()->cbb3->setCurrentIndex(type);
        Panel()->cbbSaveGroup->setCurrentIndex(group);
        Panel()->edtBlogUser->setText(user);
        Panel()->edtBlogPwd->setText(password);
        Panel()->edtBlogTitle->setText(title);
    }
    int Accounts() {
        TDM1 dm;
        dm.qry1.Clear();
        dm.qry1.Add("SELECT COUNT(*) FROM Q_BlogUsers");
        dm.qry1.Open();
        return dm.qry1.Field(0).toInt();
    }
};

TEST_F(SettingsAndAccounts, LibrariesSaveEmptyAndReset) {
    Open([](TDM1& dm) {
        Accounts::SaveSetting(dm, Accounts::kSimilarWords, "电影|*|影视\r\n好|*|佳");
    });
    EXPECT_EQ(window->mmoXJc->toPlainText(), "电影|*|影视\n好|*|佳");
    window->mmoXJc->setPlainText("changed");
    window->btn17->click();
    EXPECT_EQ(window->mmoXJc->toPlainText(), "电影|*|影视\n好|*|佳")
        << "重置 brings back the stored text";
    window->mmoXJc->clear();
    window->mmoWZL->setPlainText("博客|*|http://a\n");
    window->btn16->click();
    EXPECT_EQ(Messages, QStringList({"info: 保存设置成功！"}));
    TDM1 dm;
    EXPECT_EQ(Accounts::ReadSetting(dm, Accounts::kSimilarWords), "");
    EXPECT_EQ(Accounts::ReadSetting(dm, Accounts::kTextLinks), "博客|*|http://a\r\n");
}

TEST_F(SettingsAndAccounts, ThePanelOpensCentredWithAnEmptyList) {
    Open([](TDM1& dm) {
        const qint64 g = Group(dm, "g");
        Accounts::SaveAccount(dm, {0, g, 0, "u", "p", "", true});
    });
    window->btn6->click();
    EXPECT_TRUE(Panel()->isVisible());
    EXPECT_EQ(Panel()->lvBlogUsers->Model()->rowCount(), 0);
    const QWidget* parent = Panel()->parentWidget();
    EXPECT_EQ(Panel()->x(), (parent->width() - Panel()->width()) / 2);
    Panel()->btn8->click();
    EXPECT_FALSE(Panel()->isVisible());
}

TEST_F(SettingsAndAccounts, SavingRefusesInOrderThenAddsAndUpdates) {
    Open([](TDM1& dm) { Group(dm, "g"); });
    Fill(0, 0, "user", "pw");
    Panel()->SaveAccount();
    Fill(0, 1, "", "");
    Panel()->SaveAccount();
    Fill(0, 1, "user", "");
    Panel()->SaveAccount();
    EXPECT_EQ(Messages, QStringList({"info: 请先选择要保存的分组！", "info: 请填写博客帐号！",
                                     "info: 请填写博客密码！"}));
    EXPECT_EQ(Accounts(), 0);

    Fill(1, 1, "sina user", "密码");
    Panel()->SaveAccount();
    EXPECT_EQ(Messages.last(), "info: 保存成功！");
    const TRecordListModel* model = Panel()->lvBlogUsers->Model();
    ASSERT_EQ(model->rowCount(), 1);
    EXPECT_EQ(model->Text(0, 1), "新浪博客");
    EXPECT_NE(model->Text(0, 3), "密码") << "the list shows the scrambled text";
    EXPECT_EQ(FromNarrow(Unscramble(model->Text(0, 3), kBlogPasswordKey)), "密码");
    EXPECT_TRUE(Panel()->edtUId->text().isEmpty());

    Panel()->lvBlogUsers->selectRow(0);
    Panel()->EditSelected();
    EXPECT_EQ(Panel()->edtUId->text(), model->Key(0));
    EXPECT_EQ(Panel()->cbb3->currentText(), "新浪博客");
    EXPECT_EQ(Panel()->cbbSaveGroup->currentIndex(), 1);
    EXPECT_EQ(Panel()->edtBlogPwd->text(), "密码");
    const QString uid = Panel()->edtUId->text();
    Panel()->edtBlogTitle->setText("new title");
    Panel()->SaveAccount();
    EXPECT_EQ(Accounts(), 1);
    EXPECT_EQ(Panel()->lvBlogUsers->Model()->Key(0), uid);
    EXPECT_EQ(Panel()->lvBlogUsers->Model()->Text(0, 4), "new title");
    EXPECT_EQ(Panel()->cbb3->currentIndex(), 0) << "back in the add state";
    EXPECT_EQ(Panel()->cbbSaveGroup->currentIndex(), 0);
    EXPECT_TRUE(Panel()->edtUId->text().isEmpty());
}

TEST_F(SettingsAndAccounts, AnAccountOfADeletedGroupLoadsWithoutAGroup) {
    Open([](TDM1& dm) {
        Group(dm, "kept");
        Accounts::SaveAccount(dm, {0, 99, 0, "orphan", "p", "", true});
    });
    Panel()->btn9->click();
    Panel()->lvBlogUsers->selectRow(0);
    Panel()->EditSelected();
    EXPECT_EQ(Panel()->cbbSaveGroup->currentIndex(), 0);
    EXPECT_EQ(Panel()->edtBlogUser->text(), "orphan");
}

TEST_F(SettingsAndAccounts, SearchesAndDeletions) {
    Open([](TDM1& dm) {
        const qint64 g1 = Group(dm, "g1");
        const qint64 g2 = Group(dm, "g2");
        for (const auto& [group, name] :
             {std::pair{g1, "abc1"}, std::pair{g1, "zzz"}, std::pair{g2, "abc2"}}) {
            Accounts::SaveAccount(dm, {0, group, 0, name, "p", "", true});
        }
    });
    Panel()->DeleteListed();
    EXPECT_TRUE(Messages.isEmpty()) << "an empty list asks nothing";

    Panel()->cbbGrp->setCurrentIndex(1);
    Panel()->edtSUser->setText("abc");
    Panel()->btn9->click();
    ASSERT_EQ(Panel()->lvBlogUsers->Model()->rowCount(), 1);
    Panel()->DeleteListed();
    EXPECT_EQ(Messages.first(), "ask: 确定要删除该列表所有用户吗？");
    EXPECT_EQ(Panel()->lvBlogUsers->Model()->rowCount(), 0);
    EXPECT_EQ(Accounts(), 2);

    Panel()->edtSUser->setText("it's");
    Panel()->btn9->click();
    EXPECT_EQ(Errors(), 0) << "a quote is just a character";

    Panel()->cbbGrp->setCurrentIndex(0);
    Panel()->edtSUser->clear();
    Panel()->btn9->click();
    ASSERT_EQ(Panel()->lvBlogUsers->Model()->rowCount(), 2);
    Panel()->lvBlogUsers->selectRow(0);
    Answers = {false};
    Panel()->DeleteSelected();
    EXPECT_EQ(Accounts(), 2);
    Panel()->DeleteSelected();
    EXPECT_EQ(Accounts(), 1);
    EXPECT_EQ(Panel()->lvBlogUsers->Model()->rowCount(), 1);
    EXPECT_EQ(Messages.last(), "info: 删除用户成功!");

    Messages.clear();
    Answers = {false};
    Panel()->DeleteListed();
    EXPECT_EQ(Messages, QStringList({"ask: 确定要删除该列表所有用户吗？（将删除全部1个用户）"}));
    EXPECT_EQ(Accounts(), 1);
}

TEST_F(SettingsAndAccounts, GeneratingCodeFromTheProductTab) {
    Open([](TDM1& dm) {
        const qint64 g = Group(dm, "g");
        dm.qry1.Clear();
        dm.qry1.Add("INSERT INTO Q_Rules(RName,RCode) VALUES('r','<b>|ATitle|</b>')");
        dm.qry1.ExecSQL();
        dm.qry1.Clear();
        dm.qry1.Add(
            QString("INSERT INTO Q_Aticles(GId,ATitle,ATaokeCode) VALUES(%1,'商品','c')").arg(g));
        dm.qry1.ExecSQL();
    });
    window->LoadProductList();
    window->btn3->click();
    EXPECT_EQ(Messages, QStringList({"info: 请先填写代码标题！"}));
    window->edtCTitle->setText("代码");
    window->lvAList->Model()->SetAllChecked(true);
    window->cbbRules->setCurrentIndex(1);
    window->cbb2->setCurrentIndex(1);
    window->btn3->click();
    EXPECT_EQ(window->mmoGCode->toPlainText(), "<b>商品</b>");
    EXPECT_EQ(Messages.last(), "info: 保存淘客代码成功！");
    EXPECT_EQ(window->lvCode->Model()->rowCount(), 1);
    EXPECT_TRUE(window->mmos->toPlainText().endsWith(" - 保存淘客代码成功..."));
}

}  // namespace
