/*
 * Drives the four editor dialogs (code, rule, product, article) through the main window over a
 * store seeded with one row of each kind, so every seeded row has id 1 and a newly added rule gets
 * id 2. Drive installs the window's DialogHook, opens a dialog through a tab, and runs a test
 * script on the dialog once it is Ready; after the script, the tests read the stored rows afresh
 * through a new TStore. The helpers run script in the dialog's web page to switch between the
 * visual view and the code view, to append text in the editing iframe, and to click and type into
 * the code view with real input events. The tests check that bodies survive the editor unchanged,
 * that page scripts in a body never run, and which messages partial or refused saves show.
 */
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include "codegen/CodeTemplate.h"
#include "store/AppFolder.h"
#include "store/TextFile.h"
#include "tests/ui/UiSupport.h"
#include "ui/ArticleEditor.h"
#include "ui/Browser.h"
#include "ui/CodeEditor.h"
#include "ui/EditorDialog.h"
#include "ui/GroupTree.h"
#include "ui/ProductEditor.h"
#include "ui/RecordList.h"
#include "ui/RuleEditor.h"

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

// Each test starts from a shown main window whose first group is selected and whose product,
// article and code lists are loaded.
class EditorDialogs : public WindowTest {
  protected:
    void SetUp() override {
        WindowTest::SetUp();
        Open([](TStore& store) {
            const qint64 group = Group(store, "g");
            Products::TListedValues product;
            product.ATitle = "商品";
            product.ATaokeCode = "c";
            // The product is stored with a title, a description string and two links but no
            // description file, which the product tests rely on when they expect an empty body.
            Products::Save(store, Products::Add(store, group, false, product), "商品", "<b>old</b>",
                           "http://img/x.jpg", "http://s.click.taobao.com/x");
            Articles::ContentStored(store, Articles::Add(store, group, "文章", "l"));
            Codes::Add(store, group, "代码", "<p>code</p>");
            Rules::Add(store, "规则", "<b>|ATitle|</b>");
        });
        auto* tree = window->findChild<QTreeWidget*>("tvGroupList");
        ASSERT_NE(tree, nullptr);
        // ShowLists below reads SelectedGroup, so the group's tree item must be current first.
        tree->setCurrentItem(tree->topLevelItem(0));
        window->ShowLists(window->SelectedGroup(), Lists::Products);
        window->ShowLists(window->SelectedGroup(), Lists::Articles);
        window->ShowLists(window->SelectedGroup(), Lists::Codes);
    }

    // Opens a dialog through the window and lets script drive it; returns what the hook saw.
    template <typename Dialog>
    void Drive(const std::function<void()>& open, const std::function<void(Dialog&)>& script) {
        // Stays false if the window never calls the hook, so a dialog that never opened fails the
        // EXPECT_TRUE below.
        bool seen = false;
        // The hook captures seen and script by reference; they are locals of this call.
        window->DialogHook = [&](TEditorDialog& dialog) {
            auto* typed = dynamic_cast<Dialog*>(&dialog);
            // An ASSERT inside the hook returns only from the hook, which then leaves seen false,
            // so the failure also shows through the check after open.
            ASSERT_NE(typed, nullptr);
            ASSERT_TRUE(typed->Ready());
            seen = true;
            script(*typed);
        };
        open();
        EXPECT_TRUE(seen);
        // Clearing the hook keeps a later dialog from calling into the references of this finished
        // call.
        window->DialogHook = nullptr;
    }

    static QVariant Js(TEditorDialog& dialog, const QString& script) {
        // The result is the value of the script's last expression, which is why helper scripts end
        // with true.
        return dialog.webContent->Evaluate(script);
    }

    // A change in the editing frame, as typing at the end of the body makes one.
    static void EditInFrame(TEditorDialog& dialog) {
        // The trailing true proves the script ran to its end; a script that fails before it gives
        // no true.
        ASSERT_TRUE(Js(dialog,
                       "var d = EDiaryEditor.iframe.contentDocument;"
                       "d.body.appendChild(d.createTextNode('!')); true")
                        .toBool());
    }

