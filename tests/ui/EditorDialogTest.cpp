#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTreeWidget>

#include "store/AppFolder.h"
#include "store/Statements.h"
#include "store/TextFile.h"
#include "tests/ui/UiSupport.h"
#include "ui/EditorDialog.h"
#include "ui/RecordList.h"
#include "ui/frmAticleEdit.h"
#include "ui/frmCodeEdit.h"
#include "ui/frmEdit.h"
#include "ui/frmRule.h"

namespace {

// An affiliate block as the code fetch builds them: a table with inline styles.
const QString kBlock =
    "<table style=\"border: 1px solid rgb(204, 204, 204); width: 300px;\" "
    "cellpadding=\"2\"><tbody><tr>"
    "<td style=\"text-align: center;\"><a href=\"http://s.click.taobao.com/t?e=1\" "
    "target=\"_blank\">"
    "<img src=\"http://img.alimama.cn/1.jpg\" style=\"border: 0px;\"></a></td><td><font "
    "color=\"#ff6600\">"
    "￥9.90</font></td></tr></tbody></table>";

class EditorDialogs : public WindowTest {
  protected:
    void SetUp() override {
        WindowTest::SetUp();
        Open([](TDM1& dm) {
            Exec(dm, "INSERT INTO Q_TaokeGroup(GName) VALUES('g')");
            Exec(dm,
                 "INSERT INTO Q_Aticles(GId,ATitle,ATaokeCode,ATaokeLink,AImageLink,AHtmlContent) "
                 "VALUES(1,'商品','c','http://s.click.taobao.com/x','http://img/x.jpg','<b>old</"
                 "b>')");
            Exec(dm,
                 "INSERT INTO Q_QAticles(GId,ATitle,ALink,IsChuli,IsSuccess,IsPost) "
                 "VALUES(1,'文章','l',-1,-1,-1)");
            Exec(dm, "INSERT INTO Q_TaokeCode(TTitle,TCode,Gid) VALUES('代码','<p>code</p>',1)");
            Exec(dm, "INSERT INTO Q_Rules(RName,RCode) VALUES('规则','<b>|ATitle|</b>')");
        });
        window->tvGroupList->setCurrentItem(window->tvGroupList->topLevelItem(0));
        window->LoadProductList();
        window->LoadArticleList();
        window->LoadCodeList();
    }

    // Opens a dialog through the window and lets script drive it; returns what the hook saw.
    template <typename Dialog>
    void Drive(const std::function<void()>& open, const std::function<void(Dialog&)>& script) {
        bool seen = false;
        window->DialogHook = [&](TEditorDialog& dialog) {
            auto* typed = dynamic_cast<Dialog*>(&dialog);
            ASSERT_NE(typed, nullptr);
            ASSERT_TRUE(typed->Ready());
            seen = true;
            script(*typed);
        };
        open();
        EXPECT_TRUE(seen);
        window->DialogHook = nullptr;
    }

