// tolka-cli workbook and pdf: the file written and its path printed, or why not, with the
// exit statuses of the other commands.
#include "handover_fixture.h"
#include "support/cli_runner.h"
#include "tables/cell_store.h"

#include <QDir>
#include <QFile>

using namespace tolka;

namespace {

// The start of the message counted in the command's error output, compared with the shortages
// column of each data row.
const QString k_shortage = QStringLiteral("Pb lors de la réalisation du tableau");

// What the workspace holds before the command runs; FolderInTheWay also has computed tables, so
// only the writing can fail there.
enum class Stored { Tables, Nothing, LackingACell, FolderInTheWay };

} // namespace

// Test data columns carry their values through Qt's meta-type system, and this macro has to stand
// outside any namespace.
Q_DECLARE_METATYPE(Stored)

class HandoverCliTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void command_data();
    void command();
};

void HandoverCliTest::command_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("ending");
    QTest::addColumn<Stored>("stored");
    QTest::addColumn<QStringList>("extra");
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("written");
    QTest::addColumn<int>("shortages");
    for (const char* command : {"workbook", "pdf"}) {
        const QString c = QString::fromLatin1(command);
        const QString ending = c == QLatin1String("pdf") ? QStringLiteral(".tableaux.pdf")
                                                         : QStringLiteral(".tableaux.xlsx");
        // Fills the first two columns, so each line below gives the other five in order: stored,
        // extra, status, written, shortages. Two commands by five cases make ten rows, named like
        // "pdf every table".
        const auto row = [&](const char* name) -> QTestData& {
            return QTest::addRow("%s %s", command, name) << c << ending;
        };
        row("every table") << Stored::Tables << QStringList{} << 0 << true << 0;
        row("no table has cells") << Stored::Nothing << QStringList{} << 2 << false << 1;
        // Status 2 does not mean that no file exists: with one cell missing the shortage is
        // reported and the file is still written.
        row("a table lacks a cell") << Stored::LackingACell << QStringList{} << 2 << true << 1;
        row("file cannot be written") << Stored::FolderInTheWay << QStringList{} << 3 << false << 0;
        row("unknown argument") << Stored::Tables << QStringList{QStringLiteral("all")} << 1 << false << 0;
    }
}

void HandoverCliTest::command()
{
    QFETCH(QString, command);
    QFETCH(QString, ending);
    QFETCH(Stored, stored);
    QFETCH(QStringList, extra);
    QFETCH(int, status);
    QFETCH(bool, written);
    QFETCH(int, shortages);
    test::Workspace ws;
    ws.configure();
    const QString path = ws.state.output_path(ending);
    switch (stored) {
    case Stored::Tables: test::compute_every_table(ws); break;
    case Stored::Nothing: break;
    // i = 0, 1, 2 gives the cells (0,0), (0,1) and (1,0); (1,1) stays absent.
    case Stored::LackingACell:
        // Two rows of two columns, the last cell missing.
        for (int i = 0; i < 3; ++i)
            test::insert_cell(ws.db(), ws.state.finess_courant, ws.state.annee_courante, Table1C, i / 2, i % 2,
                              QStringLiteral("12"));
        break;
    case Stored::FolderInTheWay:
        test::compute_every_table(ws);
        // A folder under the file's own name makes the write fail whatever the user's rights.
        QVERIFY(QDir().mkdir(path));
        break;
    }
    const test::CliRun r = test::run_cli(ws.dir(), QStringList{command} + extra);
    QCOMPARE(r.status, status);
    QCOMPARE(r.out_lines(), written ? QStringList{QDir::toNativeSeparators(path)} : QStringList{});
    QCOMPARE(r.err.count(k_shortage), shortages);
    if (stored == Stored::FolderInTheWay)
        QVERIFY2(r.err.startsWith(QStringLiteral("Erreur n°")) && r.err.contains(QDir::toNativeSeparators(path)),
                 qPrintable(r.err));
    else if (status == 0)
        QCOMPARE(r.err, QString());
    // isFile and not exists, because in the FolderInTheWay case the path does exist, as a folder.
    QCOMPARE(QFileInfo(path).isFile(), written);
    // No temporary file is left beside it.
    QCOMPARE(QDir(ws.dir()).entryList(QDir::Files | QDir::Hidden).filter(QStringLiteral("tolka")).size(), 0);
}

// The command is run through run_cli and no widget is created here, so an application without a
// GUI is enough.
QTEST_GUILESS_MAIN(HandoverCliTest)
#include "tst_handover_cli.moc"
