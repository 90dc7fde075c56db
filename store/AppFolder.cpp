/*
 * Holds the process-wide data folder in gFolder behind a read-write lock. Path falls back lazily
 * to DefaultPath on first use, and File, CreateLayout and PrivacyWarning all build on Path.
 */
#include "store/AppFolder.h"

#include <QFileInfo>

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
        // Used when the platform names no writable data location.
        path = QDir::homePath() + "/.veltro";
    }
    return path;
}

void Set(const QString& folder) {
    QWriteLocker locker(&gLock);
    // Stored as an absolute path, so a later change of working directory does not move it.
    gFolder = QDir(folder).absolutePath();
}

QString Path() {
    {
        QReadLocker locker(&gLock);
        if (!gFolder.isEmpty()) {
            return gFolder;
        }
    }
    // The read lock is released before Set takes the write lock. A QReadWriteLock that held both
    // on one thread would deadlock.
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
        // mkpath also succeeds for a folder that already exists, so only failures are listed.
        if (!dir.mkpath(folder)) {
            missing << folder;
        }
    }
    return missing;
}

bool EnsureLayout() {
    return CreateLayout().isEmpty();
}

QString PrivacyWarning() {
    // Any group or other bit counts: a folder with mode 0755 has ReadGroup set and is named in the
    // warning.
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::ReadOther |
                                            QFileDevice::ExeGroup | QFileDevice::ExeOther |
                                            QFileDevice::WriteGroup | QFileDevice::WriteOther;
    QStringList open;
    for (const QString& path : {Path(), File("db/QTaokeDB.sqlite")}) {
        const QFileInfo info(path);
        if (info.exists() && (info.permissions() & others)) {
            open << path;
        }
    }
    if (open.isEmpty()) {
        return {};
    }
    return "警告：其他用户可以读取数据文件夹（其中有博客帐号的密码）：" + open.join("、") +
           "。可以用 chmod -R go-rwx '" + Path() + "' 改为只有自己可以读写。";
}

}  // namespace AppFolder