    static QVariant Value(const QString& sql) {
        TDM1 dm;
        dm.qry1.Clear();
        dm.qry1.Add(sql);
        dm.qry1.Open();
        return dm.qry1.RecordCount() ? dm.qry1.Field(0) : QVariant();
    }
};

TEST_F(EditorDialogs, TheEditorPageKeepsAnAffiliateBlockIntact) {
    window->lvCode->selectRow(0);
    Drive<TForm17>([this] { window->OpenCodeEditor(); },
                   [](TForm17& dialog) {
                       dialog.SetEditorBody(kBlock);
                       EXPECT_EQ(dialog.GetEditorBody(), kBlock);
                       dialog.reject();
                   });
    EXPECT_EQ(Value("SELECT TCode FROM Q_TaokeCode").toString(), "<p>code</p>")
        << "关闭 stores nothing";
}

TEST_F(EditorDialogs, TemplatesWithPlaceholdersInsideTagsSurviveTheEditor) {
    const QString templates[] = {
        "<a|ATaokeLink|>|ATitle|</a><a|ATaokeLink|>|ATitle|</a>",
        "<img|AImageLink|><img|AImageLink1| alt=\"x\">",
        "<a|ATaokeLink| target=\"_blank\"><img|AImageLink| border=\"0\"></a>|AticleContent|",
        "<div>|AHtmlContent|</div><p>|ADetailHtml|</p>",
    };
    window->lvRuleList->selectRow(0);
    Drive<TForm2>([this] { window->OpenRuleEditor(false); },
                  [&templates](TForm2& dialog) {
                      for (const QString& code : templates) {
                          dialog.SetEditorBody(code);
                          EXPECT_EQ(dialog.GetEditorBody(), code);
                      }
                      dialog.reject();
                  });
}

TEST_F(EditorDialogs, RuleEditorRefusalsStoreNothingAndANewRuleReachesTheSelectors) {
    Drive<TForm2>([this] { window->OpenRuleEditor(true); },
                  [this](TForm2& dialog) {
                      EXPECT_EQ(dialog.mmo1->toPlainText().split('\n').size(), 26);
                      EXPECT_EQ(dialog.edtRName->text(), "");
                      dialog.Save();
                      EXPECT_EQ(Messages.last(), "info: 请填写规则名称！");
                      dialog.edtRName->setText("  ");
                      dialog.Save();
                      EXPECT_EQ(Messages.last(), "info: 请填写规则内容！");
                      EXPECT_TRUE(dialog.isVisible());
                      dialog.SetEditorBody("<a|ATaokeLink|>|ATitle|</a>");
                      dialog.Save();
                  });
    EXPECT_EQ(Value("SELECT COUNT(*) FROM Q_Rules").toInt(), 2);
    EXPECT_EQ(Value("SELECT RName FROM Q_Rules WHERE RId = 2").toString(), "  ")
        << "stored as typed";
    EXPECT_EQ(Value("SELECT RCode FROM Q_Rules WHERE RId = 2").toString(),
              "<a|ATaokeLink|>|ATitle|</a>");
    EXPECT_EQ(window->cbbRules->count(), 3);
    EXPECT_EQ(window->cbbRules->currentIndex(), 0);
    EXPECT_EQ(window->lvRuleList->Model()->rowCount(), 2);

    window->lvRuleList->selectRow(0);
    Drive<TForm2>([this] { window->OpenRuleEditor(false); },
                  [](TForm2& dialog) {
                      EXPECT_EQ(dialog.edtRName->text(), "规则");
                      EXPECT_EQ(dialog.GetEditorBody(), "<b>|ATitle|</b>");
                      dialog.edtRName->setText("规则改");
                      dialog.Save();
                  });
    EXPECT_EQ(Value("SELECT RName FROM Q_Rules WHERE RId = 1").toString(), "规则改");
}

TEST_F(EditorDialogs, ProductDescriptionIsSavedUnderItsOwnKey) {
    window->lvAList->selectRow(0);
    Drive<TForm7>([this] { window->OpenProductEditor(); },
                  [](TForm7& dialog) {
                      EXPECT_EQ(dialog.txtTitle->text(), "商品");
                      EXPECT_EQ(dialog.edtTaokeLink->text(), "http://s.click.taobao.com/x");
                      EXPECT_EQ(dialog.GetEditorBody(), "") << "no description file yet";
                      dialog.mmoHTML->setPlainText("<i>new</i>");
                      dialog.PreviewHtml();
                      EXPECT_TRUE(dialog.pnlPreview->isVisible());
                      dialog.SetEditorBody("<p>宝贝详情</p>");
                      dialog.Save();
                  });
    EXPECT_EQ(TextFile::ReadIfExists(TextFile::DetailPath(1)), "<p>宝贝详情</p>\r\n");
    EXPECT_EQ(Value("SELECT AHtmlContent FROM Q_Aticles WHERE AId = 1").toString(), "<i>new</i>");
    window->lvAList->selectRow(0);
    Drive<TForm7>(
        [this] { window->OpenProductEditor(); },
        [](TForm7& dialog) { EXPECT_EQ(dialog.GetEditorBody().trimmed(), "<p>宝贝详情</p>"); });
}

TEST_F(EditorDialogs, ArticleEditorCreatesTheTextAndStoresTheFlags) {
    window->lvAticles->selectRow(0);
    Drive<TForm3>([this] { window->OpenArticleEditor(); },
                  [](TForm3& dialog) {
                      EXPECT_EQ(dialog.GetEditorBody(), "");
                      EXPECT_TRUE(dialog.chk1->isChecked());
                      dialog.chk1->setChecked(false);
                      dialog.SetEditorBody("<p>正文</p>");
                      dialog.Save();
                  });
    EXPECT_TRUE(QFile::exists(TextFile::ArticlePath(1)));
    EXPECT_EQ(Value("SELECT IsPost FROM Q_QAticles").toInt(), 0);
    EXPECT_EQ(Value("SELECT IsChuli FROM Q_QAticles").toInt(), -1);
    EXPECT_EQ(window->lvAticles->Model()->Text(0, 5), "False");
}

TEST_F(EditorDialogs, CodeEditorStoresAnEmptyTitle) {
    window->lvCode->selectRow(0);
    Drive<TForm17>([this] { window->OpenCodeEditor(); },
                   [](TForm17& dialog) {
                       EXPECT_EQ(dialog.txtTitle->text(), "代码");
                       dialog.txtTitle->clear();
                       dialog.Save();
                   });
    EXPECT_EQ(Value("SELECT TTitle FROM Q_TaokeCode").toString(), "");
    EXPECT_EQ(Value("SELECT TCode FROM Q_TaokeCode").toString(), "<p>code</p>");
}

TEST_F(EditorDialogs, SaveWaitsForTheBody) {
    TForm17 dialog(*window, *window->Store(), 1, "t", "<p>x</p>");
    EXPECT_FALSE(dialog.btnSave->isEnabled());
    dialog.show();
    ASSERT_TRUE(dialog.Prepare());
    EXPECT_TRUE(dialog.btnSave->isEnabled());
    TForm2 rule(*window, *window->Store(), 0, "", "");
    rule.show();
    EXPECT_TRUE(rule.Prepare());
    EXPECT_TRUE(rule.btnSave->isEnabled());
}

}  // namespace
