#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringEncoder>

#include "store/AppFolder.h"
#include "store/RememberLogin.h"
#include "store/StoreError.h"
#include "store/TextFile.h"
#include "store/TextFunctions.h"
#include "tests/support/TestSupport.h"

namespace {

QByteArray Bytes(const QString& path) {
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return file.readAll();
}

void PutBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

class TextFileTest : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(QDir().mkpath(folder.Path() + "/TBDetails")); }
    TempDataFolder folder;
};

TEST_F(TextFileTest, PathsAreNamedByNumber) {
    EXPECT_EQ(TextFile::DetailPath(57), folder.Path() + "/TBDetails/57.txt");
    EXPECT_EQ(TextFile::ArticlePath(3), folder.Path() + "/Aticles/3.txt");
    EXPECT_EQ(TextFile::LoginPath(), folder.Path() + "/userinfo.tmp");
}

// Both ways of writing a file give the same file and fail alike; they differ only in when the
// data reaches the disk.
struct Writer {
    const char* name;
    void (*write)(const QString& path, QString text);
};
const Writer kWriters[] = {{"Write", &TextFile::Write},
                           {"WriteUnsynced", &TextFile::WriteUnsynced}};

TEST_F(TextFileTest, WritingEndsEveryLineWithCrLf) {
    struct Case {
        QString text;
        QByteArray bytes;
    } cases[] = {
        {"", ""},
        {"one", "one\r\n"},
        {"a\nb", "a\r\nb\r\n"},
        {"a\rb\r\n", "a\r\nb\r\n"},
        {"a\r\n\r\nb", "a\r\n\r\nb\r\n"},
        {"\n", "\r\n"},
        {"中文", "\xd6\xd0\xce\xc4\r\n"},
    };
    const QString path = TextFile::DetailPath(1);
    for (const Writer& writer : kWriters) {
        for (const Case& c : cases) {
            writer.write(path, c.text);
            EXPECT_EQ(Bytes(path), c.bytes) << writer.name << ": " << c.text.toStdString();
        }
        // Every text of up to three pieces among line ends, Chinese and a character GB18030
        // writes in four bytes, over an old file and as a new one: the file holds the text's
        // lines, each ended by CR LF, in the narrow code page, and its owner alone may read it.
        const QStringList pieces = {"a", "中", QString::fromUtf8("𠀀"), "\r", "\n"};
        QStringList texts;
        QStringList shorter = {""};
        for (int length = 1; length <= 3; ++length) {
            QStringList longer;
            for (const QString& text : shorter) {
                for (const QString& piece : pieces) {
                    longer << text + piece;
                }
            }
            texts << longer;
            shorter = longer;
        }
        const auto others = QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                            QFileDevice::ReadOther | QFileDevice::WriteOther;
        for (const bool replacing : {true, false}) {
            for (const QString& text : texts) {
                if (!replacing) {
                    ASSERT_TRUE(QFile::remove(path));
                }
                writer.write(path, text);
                ASSERT_EQ(Bytes(path), ToNarrow(TextFile::NormalizeLines(text)))
                    << writer.name << (replacing ? " over an old file: " : " as a new file: ")
                    << text.toStdString();
            }
            EXPECT_EQ(QFile::permissions(path) & others, 0) << writer.name;
            EXPECT_EQ(QDir(QFileInfo(path).path()).entryList(QDir::Files),
                      QStringList({"1.txt"}))
                << writer.name << ": nothing left beside the file";
        }
    }
}

TEST_F(TextFileTest, ReadingNormalizesLinesAndHonoursByteOrderMarks) {
    const QString path = TextFile::DetailPath(2);
    struct Case {
        QByteArray bytes;
        QString text;
    } cases[] = {
        {"l1\nl2\n", "l1\r\nl2\r\n"},
        {"l1\nl2", "l1\r\nl2\r\n"},
        {"\xEF\xBB\xBF\xE4\xB8\xAD\n", "中\r\n"},
        {QByteArray("\xFF\xFE\x2D\x4E\n\x00", 6), "中\r\n"},
        {QByteArray("\xFE\xFF\x4E\x2D\x00\n", 6), "中\r\n"},
        {"\xd6\xd0\xce\xc4", "中文\r\n"},
        {"", ""},
    };
    for (const Case& c : cases) {
        PutBytes(path, c.bytes);
        EXPECT_EQ(TextFile::Read(path), c.text) << c.bytes.toHex().toStdString();
    }
}

TEST_F(TextFileTest, CharactersOutsideGbkSurviveAndGbkFilesReadUnchanged) {
    const QString path = TextFile::DetailPath(3);
    const QString text = QString::fromUtf8("宝贝 𠀀𪚥 ₿ 한국어\r\n");
    TextFile::Write(path, text);
    EXPECT_EQ(TextFile::Read(path), text);

    QStringEncoder gbk("GBK");
    const QString gbkText = QString::fromUtf8("淘宝客推广，价格￥9.9\r\n");
    PutBytes(path, gbk.encode(gbkText));
    EXPECT_EQ(TextFile::Read(path), gbkText);
}

