/*
 * Copies each log line into its day's file in the data folder's logs folder, under one lock so
 * lines from different threads do not interleave; the first line for a new day file removes the
 * older files.
 */
#include "store/DailyLog.h"

#include <QDir>
#include <QFile>
#include <mutex>

#include "store/AppFolder.h"

namespace DailyLog {

namespace {

constexpr char kFolder[] = "logs";
constexpr char kNameFormat[] = "yyyy-MM-dd";

// Removes the day files before the first day kept.
void Prune(const QDate& today) {
    // With kKeepDays 30 and today the 31st, firstKept is the 2nd, so today and the 29 days before
    // it stay.
    const QDate firstKept = today.addDays(-(kKeepDays - 1));
    QDir folder(AppFolder::File(kFolder));
    for (const QString& name : folder.entryList({"*.log"}, QDir::Files)) {
        // chopped(4) drops the ".log" ending; names that do not read as a date are left alone.
        const QDate day = QDate::fromString(name.chopped(4), kNameFormat);
        if (day.isValid() && day < firstKept) {
            folder.remove(name);
        }
    }
}

}  // namespace

QString PathOf(const QDate& day) {
    return AppFolder::File(QString(kFolder) + "/" + day.toString(kNameFormat) + ".log");
}

void Append(const QString& channel, const QString& line, const QDateTime& when) {
    static std::mutex lock;
    static QString prunedFor;  // the day file (folder and day) last pruned for
    const std::lock_guard<std::mutex> guard(lock);
    const QDate day = when.date();
    const QString path = PathOf(day);
    if (!QDir().mkpath(AppFolder::File(kFolder))) {
        return;
    }
    if (prunedFor != path) {
        prunedFor = path;
        Prune(day);
    }
    QFile file(path);
    if (!file.open(QIODevice::Append | QIODevice::Text)) {
        return;
    }
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    file.write(("[" + channel + "] " + line + "\n").toUtf8());
}

}  // namespace DailyLog
