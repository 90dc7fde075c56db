#pragma once

#include <QDateTime>
#include <QString>

// The status logs kept on disk: every line of the window's logs, and of veltro-cli's, also goes
// to logs/YYYY-MM-DD.log in the data folder, one file a day, readable by its user alone, kept
// for kKeepDays days. A line that cannot be written is dropped: the log on screen is the
// record, the file its copy. Any thread.
namespace DailyLog {

inline constexpr int kKeepDays = 30;

// Appends "[channel] line" to the file of the given time's day; the first line of a day in
// this process removes the files older than kKeepDays.
void Append(const QString& channel, const QString& line,
            const QDateTime& when = QDateTime::currentDateTime());

// The file of the given day.
QString PathOf(const QDate& day);

}  // namespace DailyLog
