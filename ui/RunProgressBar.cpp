/*
 * Shows a run's counts without repainting on every report. Show stores the latest counts and marks
 * them dirty; a 100 ms tick repaints while new counts keep arriving and stops itself on a tick
 * that finds none. An inactive report paints at once and starts a single-shot linger timer, which
 * hides the widget only if no run has become active since. Paint turns the stored counts into the
 * bar's range, value and caption, the rate label and the tooltip.
 */
#include "ui/RunProgressBar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QTimer>

TRunProgressBar::TRunProgressBar(const QString& name, QWidget* parent) : QWidget(parent) {
    setObjectName(name);
    m_bar = new QProgressBar;
    m_bar->setObjectName(name + "Bar");
    m_bar->setFormat("%v / %m");
    m_bar->setTextVisible(true);
    m_rate = new QLabel;
    m_rate->setObjectName(name + "Rate");
    m_rate->setMinimumWidth(90);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_bar, 1);
    layout->addWidget(m_rate);
    m_tick = new QTimer(this);
    m_tick->setInterval(100);
    connect(m_tick, &QTimer::timeout, this, [this] {
        if (m_dirty) {
            Paint();
        } else {
            m_tick->stop();
        }
    });
    m_linger = new QTimer(this);
    m_linger->setSingleShot(true);
    connect(m_linger, &QTimer::timeout, this, [this] {
        if (!m_progress.Active) {
            hide();
        }
    });
    hide();
}

void TRunProgressBar::Show(const TRunProgress& progress) {
    m_progress = progress;
    m_dirty = true;
    if (!progress.Active) {
        // The end is shown at once, and stays for a while.
        Paint();
        m_linger->start(LingerMs);
        return;
    }
    m_linger->stop();
    // The first report after hiding paints at once; later reports only mark the counts dirty and
    // make sure the tick is running.
    if (isHidden()) {
        show();
        Paint();
    } else if (!m_tick->isActive()) {
        m_tick->start();
    }
}

void TRunProgressBar::Paint() {
    m_dirty = false;
    // Queued is raised to at least 1 so the range stays valid and the value is clamped to it: Done
    // 7 with Queued 0 shows a full bar of 1, while the caption still reads 7 / 0.
    m_bar->setRange(0, std::max(m_progress.Queued, 1));
    m_bar->setValue(std::min(m_progress.Done, std::max(m_progress.Queued, 1)));
    m_bar->setFormat(QString("%1 / %2").arg(m_progress.Done).arg(m_progress.Queued));
    m_rate->setText(QString("%1 条/秒").arg(m_progress.Rate(), 0, 'f', 1));
    setToolTip(QString("成功 %1，失败 %2").arg(m_progress.Stored).arg(m_progress.Failed));
}

QString TRunProgressBar::Text() const {
    return m_bar->text();
}
