#pragma once

#include <QWidget>

#include "engine/Run.h"

class QLabel;
class QProgressBar;
class QTimer;

// A run's progress beside its status log: a bar with "done / total" and the records per
// second. Shows at most ten updates a second however often the run reports, and hides itself
// a little while after the run has ended. Window thread only.
class TRunProgressBar : public QWidget {
    Q_OBJECT
  public:
    explicit TRunProgressBar(const QString& name, QWidget* parent = nullptr);

    void Show(const TRunProgress& progress);
    // What the bar shows now, "done / total".
    QString Text() const;
    // How long the final counts stay after a run has ended (tests shorten it).
    int LingerMs = 5000;

  private:
    void Paint();

    TRunProgress m_progress;
    bool m_dirty = false;
    QProgressBar* m_bar = nullptr;
    QLabel* m_rate = nullptr;
    QTimer* m_tick = nullptr;
    QTimer* m_linger = nullptr;
};
