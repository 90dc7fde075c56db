#include "store/TextFile.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#ifdef __linux__
#include <fcntl.h>
#include <unistd.h>
#endif

#include "store/AppFolder.h"
#include "store/StoreError.h"
#include "store/TextFunctions.h"

namespace TextFile {

namespace {

// The narrow bytes with every line ending in CR LF, as NormalizeLines does with a text. GB18030
// never uses the bytes of CR or LF inside a character, so the lines can be mended after
// encoding, one pass over bytes instead of a second copy of the text.
QByteArray CrLfLines(const QByteArray& bytes) {
    QByteArray out;
    out.reserve(bytes.size() + bytes.size() / 16 + 2);
    const char* p = bytes.constData();
    const char* const end = p + bytes.size();
    while (p < end) {
        const char* lf = static_cast<const char*>(std::memchr(p, '\n', end - p));
        const char* const stop = lf != nullptr ? lf : end;
        // A CR ends a line of its own, unless the LF follows it at once.
        while (const char* cr = static_cast<const char*>(std::memchr(p, '\r', stop - p))) {
            out.append(p, cr - p).append("\r\n", 2);
            p = cr + 1;
        }
        if (lf == nullptr) {
            if (p < end) {
                out.append(p, end - p).append("\r\n", 2);
            }
            break;
        }
        const bool crLf = p == lf && lf > bytes.constData() && lf[-1] == '\r';
        if (!crLf) {
            out.append(p, lf - p).append("\r\n", 2);
        }
        p = lf + 1;
    }
    return out;
}

// The text as its file holds it, lines ending in CR LF, in the narrow code page. The text is
// taken by value: a caller that moves it in keeps no copy while the bytes are made.
QByteArray FileBytes(QString text) {
    QByteArray narrow = ToNarrow(text);
    text = QString();
    return CrLfLines(narrow);
}

// Whether all the bytes reached the file itself, not only its buffer: a flush that failed (a
// full disk, a quota, a size limit) is told here rather than by a cut file.
bool WriteWhole(QFileDevice& file, const QByteArray& bytes) {
    return file.write(bytes) == bytes.size() && file.flush() &&
           file.error() == QFileDevice::NoError;
}

}  // namespace

QString DetailPath(qint64 product) {
    return AppFolder::File("TBDetails/" + QString::number(product) + ".txt");
}

QString ArticlePath(qint64 article) {
    return AppFolder::File("Aticles/" + QString::number(article) + ".txt");
}

QString LoginPath() {
    return AppFolder::File("userinfo.tmp");
}

QString NormalizeLines(const QString& text) {
    QString out;
    out.reserve(text.size() + text.size() / 16 + 2);
    qsizetype lineStart = 0;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (c == '\r' || c == '\n') {
            out += QStringView(text).mid(lineStart, i - lineStart);
            out += QLatin1String("\r\n");
            if (c == '\r' && i + 1 < n && text[i + 1] == '\n') {
                ++i;
            }
            lineStart = i + 1;
        }
    }
    if (lineStart < n) {
        out += QStringView(text).mid(lineStart);
        out += QLatin1String("\r\n");
    }
    return out;
}

void Write(const QString& path, QString text) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        throw StoreError("无法写入 " + path + "：" + file.errorString());
    }
    // The new file is its user's alone before any byte of it is written: the data folder holds
    // the blog passwords and the log-in.
    if (!file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        throw StoreError("无法设置权限 " + path + "：" + file.errorString());
    }
    const QByteArray bytes = FileBytes(std::move(text));
    // The data must reach the file before it takes the old one's place: commit() does not
    // report a flush that failed, and would put an empty or cut file where the old one was.
    if (!WriteWhole(file, bytes)) {
        const QString why = file.errorString();
        file.cancelWriting();
        throw StoreError("无法写入 " + path + "：" + why);
    }
    if (!file.commit()) {
        throw StoreError("无法写入 " + path + "：" + file.errorString());
    }
    if (QFileInfo(path).size() != bytes.size()) {
        throw StoreError("无法写入 " + path + "：文件不完整");
    }
}

#ifdef __linux__
namespace {

// All of the bytes into the open file; false with errno set when the file took fewer.
bool WriteAll(int fd, const QByteArray& bytes) {
    const char* p = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, static_cast<size_t>(left));
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        p += n;
        left -= n;
    }
    return true;
}

[[noreturn]] void FailWriting(const QString& path, int error) {
    throw StoreError("无法写入 " + path + "：" + QString::fromLocal8Bit(std::strerror(error)));
}

// The bytes go into a temporary beside the file, which then takes its name, or the old file's
// place, in one step: nothing but a whole file is ever found under the name, even after a
// crash in the middle, and a failed write leaves the old file as it was. The temporary is made
// readable by its owner alone before any byte is written.
void WriteTemporaryThenRename(const QString& path, const QByteArray& target,
                              const QByteArray& bytes) {
    QByteArray temporary = target + ".XXXXXX";
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) {
        FailWriting(path, errno);
    }
    int error = WriteAll(fd, bytes) ? 0 : errno;
    if (::close(fd) != 0 && error == 0) {
        error = errno;
    }
    if (error == 0 && ::rename(temporary.constData(), target.constData()) != 0) {
        error = errno;
    }
    if (error != 0) {
        ::unlink(temporary.constData());
        FailWriting(path, error);
    }
}

}  // namespace
#endif

void WriteUnsynced(const QString& path, QString text) {
#ifdef __linux__
    WriteTemporaryThenRename(path, QFile::encodeName(path), FileBytes(std::move(text)));
#else
    Write(path, std::move(text));
#endif
}

TFolderSync::TFolderSync(const QString& folder) : m_folder(folder) {
#ifdef __linux__
    m_fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (m_fd < 0) {
        m_openError = "无法打开 " + folder + "：" + QString::fromLocal8Bit(std::strerror(errno));
    }
#endif
}

TFolderSync::~TFolderSync() {
#ifdef __linux__
    if (m_fd >= 0) {
        ::close(m_fd);
    }
#endif
}

QString TFolderSync::Sync() {
#ifdef __linux__
    // The whole file system in one go: one journal commit for every file written meanwhile. It
    // reports a failed write-back that happened since the folder was opened.
    if (m_fd < 0) {
        return m_openError;
    }
    if (::syncfs(m_fd) != 0) {
        return "无法写入 " + m_folder + "：" + QString::fromLocal8Bit(std::strerror(errno));
    }
#endif
    return {};
}

QString Read(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        throw StoreError("无法读取 " + path + "：" + file.errorString());
    }
    const QByteArray bytes = file.readAll();
    QString text;
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        text = QString::fromUtf8(bytes.mid(3));
    } else if (bytes.startsWith("\xFF\xFE")) {
        QStringDecoder decoder(QStringConverter::Utf16LE);
        text = decoder.decode(bytes.mid(2));
    } else if (bytes.startsWith("\xFE\xFF")) {
        QStringDecoder decoder(QStringConverter::Utf16BE);
        text = decoder.decode(bytes.mid(2));
    } else {
        text = FromNarrow(bytes);
    }
    return NormalizeLines(text);
}

QString ReadIfExists(const QString& path) {
    return QFile::exists(path) ? Read(path) : QString();
}

}  // namespace TextFile