    // The toolbar's "</>" switches between the visual view and the code view.
    static void ToggleCodeView(TEditorDialog& dialog, bool open) {
        // The toolbar button is clicked in the page, so the editor runs its own switch between
        // views.
        ASSERT_TRUE(
            Js(dialog,
               "document.querySelector('.jodit-toolbar-button_source button').click(); true")
                .toBool());
        // The code view counts as shown only when its text area exists and its container has a
        // height, since a hidden container has offsetHeight 0.
        const QString shown =
            "!!document.querySelector('textarea.jodit-source__mirror') && "
            "document.querySelector('.jodit-source').offsetHeight > 0";
        // Switching is waited for until it reaches the wanted state, open or closed.
        ASSERT_TRUE(PumpUntil([&] { return Js(dialog, shown).toBool() == open; }));
    }

    static QString CodeViewText(TEditorDialog& dialog) {
        return Js(dialog, "document.querySelector('textarea.jodit-source__mirror').value")
            .toString();
    }

    // A real mouse click into the code view's area, below its text, with the focus elsewhere.
    static void ClickBelowTheCode(TEditorDialog& dialog) {
        // The point is the middle of the code view's area, 8 pixels above its bottom; the third
        // value is true only when the text area ends above that point, so the click hits empty
        // area rather than text.
        const QString where =
            "var area = document.querySelector('.jodit-source').getBoundingClientRect();"
            "var text = document.querySelector('textarea.jodit-source__mirror')"
            "    .getBoundingClientRect();"
            "[Math.round(area.left + area.width / 2), Math.round(area.bottom - 8), "
            " text.bottom < area.bottom - 8]";
        // The text area takes the height of its text once the view has settled.
        QVariantList at;
        // The text area grows to its text only after the view settles, so the point is recomputed
        // until the third value holds.
        ASSERT_TRUE(PumpUntil([&] {
            at = Js(dialog, where).toList();
            return at.size() == 3 && at[2].toBool();
        })) << "the click lands below the text";
        // Focus is moved off first, so the wait below can only pass through the click.
        ASSERT_TRUE(Js(dialog, "document.activeElement.blur(); true").toBool());
        // The click goes to the widget that takes the browser view's input, at page coordinates
        // from the script.
        QTest::mouseClick(dialog.webContent->focusProxy(), Qt::LeftButton, {},
                          QPoint(at[0].toInt(), at[1].toInt()));
        // A click below the text must hand the focus to the text area, or the keys typed next go
        // elsewhere.
        ASSERT_TRUE(PumpUntil([&] {
            return Js(dialog, "document.activeElement.className").toString() ==
                   "jodit-source__mirror";
        }));
    }

    static void Type(TEditorDialog& dialog, const QString& text, const QString& expected) {
        // Real key events go to the focused text area, so the editor sees the text as typed rather
        // than set by script.
        QTest::keyClicks(dialog.webContent->focusProxy(), text);
        // Polled because keys arrive in the page asynchronously.
        EXPECT_TRUE(PumpUntil([&] { return CodeViewText(dialog) == expected; }))
            << CodeViewText(dialog).toStdString();
    }

    // The stored rows, read afresh.
    static Products::TProductRow Product(qint64 id) {
        // A new store each time reads what is on disk now, not what the window holds; a missing
        // row gives a default row.
        TStore store;
        return Products::Find(store, id).value_or(Products::TProductRow{});
    }
    static Articles::TArticleRow Article(qint64 id) {
        TStore store;
        return Articles::Find(store, id).value_or(Articles::TArticleRow{});
    }
    static Codes::TCodeRow Code(qint64 id) {
        TStore store;
        return Codes::Find(store, id).value_or(Codes::TCodeRow{});
    }
    static Rules::TRuleRow Rule(qint64 id) {
        TStore store;
        return Rules::Find(store, id).value_or(Rules::TRuleRow{});
    }
    static int RuleCount() {
        TStore store;
        // Counts every stored rule, the seeded one included.
        return static_cast<int>(Rules::All(store).size());
    }
};

