// List loading: 50,000 products in a group, time until lvAList is fully populated, against the
// time the sqlite3 command-line tool takes to run the same SELECT into a file, in the same run.
#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>

#include "engine/Window.h"
#include "store/AppFolder.h"
#include "store/Connection.h"
#include "store/Groups.h"
#include "store/Products.h"
#include "store/Statement.h"
#include "store/Store.h"
#include "ui/ListColumns.h"
#include "ui/RecordList.h"

namespace {

constexpr int kProducts = 50000;
constexpr int kRepeats = 3;

// Only what a list load needs of the window: its events are handled between batches.
class QuietWindow : public TWindow {
  public:
    void Log(TLog, const QString&) override {}
    void ShowInfo(const QString&) override {}
    bool AskYesNo(const QString&) override { return true; }
    void ShowSystemError() override {}
    void ProcessEvents() override { QApplication::processEvents(); }
};

void Fill(TStore& store, qint64 group) {
    const QString block = QString("<table style=\"border:1px solid #ccc\"><tr><td>") +
                          QString(600, QChar('x')) + "</td></tr></table>";
    TTransaction filling(store);
    for (int i = 0; i < kProducts; ++i) {
        const qint64 product =
            Products::Add(store, group, false,
                          {QString("http://item.taobao.com/item.htm?id=%1").arg(100000 + i),
                           QString("http://img.alimama.cn/bao/uploaded/i%1.jpg").arg(i),
                           QString("2026新款夏季韩版修身显瘦连衣裙 女装 第%1款 包邮").arg(i),
                           QString("code%1").arg(i), QString::number(i % 500), "99.00", "5.50"});
        Products::FetchSucceeded(store, product, "http://s.click.taobao.com/t?e=x", block);
    }
    filling.Commit();
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    AppFolder::Set(dir.path());
    TStore store;
    const qint64 group = Groups::Add(store, "bench").value_or(0);
    Fill(store, group);

    TRecordList list("lvAList", ListColumns::Products(), true, false);
    list.resize(900, 600);
    list.show();
    QuietWindow window;
    // The peer reads the same rows as the list's gateway, every column.
    const QString sql = QString("SELECT * FROM Q_Aticles WHERE GId = %1 ORDER BY AId").arg(group);
    const QString out = dir.filePath("sqlite3.out");

    double load = 1e18;
    double peer = 1e18;
    for (int r = 0; r < kRepeats; ++r) {
        QElapsedTimer timer;
        timer.start();
        list.Load(
            [&](const QStringList& columns, const TRowReader::RowHandler& handler) {
                Products::List(store, group, columns, handler);
            },
            true, window);
        QApplication::processEvents();  // the rows are on screen
        load = std::min(load, timer.nsecsElapsed() / 1e6);
        if (list.Model()->rowCount() != kProducts) {
            std::fprintf(stderr, "lists: %d rows loaded\n", list.Model()->rowCount());
            return 1;
        }

        QProcess sqlite;
        sqlite.setStandardOutputFile(out);
        timer.restart();
        sqlite.start("sqlite3", {StoreConnection::DatabasePath(), sql});
        if (!sqlite.waitForFinished(60000) || sqlite.exitCode() != 0) {
            std::fprintf(stderr, "lists: sqlite3 failed: %s\n",
                         sqlite.readAllStandardError().constData());
            return 1;
        }
        peer = std::min(peer, timer.nsecsElapsed() / 1e6);
    }
    std::printf("lists: %d products into lvAList %.0f ms, sqlite3 into a file %.0f ms\n", kProducts,
                load, peer);
    std::printf("lists: load/sqlite3=%.2f\n", load / peer);
    return 0;
}