TEST_F(TextFileTest, MissingFilesAndFolders) {
    EXPECT_EQ(TextFile::ReadIfExists(TextFile::DetailPath(404)), QString());
    EXPECT_THROW(TextFile::Read(TextFile::DetailPath(404)), StoreError);
    for (const Writer& writer : kWriters) {
        EXPECT_THROW(writer.write(TextFile::ArticlePath(1), "x"), StoreError)
            << writer.name << ": the Aticles folder does not exist";
    }
    // A sync of a folder that cannot be opened says why, every time it is asked.
    TextFile::TFolderSync missing(AppFolder::File("Aticles"));
    EXPECT_TRUE(missing.Sync().contains("Aticles"));
    TextFile::TFolderSync present(AppFolder::File(""));
    EXPECT_EQ(present.Sync(), QString());
}

TEST_F(TextFileTest, RememberedLoginRoundTrip) {
    EXPECT_FALSE(RestoreLogin().has_value());
    RememberLogin("  淘客小王 ", " pass word ", true);
    const QByteArray bytes = Bytes(TextFile::LoginPath());
    EXPECT_TRUE(bytes.endsWith("\r\n"));
    EXPECT_EQ(bytes.count("\r\n"), 1);
    const auto login = RestoreLogin();
    ASSERT_TRUE(login.has_value());
    EXPECT_EQ(login->first, QString::fromUtf8("淘客小王"));
    EXPECT_EQ(login->second, "pass word");
    const auto others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther |
                        QFileDevice::WriteOther;
    EXPECT_EQ(QFile::permissions(TextFile::LoginPath()) & others, 0);
    EXPECT_TRUE(QFile::permissions(TextFile::LoginPath()) & QFileDevice::ReadOwner);

    RememberLogin("u", "p", false);
    EXPECT_FALSE(QFile::exists(TextFile::LoginPath()));
    EXPECT_FALSE(RestoreLogin().has_value());
}

TEST_F(TextFileTest, UnusableRememberedLoginsRestoreNothing) {
    RememberLogin("user", "pa=ss", true);
    EXPECT_EQ(RestoreLogin().value_or(std::pair<QString, QString>()).second, "pa=ss")
        << "split at the first =";
    for (const QByteArray& content :
         {QByteArray("not hex\r\n"), QByteArray(""), QByteArray("AB\r\n"), QByteArray("\r\n")}) {
        PutBytes(TextFile::LoginPath(), content);
        EXPECT_FALSE(RestoreLogin().has_value()) << content.constData();
    }
    // A file that other users could read is made private when it is written again.
    QFile::setPermissions(TextFile::LoginPath(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                     QFileDevice::ReadOther);
    RememberLogin("user", "pass", true);
    EXPECT_FALSE(QFile::permissions(TextFile::LoginPath()) & QFileDevice::ReadOther);
    ASSERT_TRUE(RestoreLogin().has_value());
}

// A text whose last character is an unpaired surrogate keeps it in the file, as the code page
// writes it (its substitute), like every other character.
TEST_F(TextFileTest, ALastUnpairedSurrogateIsWrittenLikeAnyCharacter) {
    ASSERT_TRUE(AppFolder::EnsureLayout());
    const QString path = TextFile::ArticlePath(7);
    const QString text = QString("a") + QChar(0xD800);
    for (const Writer& writer : kWriters) {
        writer.write(path, text);
        EXPECT_EQ(Bytes(path), ToNarrow(TextFile::NormalizeLines(text))) << writer.name;
    }
}

// A writer killed in the middle of a new file (here by a file-size limit's signal) leaves no
// cut file under the article's name for a reader to take as its text.
TEST_F(TextFileTest, AWriterKilledMidFileLeavesNoCutFileUnderItsName) {
    ASSERT_TRUE(AppFolder::EnsureLayout());
    const QString path = TextFile::ArticlePath(43);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        rlimit small{4096, 4096};
        ::setrlimit(RLIMIT_FSIZE, &small);
        std::signal(SIGXFSZ, SIG_DFL);
        TextFile::WriteUnsynced(path, QString("新").repeated(3000));
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_FALSE(QFileInfo::exists(path)) << QFileInfo(path).size() << " bytes";
}

// A write that cannot reach the disk (here a file-size limit, as a full disk or a quota would
// refuse it) fails and leaves the old file whole, or no file where there was none, with nothing
// of the new one beside it.
TEST_F(TextFileTest, AWriteThatCannotBeFlushedLeavesTheOldFile) {
    ASSERT_TRUE(AppFolder::EnsureLayout());
    const QString path = TextFile::ArticlePath(42);
    for (const Writer& writer : kWriters) {
        for (const bool oldFile : {true, false}) {
            QByteArray before;
            if (oldFile) {
                TextFile::Write(path, "旧的正文");
                before = Bytes(path);
            } else {
                QFile::remove(path);
            }
            rlimit saved{};
            ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
            const auto xfsz = std::signal(SIGXFSZ, SIG_IGN);
            rlimit small = saved;
            small.rlim_cur = 4096;
            ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
            bool refused = false;
            try {
                // held in the buffer until flushed
                writer.write(path, QString("新").repeated(3000));
            } catch (const StoreError&) {
                refused = true;
            }
            ::setrlimit(RLIMIT_FSIZE, &saved);
            std::signal(SIGXFSZ, xfsz);
            const char* const where = oldFile ? " over an old file" : " as a new file";
            EXPECT_TRUE(refused) << writer.name << where;
            EXPECT_EQ(QDir(QFileInfo(path).path()).entryList(QDir::Files),
                      oldFile ? QStringList({"42.txt"}) : QStringList())
                << writer.name << where;
            if (oldFile) {
                EXPECT_EQ(Bytes(path), before) << writer.name;
            }
        }
    }
}

}  // namespace