TEST_F(EditorDialogs, TheEditorPageKeepsAnAffiliateBlockIntact) {
    Find<TRecordList>(window, "lvCode")->selectRow(0);
    Drive<TCodeEditor>([this] { Tab<TCodesTab>(window)->OpenCodeEditor(); },
                       [](TCodeEditor& dialog) {
                           // kBlock carries inline styles, cellpadding and nested tags; the body
                           // must come back byte for byte.
                           dialog.SetEditorBody(kBlock);
                           EXPECT_EQ(dialog.GetEditorBody(), kBlock);
                           dialog.reject();
                       });
    // The dialog was rejected, so the seeded code text must stay as stored.
    EXPECT_EQ(Code(1).TCode, "<p>code</p>") << "关闭 stores nothing";
}

TEST_F(EditorDialogs, TemplatesWithPlaceholdersInsideTagsSurviveTheEditor) {
    // Each template puts placeholders where an attribute would stand, such as inside an a or img
    // tag, which is not ordinary HTML attribute syntax.
    const QString templates[] = {
        "<a|ATaokeLink|>|ATitle|</a><a|ATaokeLink|>|ATitle|</a>",
        "<img|AImageLink|><img|AImageLink1| alt=\"x\">",
        "<a|ATaokeLink| target=\"_blank\"><img|AImageLink| border=\"0\"></a>|AticleContent|",
        "<div>|AHtmlContent|</div><p>|ADetailHtml|</p>",
        "<img alt=\"|ATitle|\" src=\"|AImageLink|\">",
        "<a href=\"|ATaokeLink|\" title=\"|ATitle| |APrice|\">|ATitle|</a>",
        "<a|ATaokeLink| title=\"|ATitle1|\"><img|AImageLink1||AImageLink2| alt=\"|ATitle2|\"></a>",
    };
    Find<TRecordList>(window, "lvRuleList")->selectRow(0);
    Drive<TRuleEditor>([this] { Tab<TRulesTab>(window)->OpenRuleEditor(false); },
                       [&templates](TRuleEditor& dialog) {
                           for (const QString& code : templates) {
                               SCOPED_TRACE(code.toStdString());
                               dialog.SetEditorBody(code);
                               EXPECT_EQ(dialog.GetEditorBody(), code);
                               // Edited in the visual view, the body comes back through the
                               // browser's own serialization.
                               EditInFrame(dialog);
                               // Appending in the frame makes the body come back through the
                               // browser's serialization, and it must still equal the template
                               // plus the appended exclamation mark.
                               EXPECT_EQ(dialog.GetEditorBody(), code + "!");
                           }
                           dialog.reject();
                       });
}

TEST_F(EditorDialogs, TheCodeViewKeepsWhatTheUserTypes) {
    const QString rule = "<li><a|ATaokeLink|>|ATitle|</a> |APrice|</li>";
    // Opened with true for a new rule, so the seeded rule keeps id 1 and this one is stored as id
    // 2.
    Drive<TRuleEditor>([this] { Tab<TRulesTab>(window)->OpenRuleEditor(true); },
                       [&](TRuleEditor& dialog) {
                           dialog.edtRName->setText("列表");
                           ToggleCodeView(dialog, true);
                           ClickBelowTheCode(dialog);
                           // The typed text and the expected view text are the same, so nothing
                           // was rewritten while typing.
                           Type(dialog, rule, rule);
                           dialog.Save();
                       });
    EXPECT_EQ(Rule(2).RCode, rule);
    const CodeTemplate::TProduct product{"商品", "http://s.click.taobao.com/x", "", "", "9.90"};
    // With title and link set and price 9.90, filling turns |ATaokeLink| into an href attribute
    // and |ATitle| and |APrice| into the title and price, giving the expected string.
    EXPECT_EQ(CodeTemplate::RemoveProductSlots(CodeTemplate::FillProductSlots(rule, product, "")),
              "<li><a href=\"http://s.click.taobao.com/x\" >商品</a> 9.90</li>");
}

