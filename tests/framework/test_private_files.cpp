// The safe writer of files handed to the desktop: a folder of the user's own that no
// other user can make first, each view a new file in a folder of its own, names that
// stay in the folder, no link followed, and the views of ended programs removed.
#include "Errors.h"
#include "PrivateFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Points both XDG variables at temporary folders for each test. The files member is built before
// SetUp sets them, so PrivateFiles must look the folder up when it is called, not when it is
// constructed.
class PrivateFilesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        ASSERT_TRUE(cache.isValid());
        qputenv("XDG_RUNTIME_DIR", tmp.path().toUtf8());
        qputenv("XDG_CACHE_HOME", cache.path().toUtf8());
        folder = tmp.path() + QStringLiteral("/maintenance-TESTE");
    }
    void TearDown() override
    {
        qunsetenv("XDG_RUNTIME_DIR");
        qunsetenv("XDG_CACHE_HOME");
    }
    static QByteArray read(const QString &path)
    {
        QFile f(path);
        // The marker tells a file that cannot be opened from an empty one.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
    }
    // The view's folder must be a new one right inside the private folder.
    void expectView(const QString &path, const QString &file)
    {
        // Checks the shape of a path from the end: the file name, then a folder beginning with
        // this process's number and a dash, then the private folder.
        const QFileInfo f(path);
        EXPECT_EQ(f.fileName(), file);
        EXPECT_EQ(QFileInfo(f.path()).path(), folder) << path.toStdString();
        EXPECT_TRUE(QFileInfo(f.path()).fileName().startsWith(QString::number(::getpid()) + QLatin1Char('-')));
    }
    QTemporaryDir tmp, cache;
    QString folder;
    PrivateFiles files{QStringLiteral("TESTE")};
};

TEST_F(PrivateFilesTest, FolderIsMadeForTheOwnerAloneAndNamesStayInIt)
{
    EXPECT_EQ(files.folder(), folder);
    // folder() above has already made the folder. lstat looks at the entry itself, so a link in
    // its place would not pass as the folder it points to.
    struct stat st {};
    ASSERT_EQ(::lstat(QFile::encodeName(folder).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    // Both slashes separate folders whatever the system, and control characters are dropped:
    // "a\nb\tc.txt" becomes "abc.txt".
    const struct {
        const char *name, *file;
    } cases[] = {
        {"C:\\Documentos\\foto 1.jpg", "foto 1.jpg"}, {"../../etc/passwd", "passwd"}, {"..\\..\\x.txt", "x.txt"},
        {"a\nb\tc.txt", "abc.txt"},                   {"leia-me", "leia-me"},
    };
    for (const auto &c : cases) {
        const QString path = files.write(QString::fromUtf8(c.name), "x");
        expectView(path, QString::fromUtf8(c.file));
        EXPECT_EQ(QFileInfo(path).permissions() & (QFile::ReadOther | QFile::ReadGroup), 0) << c.name;
    }
    // Nothing usable is left of these names once folders and control characters are gone, so write
    // must throw and not invent a name.
    for (const char *bad : {"", "C:\\pasta\\", "..", "/tmp/.", "\n"})
        EXPECT_THROW(files.write(QString::fromUtf8(bad), "x"), Exception) << bad;
}

TEST_F(PrivateFilesTest, WithoutAPrivateRuntimeFolderTheUsersCacheIsUsed)
{
    // A runtime path that is empty or relative is not accepted, and the folder moves to the cache.
    for (const char *runtime : {"", "relativa"}) {
        qputenv("XDG_RUNTIME_DIR", runtime);
        EXPECT_EQ(files.folder(), cache.path() + QStringLiteral("/maintenance/TESTE")) << runtime;
    }
    // A runtime folder others may write into could hold a folder made by someone else first.
    ASSERT_EQ(::chmod(QFile::encodeName(tmp.path()).constData(), 01777), 0);
    qputenv("XDG_RUNTIME_DIR", tmp.path().toUtf8());
    EXPECT_EQ(files.folder(), cache.path() + QStringLiteral("/maintenance/TESTE"));
    // With the mode back at 0700 the same object returns to the runtime folder, so the choice is
    // made at each call and not remembered.
    ASSERT_EQ(::chmod(QFile::encodeName(tmp.path()).constData(), 0700), 0);
    EXPECT_EQ(files.folder(), folder);
}

TEST_F(PrivateFilesTest, EachViewIsANewFileUnderItsNameAndNoneIsRefusedForACount)
{
    QStringList paths;
    // Each file holds its own number, so a view that overwrote an earlier one would show in the
    // contents read below.
    for (int i = 0; i < 1200; ++i)
        paths << files.write(QStringLiteral("laudo.pdf"), QByteArray::number(i));
    EXPECT_EQ(QSet<QString>(paths.begin(), paths.end()).size(), 1200);
    for (int i : {0, 999, 1199}) {
        expectView(paths[i], QStringLiteral("laudo.pdf"));
        EXPECT_EQ(read(paths[i]), QByteArray::number(i));
    }
    // Given in pieces, the same.
    const QString pieces = files.write(QStringLiteral("partes.txt"), [](const PrivateFiles::Sink &put) {
        // The sink takes a pointer and a length: 3 bytes and then 4 give "um dois".
        put("um ", 3);
        put("dois", 4);
    });
    EXPECT_EQ(read(pieces), QByteArray("um dois"));
    // A failure while the pieces come leaves nothing behind.
    const int before = int(QDir(folder).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).size());
    // Four bytes have already been handed over when the exception comes. It must reach the caller,
    // and the view's folder must be gone, so the count of entries is the same as before.
    EXPECT_THROW(files.write(QStringLiteral("falha.txt"),
                             [](const PrivateFiles::Sink &put) {
                                 put("meio", 4);
                                 throw Exception(QStringLiteral("lido pela metade"));
                             }),
                 Exception);
    EXPECT_EQ(QDir(folder).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).size(), before);
}

