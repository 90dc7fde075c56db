// List loading: 50,000 products in a group, time until lvAList is fully populated and time
// until its first rows are painted, against the time the sqlite3 command-line tool takes to run
// the same SELECT into a file, in the same run.
#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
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
constexpr int kRepeats = 5;

// Only what a list load needs of the window: its events are handled between batches.
class QuietWindow : public TWindow {
  public:
    void Log(TLog, const QString&) override {}
    void ShowInfo(const QString&) override {}
    bool AskYesNo(const QString&) override { return true; }
    void ShowSystemError() override {}
    void ProcessEvents() override { QApplication::processEvents(); }
};

// Notes when the list's rows are first painted.
class PaintWatch : public QObject {
  public:
    PaintWatch(const TRecordList& list, const QElapsedTimer& timer)
        : m_list(list), m_timer(timer) {}
    void Reset() { m_first = -1; }
    double First() const { return m_first; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Only the first paint that shows at least one row counts: paints of the emptied list
        // don't set it, and the m_first < 0 test keeps later paints from overwriting it until
        // Reset.
        if (event->type() == QEvent::Paint && m_first < 0 && m_list.Model()->rowCount() > 0) {
            m_first = m_timer.nsecsElapsed() / 1e6;
        }
        // The base filter lets the event through, so the viewport still paints as usual.
        return QObject::eventFilter(watched, event);
    }

  private:
    const TRecordList& m_list;
    const QElapsedTimer& m_timer;
    double m_first = -1;
};

void Fill(TStore& store, qint64 group) {
    // Each product's stored description is 600 'x' characters inside table markup, so every row
    // carries a sizeable text column.
    const QString block = QString("<table style=\"border:1px solid #ccc\"><tr><td>") +
                          QString(600, QChar('x')) + "</td></tr></table>";
    // One transaction around all 100,000 writes (an Add and a FetchSucceeded per product) commits
    // the fill once rather than row by row.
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
    // Set before QApplication exists so Qt picks the offscreen platform: the list is shown and
    // painted with no display.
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
    double first = 1e18;
    double peer = 1e18;
    QElapsedTimer timer;
    // The watch keeps references to list and timer, both declared earlier, so both outlive it.
    PaintWatch watch(list, timer);
    // Rows are painted on the viewport, so that is where paint events are caught.
    list.viewport()->installEventFilter(&watch);
    // Each measure keeps its own minimum over the repeats, so the printed load, first-paint and
    // sqlite3 times can come from different repeats.
    for (int r = 0; r < kRepeats; ++r) {
        list.Clear();
        // Pumping events here makes the empty list's paint happen before Reset and the timer
        // start, so it is never counted.
        QApplication::processEvents();  // the empty list is on screen
        watch.Reset();
        timer.start();
        // Products::List is called through this callback with the columns the list asks for,
        // passing each row to the list's handler.
        list.Load(
            [&](const QStringList& columns, const TRowReader::RowHandler& handler) {
                Products::List(store, group, columns, handler);
            },
            true, window);
        // The paint of the loaded rows falls inside the measured load time.
        QApplication::processEvents();  // the rows are on screen
        load = std::min(load, timer.nsecsElapsed() / 1e6);
        if (list.Model()->rowCount() != kProducts || watch.First() < 0) {
            std::fprintf(stderr, "lists: %d rows loaded, %s\n", list.Model()->rowCount(),
                         watch.First() < 0 ? "never painted" : "painted");
            return 1;
        }
        first = std::min(first, watch.First());

        QProcess sqlite;
        sqlite.setStandardOutputFile(out);
        // The same timer is reused for the sqlite3 run; the watch has already recorded its first
        // paint.
        timer.restart();
        // sqlite3 opens the store's database file itself and writes every column of the same rows
        // to the output file.
        sqlite.start("sqlite3", {StoreConnection::DatabasePath(), sql});
        if (!sqlite.waitForFinished(60000) || sqlite.exitCode() != 0) {
            std::fprintf(stderr, "lists: sqlite3 failed: %s\n",
                         sqlite.readAllStandardError().constData());
            return 1;
        }
        peer = std::min(peer, timer.nsecsElapsed() / 1e6);
    }
    std::printf(
        "lists: %d products into lvAList %.0f ms, first rows painted %.1f ms, sqlite3 into a file "
        "%.0f ms\n",
        kProducts, load, first, peer);
    // A ratio above 1 means the list took longer than sqlite3 writing the same rows to a file.
    std::printf("lists: load/sqlite3=%.2f first/sqlite3=%.2f\n", load / peer, first / peer);
    return 0;
}