TEST_F(EditorDialogs, TheCodeViewShowsTheUsersOwnSyntax) {
    const QString bodies[] = {
        "<p><a|ATaokeLink| target=\"_blank\">|ATitle|</a> 只要 |APrice| 元</p>\r\n"
        "<p><a|ATaokeLink1| target=\"_blank\">|ATitle1|</a> 只要 |APrice1| 元</p>",
        "<img alt=\"|ATitle|\" src=\"|AImageLink|\">",
        "<B>粗</B><img src=x alt='a'><p>no end tag",
    };
    Find<TRecordList>(window, "lvRuleList")->selectRow(0);
    Drive<TRuleEditor>([this] { Tab<TRulesTab>(window)->OpenRuleEditor(false); },
                       [&](TRuleEditor& dialog) {
                           for (const QString& body : bodies) {
                               SCOPED_TRACE(body.toStdString());
                               dialog.SetEditorBody(body);
                               ToggleCodeView(dialog, true);
                               // A text area shows every line break as LF.
                               EXPECT_EQ(CodeViewText(dialog), QString(body).replace("\r\n", "\n"));
                               ToggleCodeView(dialog, false);
                               // The third body has an uppercase tag, an unquoted attribute and an
                               // unclosed p; it must come back exactly, not normalized.
                               EXPECT_EQ(dialog.GetEditorBody(), body) << "and back unchanged";
                           }
                           // Typing after the text in the code view, then back to the visual view.
                           ToggleCodeView(dialog, true);
                           ClickBelowTheCode(dialog);
                           // The typed tag lands after the unclosed p of the third body, and the
                           // view text must be that body followed by it.
                           Type(dialog, "<i>|APrice1|</i>", bodies[2] + "<i>|APrice1|</i>");
                           ToggleCodeView(dialog, false);
                           EXPECT_EQ(dialog.GetEditorBody(), bodies[2] + "<i>|APrice1|</i>");
                           dialog.reject();
                       });
}

TEST_F(EditorDialogs, ScriptsOfABodyNeverRunInTheEditor) {
    const QString body =
        "<p>正文</p><img src=\"missing.png\" "
        "onerror=\"parent.veltroRan = 1; parent.document.title = 'ran'\">"
        "<script>parent.veltroRan = 2; parent.document.title = 'ran'</script>"
        "<svg onload=\"parent.veltroRan = 3\"></svg>";
    // The body is written to the article's text file so that the editor loads it from disk when it
    // opens.
    TextFile::Write(TextFile::ArticlePath(1), body);
    Find<TRecordList>(window, "lvAticles")->selectRow(0);
    Drive<TArticleEditor>(
        [this] { Tab<TCollectionTab>(window)->OpenArticleEditor(); },
        [&](TArticleEditor& dialog) {
            // The file read back ends with CRLF, so the body arrives with it.
            EXPECT_EQ(dialog.GetEditorBody(), body + "\r\n") << "the body as the file holds it";
            // The page's own listener on the image is called after the body's handler would
            // have been: once it saw the error, the handler had its chance.
            ASSERT_TRUE(Js(dialog, "EDiaryEditor.setBody(" + TBrowser::JsString(body) +
                                       ");"
                                       "EDiaryEditor.iframe.contentDocument.images[0]"
                                       "  .addEventListener('error', function () {"
                                       "    window.veltroErrorSeen = true; });"
                                       "true")
                            .toBool());
            ASSERT_TRUE(
                PumpUntil([&] { return Js(dialog, "window.veltroErrorSeen === true").toBool(); }));
            // veltroRan unset and the title still editor show that neither the onerror, the script
            // nor the svg onload ran.
            EXPECT_EQ(Js(dialog, "String(window.veltroRan) + ' ' + document.title").toString(),
                      "undefined editor");
            EditInFrame(dialog);
            dialog.Save();
        });
    // The handlers and the script are saved unchanged, with the appended exclamation mark and the
    // file's CRLF.
    EXPECT_EQ(TextFile::Read(TextFile::ArticlePath(1)), body + "!\r\n")
        << "handlers and scripts are kept as they were";
}