TEST_F(PrivateFilesTest, ViewsOfProgramsThatEndedAreRemovedOthersStay)
{
    ASSERT_FALSE(files.folder().isEmpty());
    // A program that ended (no process can have a number that large).
    const QString gone = folder + QStringLiteral("/999999999-1");
    // The parent process is alive while the test runs, so its number stands for another running
    // program.
    const QString running = folder + QStringLiteral("/%1-1").arg(::getppid());
    const QString other = folder + QStringLiteral("/notas");
    for (const QString &d : {gone, running, other}) {
        ASSERT_TRUE(QDir().mkpath(d));
        QFile f(d + QStringLiteral("/a.txt"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    // Writing a view also clears those of ended programs; removeEndedViews has not been called yet
    // at this point.
    const QString mine = files.write(QStringLiteral("meu.txt"), "x");
    EXPECT_FALSE(QFile::exists(gone)) << "the ended program's view";
    EXPECT_TRUE(QFile::exists(running + QStringLiteral("/a.txt"))) << "a running program's view";
    EXPECT_TRUE(QFile::exists(other + QStringLiteral("/a.txt"))) << "what the program did not make";
    files.removeEndedViews();
    EXPECT_TRUE(QFile::exists(mine)) << "this program's own view";
}

TEST_F(PrivateFilesTest, FolderOpenToOthersOrALinkIsRefused)
{
    // The folder exists beforehand with a mode open to others. It must be refused as it is, not
    // taken over, and nothing may be written into it.
    ASSERT_TRUE(QDir().mkdir(folder));
    ::chmod(QFile::encodeName(folder).constData(), 0777);
    EXPECT_THROW(files.folder(), Exception);
    EXPECT_THROW(files.write(QStringLiteral("a.txt"), "x"), Exception);
    EXPECT_EQ(QDir(folder).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).size(), 0);

    ASSERT_TRUE(QDir().rmdir(folder));
    QTemporaryDir other;
    // Now the folder's name is a link to a directory that would itself be usable, so the refusal
    // has to come from the link.
    ASSERT_TRUE(QFile::link(other.path(), folder));
    try {
        files.write(QStringLiteral("a.txt"), "x");
        FAIL() << "wrote through a link";
    } catch (const Exception &e) {
        // The message is checked too, so that a failure for some other reason does not pass.
        EXPECT_TRUE(e.message().contains(QStringLiteral("link"))) << e.message().toStdString();
    }
    EXPECT_TRUE(QDir(other.path()).isEmpty());
}

} // namespace
