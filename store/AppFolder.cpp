#include "store/AppFolder.h"

#include <QDir>
#include <QReadWriteLock>
#include <QStandardPaths>

namespace {

QReadWriteLock gLock;
QString gFolder;

}  // namespace

namespace AppFolder {

QString DefaultPath() {
    QString path = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    if (path.isEmpty()) {
        path = QDir::homePath() + "/.veltro";
    }
    return path;
}

void Set(const QString& folder) {
    QWriteLocker locker(&gLock);
    gFolder = QDir(folder).absolutePath();
}

QString Path() {
    {
        QReadLocker locker(&gLock);
        if (!gFolder.isEmpty()) {
            return gFolder;
        }
    }
    Set(DefaultPath());
    QReadLocker locker(&gLock);
    return gFolder;
}

QString File(const QString& relative) {
    return Path() + "/" + relative;
}

QStringList CreateLayout() {
    QStringList missing;
    QDir dir;
    for (const QString& folder : {Path(), File("db"), File("TBDetails"), File("Aticles")}) {
        if (!dir.mkpath(folder)) {
            missing << folder;
        }
    }
    return missing;
}

bool EnsureLayout() {
    return CreateLayout().isEmpty();
}

}  // namespace AppFolder