TEST_F(EditorDialogs, ASaveThatIsNotWholeSaysWhatWasKept) {
    // The product's description file cannot be written: the row is kept and the dialog says so.
    Find<TRecordList>(window, "lvAList")->selectRow(0);
    Drive<TProductEditor>([this] { Tab<TProductsTab>(window)->OpenProductEditor(); },
                          [&](TProductEditor& dialog) {
                              // A folder at the description file's path makes writing that file
                              // fail.
                              ASSERT_TRUE(QDir().mkpath(TextFile::DetailPath(1)));
                              dialog.txtTitle->setText("新标题");
                              dialog.Save();
                              EXPECT_EQ(Messages.last(),
                                        "info: 商品信息已保存，但正文未能写入文件，请重试！");
                              EXPECT_TRUE(dialog.isVisible());
                              dialog.reject();
                          });
    // The row part of the save stands although the file part failed.
    EXPECT_EQ(Product(1).ATitle, "新标题");
    EXPECT_EQ(Find<TRecordList>(window, "lvAList")->Model()->Text(0, 1), "新标题")
        << "the list shows the stored row";

    // The article was deleted while its editor was open: nothing is stored, nothing reloads.
    Find<TRecordList>(window, "lvAticles")->selectRow(0);
    Drive<TArticleEditor>([this] { Tab<TCollectionTab>(window)->OpenArticleEditor(); },
                          [&](TArticleEditor& dialog) {
                              TStore store;
                              // The row is deleted through a second store while the editor is open
                              // on it.
                              Articles::Delete(store, {1});
                              dialog.SetEditorBody("<p>x</p>");
                              dialog.Save();
                              EXPECT_EQ(Messages.last(), "info: 该文章已被删除，未能保存！");
                              EXPECT_TRUE(dialog.isVisible());
                              dialog.reject();
                          });
    // A refused save must not create the article's file.
    EXPECT_FALSE(QFile::exists(TextFile::ArticlePath(1)));
    // The list still shows one row because it was not reloaded after the refusal.
    EXPECT_EQ(Find<TRecordList>(window, "lvAticles")->Model()->rowCount(), 1)
        << "closed: the list is not reloaded";
    EXPECT_EQ(Errors(), 0);
}

TEST_F(EditorDialogs, RuleEditorRefusalsStoreNothingAndANewRuleReachesTheSelectors) {
    Drive<TRuleEditor>([this] { Tab<TRulesTab>(window)->OpenRuleEditor(true); },
                       [this](TRuleEditor& dialog) {
                           // A new rule editor starts with 26 lines in mmo1 and an empty name.
                           EXPECT_EQ(dialog.mmo1->toPlainText().split('\n').size(), 26);
                           EXPECT_EQ(dialog.edtRName->text(), "");
                           dialog.Save();
                           EXPECT_EQ(Messages.last(), "info: 请填写规则名称！");
                           dialog.edtRName->setText("  ");
                           // A name of spaces passes the name check, so the next refusal is about
                           // the empty body.
                           dialog.Save();
                           EXPECT_EQ(Messages.last(), "info: 请填写规则内容！");
                           EXPECT_TRUE(dialog.isVisible());
                           dialog.SetEditorBody("<a|ATaokeLink|>|ATitle|</a>");
                           dialog.Save();
                       });
    // One refused save after another stored nothing; only the last save added rule 2.
    EXPECT_EQ(RuleCount(), 2);
    EXPECT_EQ(Rule(2).RName, "  ") << "stored as typed";
    EXPECT_EQ(Rule(2).RCode, "<a|ATaokeLink|>|ATitle|</a>");
    // Three entries for two rules; the selection stays on index 0.
    EXPECT_EQ(Find<QComboBox>(window, "cbbRules")->count(), 3);
    EXPECT_EQ(Find<QComboBox>(window, "cbbRules")->currentIndex(), 0);
    EXPECT_EQ(Find<TRecordList>(window, "lvRuleList")->Model()->rowCount(), 2);

    Find<TRecordList>(window, "lvRuleList")->selectRow(0);
    Drive<TRuleEditor>([this] { Tab<TRulesTab>(window)->OpenRuleEditor(false); },
                       [](TRuleEditor& dialog) {
                           EXPECT_EQ(dialog.edtRName->text(), "规则");
                           EXPECT_EQ(dialog.GetEditorBody(), "<b>|ATitle|</b>");
                           dialog.edtRName->setText("规则改");
                           // Saving an existing rule updates rule 1 rather than adding one.
                           dialog.Save();
                       });
    EXPECT_EQ(Rule(1).RName, "规则改");
}

