// The safe writer of files handed to the desktop: a folder of the user's own, new
// files only, names that stay in the folder, and no link followed.
#include "Errors.h"
#include "PrivateFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

class PrivateFilesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        qputenv("TMPDIR", tmp.path().toUtf8());
        folder = tmp.path() + QStringLiteral("/TESTE-") + QString::number(::getuid());
    }
    void TearDown() override { qunsetenv("TMPDIR"); }
    static QByteArray read(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
    }
    QTemporaryDir tmp;
    QString folder;
    PrivateFiles files{QStringLiteral("TESTE")};
};

TEST_F(PrivateFilesTest, FolderIsMadeForTheOwnerAloneAndNamesStayInIt)
{
    EXPECT_EQ(files.folder(), folder);
    struct stat st {};
    ASSERT_EQ(::lstat(QFile::encodeName(folder).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    const struct {
        const char *name, *file;
    } cases[] = {
        {"C:\\Documentos\\foto 1.jpg", "foto 1.jpg"}, {"../../etc/passwd", "passwd"}, {"..\\..\\x.txt", "x.txt"},
        {"a\nb\tc.txt", "abc.txt"},                   {"leia-me", "leia-me"},
    };
    for (const auto &c : cases) {
        const QString path = files.write(QString::fromUtf8(c.name), "x");
        EXPECT_EQ(path, folder + QLatin1Char('/') + QString::fromUtf8(c.file)) << c.name;
        EXPECT_EQ(QFileInfo(path).permissions() & (QFile::ReadOther | QFile::ReadGroup), 0) << c.name;
    }
    for (const char *bad : {"", "C:\\pasta\\", "..", "/tmp/.", "\n"})
        EXPECT_THROW(files.write(QString::fromUtf8(bad), "x"), Exception) << bad;
}

TEST_F(PrivateFilesTest, EachWriteIsANewFileAndNoLinkIsFollowed)
{
    const QString first = files.write(QStringLiteral("laudo.pdf"), "um");
    const QString second = files.write(QStringLiteral("laudo.pdf"), "dois");
    EXPECT_EQ(second, folder + QStringLiteral("/laudo (2).pdf"));
    EXPECT_EQ(read(first), "um");
    EXPECT_EQ(read(second), "dois");

    // A link planted under the name about to be used: the victim's file stays as it was.
    const QString victim = tmp.path() + QStringLiteral("/vitima.txt");
    {
        QFile v(victim);
        ASSERT_TRUE(v.open(QIODevice::WriteOnly));
        v.write("dados da vítima");
    }
    ASSERT_TRUE(QFile::link(victim, folder + QStringLiteral("/nota.txt")));
    const QString written = files.write(QStringLiteral("nota.txt"), "anexo");
    EXPECT_EQ(written, folder + QStringLiteral("/nota (2).txt"));
    EXPECT_EQ(read(victim), QByteArray("dados da vítima"));
    EXPECT_EQ(read(written), "anexo");
}

TEST_F(PrivateFilesTest, FolderOpenToOthersOrALinkIsRefused)
{
    ASSERT_TRUE(QDir().mkdir(folder));
    ::chmod(QFile::encodeName(folder).constData(), 0777);
    EXPECT_THROW(files.folder(), Exception);
    EXPECT_THROW(files.write(QStringLiteral("a.txt"), "x"), Exception);
    EXPECT_FALSE(QFile::exists(folder + QStringLiteral("/a.txt")));

    ASSERT_TRUE(QDir().rmdir(folder));
    QTemporaryDir other;
    ASSERT_TRUE(QFile::link(other.path(), folder));
    try {
        files.write(QStringLiteral("a.txt"), "x");
        FAIL() << "wrote through a link";
    } catch (const Exception &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("link"))) << e.message().toStdString();
    }
    EXPECT_TRUE(QDir(other.path()).isEmpty());
}

} // namespace
