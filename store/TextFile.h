#pragma once

#include <QString>

// The side files of the data folder: one description per product (TBDetails/<AId>.txt), one
// text per collected article (Aticles/<AId>.txt), and the remembered log-in (userinfo.tmp).
// Every line is written followed by CR LF in the narrow code page (GB18030) without a
// byte-order mark; reading honours a UTF-8 or UTF-16 byte-order mark. Safe on any thread.
namespace TextFile {

QString DetailPath(qint64 product);
QString ArticlePath(qint64 article);
QString LoginPath();

// Splits at CR, LF or CR LF and joins again with CR LF after every line.
QString NormalizeLines(const QString& text);

// Creates or replaces the file whole: the text goes to a new file that then takes the old
// one's place, so a failed write leaves the previous file as it was. Raises StoreError when it
// cannot be written (for instance when its folder is missing). The file is readable by its owner
// alone. The text is taken by value: a caller that moves it in keeps no copy.
void Write(const QString& path, QString text);

// Write without waiting for the disk: the file takes its name, or the old one's place, whole,
// and its data reaches the disk with the next sync of its folder (TFolderSync). For files whose
// record is marked only after such a sync, so that many of them reach the disk together. Raises
// StoreError as Write does, leaving nothing of the new file behind. Where no folder sync is to
// be had, the same as Write.
void WriteUnsynced(const QString& path, QString text);

// Puts what was written into a folder on disk: everything written there before a Sync is on disk
// when it returns. Made before the files are written, so that it also learns of a failure to
// write any of them back. Sync runs on any thread, one call at a time.
class TFolderSync {
  public:
    // A folder that cannot be opened makes every Sync fail with the reason.
    explicit TFolderSync(const QString& folder);
    ~TFolderSync();
    TFolderSync(const TFolderSync&) = delete;
    TFolderSync& operator=(const TFolderSync&) = delete;

    // Empty when done, otherwise why not.
    QString Sync();

  private:
    QString m_folder;
    QString m_openError;
    int m_fd = -1;
};

// The whole file, lines ending in CR LF; raises StoreError when it cannot be read.
QString Read(const QString& path);

// Read, or an empty text when the file does not exist.
QString ReadIfExists(const QString& path);

}  // namespace TextFile