TEST_F(EditorDialogs, ProductDescriptionIsSavedUnderItsOwnKey) {
    Find<TRecordList>(window, "lvAList")->selectRow(0);
    Drive<TProductEditor>([this] { Tab<TProductsTab>(window)->OpenProductEditor(); },
                          [](TProductEditor& dialog) {
                              EXPECT_EQ(dialog.txtTitle->text(), "商品");
                              EXPECT_EQ(dialog.edtTaokeLink->text(), "http://s.click.taobao.com/x");
                              EXPECT_EQ(dialog.GetEditorBody(), "") << "no description file yet";
                              dialog.mmoHTML->setPlainText("<i>new</i>");
                              // The plain-text HTML field is previewed in a panel and saved as
                              // AHtmlContent, apart from the editor body.
                              dialog.PreviewHtml();
                              EXPECT_TRUE(dialog.pnlPreview->isVisible());
                              dialog.SetEditorBody("<p>宝贝详情</p>");
                              dialog.Save();
                          });
    // The editor body goes to the product's description file, stored with a trailing CRLF.
    EXPECT_EQ(TextFile::ReadIfExists(TextFile::DetailPath(1)), "<p>宝贝详情</p>\r\n");
    EXPECT_EQ(Product(1).AHtmlContent, "<i>new</i>");
    Find<TRecordList>(window, "lvAList")->selectRow(0);
    Drive<TProductEditor>([this] { Tab<TProductsTab>(window)->OpenProductEditor(); },
                          [](TProductEditor& dialog) {
                              // Reopening reads the file back; trimmed drops the trailing line
                              // break.
                              EXPECT_EQ(dialog.GetEditorBody().trimmed(), "<p>宝贝详情</p>");
                          });
}

TEST_F(EditorDialogs, ArticleEditorCreatesTheTextAndStoresTheFlags) {
    Find<TRecordList>(window, "lvAticles")->selectRow(0);
    Drive<TArticleEditor>([this] { Tab<TCollectionTab>(window)->OpenArticleEditor(); },
                          [](TArticleEditor& dialog) {
                              EXPECT_EQ(dialog.GetEditorBody(), "");
                              // The seeded article starts with chk1 checked; unchecking it stores
                              // IsPost false.
                              EXPECT_TRUE(dialog.chk1->isChecked());
                              dialog.chk1->setChecked(false);
                              dialog.SetEditorBody("<p>正文</p>");
                              dialog.Save();
                          });
    EXPECT_TRUE(QFile::exists(TextFile::ArticlePath(1)));
    EXPECT_EQ(Article(1).IsPost, false);
    // Saving the article's text marks it as IsChuli.
    EXPECT_EQ(Article(1).IsChuli, true);
    // Column 5 shows the IsPost flag as text after the list reloads.
    EXPECT_EQ(Find<TRecordList>(window, "lvAticles")->Model()->Text(0, 5), "否");
}

TEST_F(EditorDialogs, CodeEditorStoresAnEmptyTitle) {
    Find<TRecordList>(window, "lvCode")->selectRow(0);
    Drive<TCodeEditor>([this] { Tab<TCodesTab>(window)->OpenCodeEditor(); },
                       [](TCodeEditor& dialog) {
                           EXPECT_EQ(dialog.txtTitle->text(), "代码");
                           dialog.txtTitle->clear();
                           dialog.Save();
                       });
    // An empty title is stored as typed; the code text stays as it was.
    EXPECT_EQ(Code(1).TTitle, "");
    EXPECT_EQ(Code(1).TCode, "<p>code</p>");
}

TEST_F(EditorDialogs, SaveWaitsForTheBody) {
    TCodeEditor dialog(*window, *window->Store(), 1, "t", "<p>x</p>");
    // Save is disabled until Prepare has loaded the body into the page.
    EXPECT_FALSE(dialog.btnSave->isEnabled());
    dialog.show();
    ASSERT_TRUE(dialog.Prepare());
    EXPECT_TRUE(dialog.btnSave->isEnabled());
    TRuleEditor rule(*window, *window->Store(), 0, "", "");
    rule.show();
    // An empty body still counts as prepared, so a new rule can be saved.
    EXPECT_TRUE(rule.Prepare());
    EXPECT_TRUE(rule.btnSave->isEnabled());
}

}  // namespace
