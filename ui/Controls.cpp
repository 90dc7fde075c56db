/*
 * AppendLog builds the line once with TWindow::LogLine, so the log box and DailyLog's file get the
 * same text; scrolling after the append keeps the newest line in view.
 */
#include "ui/Controls.h"

#include <QScrollBar>
#include <QTime>

#include "store/DailyLog.h"

void Controls::AppendLog(QPlainTextEdit* field, TWindow::TLog log, const QString& message) {
    const QString line = TWindow::LogLine(QTime::currentTime(), message);
    field->appendPlainText(line);
    field->verticalScrollBar()->setValue(field->verticalScrollBar()->maximum());
    DailyLog::Append(TWindow::LogName(log), line);
}
