// The comparison of a whole generated file with its reference file (tests/support/reference.h):
// a difference anywhere fails and is named by its first line.
#include "support/files.h"
#include "support/reference.h"

#include <QTemporaryDir>
#include <QTest>

using namespace tolka::test;

class TstReference : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void comparison_data();
    void comparison();
};

// The literal of the reference is cut after \xC9 because C++ would take the "c" that follows as
// one more hexadecimal digit. The rows derive from it, so they must change with the reference
// file.
void TstReference::comparison_data()
{
    // The reference tables/fields.tableau1c.csv, two CR LF lines in Windows-1252.
    const QByteArray reference = ";Type d'UO;Total;\xC9"
                                 "cho;x;\r\n\"Labo; nuit\"; ;2,5;\"say \"\"hi\"\"\";0;\r\n";
    QTest::addColumn<QByteArray>("made");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("same");
    QTest::addColumn<QString>("said");
    const QString fields = QStringLiteral("tables/fields.tableau1c.csv");
    QTest::newRow("same bytes") << reference << fields << true << QString();
    // The replacement works on a copy, the reference being const. "2,5" stands in the second line
    // only, hence the line named.
    QTest::newRow("one byte changed") << QByteArray(reference).replace("2,5", "2.5") << fields << false
                                      << QStringLiteral("line 2 of 2 made, 2 expected");
    // Both line ends change, yet the first differing line is the one reported.
    QTest::newRow("line end changed") << QByteArray(reference).replace("\r\n", "\n") << fields << false
                                      << QStringLiteral("line 1 of 2 made");
    QTest::newRow("last line end missing") << reference.chopped(2) << fields << false << QStringLiteral("line 2");
    // The added line has no counterpart, which the message shows as "(none)"; its CR LF is
    // expected in escaped form.
    QTest::newRow("line added") << reference + "x;\r\n"
                                << fields << false
                                << QStringLiteral("line 3 of 3 made, 2 expected:\n   made: x;\\r\\n\n   expected: (none)");
    QTest::newRow("no reference") << reference << QStringLiteral("tables/none.csv") << false
                                  << QStringLiteral("no reference");
}

void TstReference::comparison()
{
    QFETCH(QByteArray, made);
    QFETCH(QString, name);
    QFETCH(bool, same);
    QFETCH(QString, said);
    // An unset variable reads as 0 and the rows run; only the value 1 skips them.
    if (qEnvironmentVariableIntValue("TOLKA_UPDATE_REFERENCE") == 1)
        QSKIP("the references are being rewritten");
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("made.csv"));
    write_raw(path, made);
    QString difference;
    QCOMPARE(matches_reference(path, name, &difference), same);
    QVERIFY2(difference.contains(said), qPrintable(difference));
    // A mismatch must also tell where the made file can be found, under the reference's own name.
    if (!same)
        QVERIFY2(difference.contains(QStringLiteral("reference-actual/") + name), qPrintable(difference));
}

QTEST_GUILESS_MAIN(TstReference)
#include "tst_reference.moc"
