// Replacing a file with content written out piece by piece as it is made: the
// result is the pieces in order wherever the name leads, and any failure on
// the way leaves the old file and its folder exactly as they were.
#include "common/Tmpfs.h"

#include "storage/FileIO.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A file that cannot be opened reads as empty, so a match with non-empty content also proves that
// the file is there.
QByteArray ReadAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool WriteFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// The mask keeps the permission, set-id and sticky bits and drops the file type. A failed stat
// gives -1, which no masked mode can equal.
int ModeOf(const QString &path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}

// Pieces of different sizes, one larger than a write of the schedule writer.
QList<QByteArray> Pieces()
{
    // The empty piece in the middle must neither end the file nor count as a failure. Together the
    // pieces make 3 + 2,500,000 + 0 + 70,001 = 2,570,004 bytes.
    return {QByteArray(3, 'a'), QByteArray(2'500'000, 'b'), QByteArray(), QByteArray(70'001, 'c')};
}

ByteProducer Producing(const QList<QByteArray> &pieces, int failAfter = -1)
{
    // The pieces are captured by value, so the producer stays usable once a temporary list passed
    // in is gone. failAfter is the index of the piece it stops before: 2 hands over pieces 0 and
    // 1, and -1 matches no index.
    return [pieces, failAfter](const ByteSink &write) {
        for (int i = 0; i < pieces.size(); ++i) {
            if (i == failAfter)
                return false;
            // A sink that refuses a piece ends the run at once, and the false return passes that
            // on to the caller.
            if (!write(pieces[i].constData(), pieces[i].size()))
                return false;
        }
        return true;
    };
}

} // namespace

class TestReplaceFile : public QObject {
    Q_OBJECT

private slots:
    void piecesMakeTheFile_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("new file") << "new";
        QTest::newRow("existing file") << "existing";
        QTest::newRow("through a symbolic link") << "link";
        QTest::newRow("with a second hard link") << "hard link";
    }
    void piecesMakeTheFile()
    {
        QFETCH(QString, kind);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("term.xml"));
        const QString target = dir.filePath(QStringLiteral("target.xml"));
        const QString other = dir.filePath(QStringLiteral("other.xml"));
        // Longer than the 2,570,004 new bytes, so a tail of old content left behind would show.
        const QByteArray old(4'000'000, 'o');
        if (kind == "existing" || kind == "hard link") {
            QVERIFY(WriteFile(path, old));
            // 0640 differs from the 0644 a new file gets under the common umask of 022, so a lost
            // mode is noticed.
            QCOMPARE(::chmod(QFile::encodeName(path).constData(), 0640), 0);
        }
        if (kind == "hard link")
            QCOMPARE(::link(QFile::encodeName(path).constData(), QFile::encodeName(other).constData()), 0);
        if (kind == "link") {
            QVERIFY(WriteFile(target, old));
            QVERIFY(QFile::link(target, path));
        }

        QString error;
        QVERIFY2(ReplaceFile(path, Producing(Pieces()), &error), qPrintable(error));
        QCOMPARE(ReadAll(path), Pieces().join());
        if (kind == "existing" || kind == "hard link")
            QCOMPARE(ModeOf(path), 0640);
        if (kind == "hard link")
            QCOMPARE(ReadAll(other), old); // the other name keeps the old file
        if (kind == "link") {
            QVERIFY(QFileInfo(path).isSymLink());
            QCOMPARE(QFileInfo(path).symLinkTarget(), target);
        }
        // The folder may hold only the names this case made, so a working file left under another
        // listed name fails the comparison.
        QStringList expected{QStringLiteral("term.xml")};
        if (kind == "hard link")
            expected.prepend(QStringLiteral("other.xml"));
        if (kind == "link")
            expected.append(QStringLiteral("target.xml"));
        expected.sort();
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::System, QDir::Name), expected);
    }

    // The producer gives up after some pieces are already on disk.
    void failedProducerKeepsTheOldFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("term.xml"));
        const QByteArray old(3'000'000, 'o');
        QVERIFY(WriteFile(path, old));
        // A marker text: a producer that gives up is no write error, so the string must come back
        // unchanged.
        QString error = QStringLiteral("untouched");
        QVERIFY(!ReplaceFile(path, Producing(Pieces(), 2), &error));
        QCOMPARE(error, QStringLiteral("untouched"));
        QCOMPARE(ReadAll(path), old);
        // Hidden files are listed too, so a leftover whose name starts with a dot is caught.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("term.xml")});
    }

    // The disk fills up after the first pieces: the write says why.
    void fullDiskMidwayKeepsTheOldFile()
    {
        QTemporaryDir dir;
        const QString disk = dir.filePath(QStringLiteral("disk"));
        // Of 4,194,304 bytes the old file takes 2,000,000. Beside it two pieces of 1,000,000 fit
        // and the third does not; with the old file removed, all four fit.
        TmpfsMount mount(disk, 4 * 1024 * 1024);
        if (!mount.IsMounted())
            QSKIP("no tmpfs mount here");
        const QString path = disk + QStringLiteral("/term.xml");
        const QByteArray old(2'000'000, 'o');
        QVERIFY(WriteFile(path, old));
        QList<QByteArray> pieces;
        for (int i = 0; i < 4; ++i)
            pieces.append(QByteArray(1'000'000, char('0' + i)));
        QString error;
        QVERIFY(!ReplaceFile(path, Producing(pieces), &error));
        QCOMPARE(error, QString::fromLocal8Bit(std::strerror(ENOSPC)));
        QCOMPARE(ReadAll(path), old);
        QCOMPARE(QDir(disk).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("term.xml")});
        // With the room back, the same pieces replace it.
        QVERIFY(QFile::remove(path));
        QVERIFY2(ReplaceFile(path, Producing(pieces), &error), qPrintable(error));
        QCOMPARE(ReadAll(path), pieces.join());
    }
};

QTEST_GUILESS_MAIN(TestReplaceFile)
#include "tst_replacefile.moc"
