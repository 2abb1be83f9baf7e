// Opening a generated page: the opener's failure reaches the user as "Erreur n°".

#include "core/desktop_open.h"
#include "support/cli_runner.h"
#include "support/workspace.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace tolka;

namespace {

// An executable shell script named `name` in `dir` running `body`.
QString write_opener(const QString& dir, const QString& name, const QByteArray& body)
{
    // Returns the script's full path, or an empty string if the file cannot be created, which lets
    // a caller check the result.
    const QString path = QDir(dir).filePath(name);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return {};
    f.write("#!/bin/sh\n" + body + "\n");
    // Closing writes the buffered text to disk, so the script is complete before anything runs it.
    f.close();
    // A new file has no execute permission. The bits are added to the existing ones so that
    // reading stays allowed.
    f.setPermissions(f.permissions() | QFileDevice::ExeOwner | QFileDevice::ExeUser);
    return path;
}

} // namespace

class TstDesktopOpen : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void opener_verdict_data();
    void opener_verdict();
    void cli_reports_opener_failure();
};

void TstDesktopOpen::opener_verdict_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("code"); // 0: opened
    QTest::newRow("opened") << QByteArray("exit 0") << 0;
    QTest::newRow("no browser could open it") << QByteArray("exit 4") << 4;
    // The opener's exit status 2 is turned into the shell's code for a missing file, while the
    // status 4 of the row above is passed on unchanged.
    QTest::newRow("file not found") << QByteArray("exit 2") << int(ShellFileNotFound);
    // A browser started in the foreground does not end by itself, so an opener still running when
    // the wait is over counts as success.
    QTest::newRow("browser kept running in the foreground") << QByteArray("sleep 20") << 0;
    // The empty body tells the test to write no script and to use a path where nothing exists.
    QTest::newRow("opener missing") << QByteArray() << int(ShellNoAssociation);
}

void TstDesktopOpen::opener_verdict()
{
#ifdef Q_OS_WIN
    QSKIP("the opener is ShellExecute on Windows");
#endif
    QFETCH(QByteArray, body);
    QFETCH(int, code);
    QTemporaryDir dir;
    const QString page = dir.filePath(QStringLiteral("750000001.2024.decoupage.htm"));
    QFile(page).open(QIODevice::WriteOnly);
    const QString opener = body.isEmpty() ? dir.filePath(QStringLiteral("absent-opener"))
                                          : write_opener(dir.path(), QStringLiteral("opener"), body);
    QElapsedTimer timer;
    timer.start();
    // The last argument limits the wait. The "sleep 20" row would take 20 seconds without it and
    // exceed the 5000 ms allowed below.
    const std::optional<OpenFailure> failure = open_with_desktop(page, opener, 500);
    QVERIFY2(timer.elapsed() < 5000, "the wait for the opener is bounded");
    QCOMPARE(failure.has_value(), code != 0);
    if (failure) {
        QCOMPARE(failure->code, code);
        QVERIFY(!failure->description.isEmpty());
    }
}

// The command-line tool's --open goes through the desktop's opener (xdg-open, found on PATH).
void TstDesktopOpen::cli_reports_opener_failure()
{
#ifdef Q_OS_WIN
    QSKIP("the opener is ShellExecute on Windows");
#endif
    test::Workspace ws;
    ws.configure();
    QTemporaryDir bin;
    // The script carries the name of the desktop's default opener, so the tool finds it through
    // PATH in place of the real one.
    QVERIFY(!write_opener(bin.path(), default_opener(), "exit 4").isEmpty());
    const QByteArray path = qgetenv("PATH");
    // The script's folder goes in front, because the first match on PATH wins. The former value
    // stays behind it for the other programs.
    qputenv("PATH", QFile::encodeName(bin.path()) + ':' + path);
    const test::CliRun r = test::run_cli(ws.dir(), {QStringLiteral("breakdown"), QStringLiteral("--open")});
    // PATH is restored before the first comparison, because a failing QCOMPARE leaves the function
    // at once and would carry the changed value into later tests.
    qputenv("PATH", path);
    QCOMPARE(r.status, 2);
    QVERIFY2(r.err.startsWith(QStringLiteral("Erreur n°4 ")), qPrintable(r.err));
    // The page was generated before the opening failed, so its line is still printed although the
    // status is 2.
    QCOMPARE(r.out_lines().size(), 1);
}

QTEST_GUILESS_MAIN(TstDesktopOpen)
#include "tst_desktop_open.moc"
