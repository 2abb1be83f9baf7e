// The cell store replacing a year's stored cells: what is read back is what deleting them and
// inserting the new ones would give, and a stored cell at the place of a new one keeps its row.
#include "support/workspace.h"
#include "table_fixture.h"
#include "tables/cell_store.h"

#include <QSet>
#include <QTest>

using namespace tolka;

namespace {

// The year's cells in the order a table is read (index order, then rows), "numero,ligne,colonne=valeur"
// with the value quoted as SQL writes it; `rowids` receives their rows.
QStringList year_cells(Database& db, const QString& finess, int annee, QList<qint64>* rowids = nullptr)
{
    QStringList out;
    Query q(db, QStringLiteral("SELECT rowid, numero, ligne, colonne, quote(valeur) FROM tableaux WHERE finess = ? AND "
                               "annee = ? ORDER BY numero, ligne, colonne, rowid"));
    q.bind(finess).bind(annee).exec();
    while (q.next()) {
        if (rowids)
            *rowids << q.value(0).toLongLong();
        out << QStringLiteral("%1,%2,%3=%4")
                   .arg(q.value(1).toString(), q.value(2).toString(), q.value(3).toString(), q.value(4).toString());
    }
    return out;
}

} // namespace

class CellStoreTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void regeneration_replaces_stored_cells_data();
    void regeneration_replaces_stored_cells();
    void tables_read_during_replacement();
};

void CellStoreTest::regeneration_replaces_stored_cells_data()
{
    // stored: the values of (numero, ligne, colonne, valeur) in SQL; written: "numero,ligne,colonne=text",
    // or "flush N" for flush_table(N); expected: the year's cells afterwards; kept: how many of them are
    // stored rows.
    QTest::addColumn<QStringList>("stored");
    QTest::addColumn<QStringList>("written");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<int>("kept");
    QTest::newRow("same cells") << QStringList{"1, 0, 0, 'a'", "1, 0, 1, '1,5'", "2, 3, 4, 'b'"}
                                << QStringList{"1,0,0=a", "1,0,1=1,5", "2,3,4=b"}
                                << QStringList{"1,0,0='a'", "1,0,1='1,5'", "2,3,4='b'"} << 3;
    QTest::newRow("texts changed") << QStringList{"1, 0, 0, 'a'", "1, 0, 1, '1,5'"} << QStringList{"1,0,0=é", "1,0,1=2,5"}
                                   << QStringList{"1,0,0='é'", "1,0,1='2,5'"} << 2;
    QTest::newRow("cells gone and new") << QStringList{"1, 0, 0, 'a'", "1, 2, 0, 'c'", "1, 4, 0, 'e'"}
                                        << QStringList{"1,3,0=m", "1,1,0=n", "1,2,0=c"}
                                        << QStringList{"1,1,0='n'", "1,2,0='c'", "1,3,0='m'"} << 1;
    QTest::newRow("more cells at one place")
        << QStringList{"1, 0, 0, 'a'"} << QStringList{"1,0,0=x", "1,0,0=y"} << QStringList{"1,0,0='x'", "1,0,0='y'"} << 1;
    QTest::newRow("fewer cells at one place") << QStringList{"1, 0, 0, 'a'", "1, 0, 0, 'b'", "1, 0, 0, 'c'"}
                                              << QStringList{"1,0,0=b"} << QStringList{"1,0,0='b'"} << 1;
    QTest::newRow("tables not written again")
        << QStringList{"1, 0, 0, 'a'", "2, 0, 0, 'b'", "3, 0, 0, 'c'", "10, 0, 0, 'd'", "11, 0, 0, 'e'", "NULL, 0, 0, 'f'"}
        << QStringList{"2,0,0=b", "10,0,0=d"} << QStringList{"2,0,0='b'", "10,0,0='d'"} << 2;
    QTest::newRow("nothing written") << QStringList{"1, 0, 0, 'a'", "4, 1, 1, 'b'"} << QStringList{} << QStringList{} << 0;
    QTest::newRow("table flushed empty") << QStringList{"1, 0, 0, 'a'", "2, 0, 0, 'b'"} << QStringList{"flush 1", "2,0,0=b"}
                                         << QStringList{"2,0,0='b'"} << 1;
    QTest::newRow("table flushed, then more of it")
        << QStringList{"1, 0, 0, 'a'"} << QStringList{"1,0,0=a", "flush 1", "1,0,0=b", "1,1,0=c"}
        << QStringList{"1,0,0='a'", "1,0,0='b'", "1,1,0='c'"} << 1;
    QTest::newRow("stored value missing or not a text")
        << QStringList{"1, 0, 0, NULL", "1, 0, 1, 5", "1, 0, 2, X'61'"} << QStringList{"1,0,0=", "1,0,1=5", "1,0,2=a"}
        << QStringList{"1,0,0=''", "1,0,1='5'", "1,0,2='a'"} << 3;
    QTest::newRow("stored places that are no cell's")
        << QStringList{"1, 'x', 0, 'a'", "1, 0.5, 0, 'b'", "1, 0, 70000, 'c'", "1, NULL, 0, 'd'", "1, 1, 0, 'e'"}
        << QStringList{"1,0,0=a", "1,1,0=e"} << QStringList{"1,0,0='a'", "1,1,0='e'"} << 1;
}

// Whatever the store held, the year reads back as the cells written; stored rows are kept where
// a new cell takes their place; other years and establishments are left alone.
void CellStoreTest::regeneration_replaces_stored_cells()
{
    QFETCH(QStringList, stored);
    QFETCH(QStringList, written);
    QFETCH(QStringList, expected);
    QFETCH(int, kept);
    test::Workspace ws;
    ws.configure();
    Database& db = ws.db();
    const QString finess = ws.state.finess_courant;
    const qint16 annee = ws.state.annee_courante;
    for (const QString& values : stored)
        db.exec(QStringLiteral("INSERT INTO tableaux (numero, ligne, colonne, valeur, finess, annee) VALUES (%1, ?, ?)")
                    .arg(values),
                {finess, int{annee}});
    // After the year's rows, so that a new row never takes the number of a deleted one.
    test::insert_cell(db, finess, annee - 1, Table1, 0, 0, QStringLiteral("last year"));
    test::insert_cell(db, QStringLiteral("690000002"), annee, Table1, 0, 0, QStringLiteral("other establishment"));
    QList<qint64> before;
    year_cells(db, finess, annee, &before);
    {
        Transaction transaction(db);
        CellStore store(db, finess, annee);
        store.clear();
        int k = 0;
        for (const QString& cell : written) {
            if (cell.startsWith(QLatin1String("flush "))) {
                store.flush_table(static_cast<qint16>(cell.mid(6).toInt()));
                continue;
            }
            const QStringList place = cell.section(QLatin1Char('='), 0, 0).split(QLatin1Char(','));
            const QString text = cell.section(QLatin1Char('='), 1);
            const auto n = [&](int i) { return static_cast<qint16>(place.at(i).toInt()); };
            if (k++ % 2 == 0)
                store.ecrit_cellule(n(0), n(1), n(2), text);
            else
                store.ecrit_cellule_utf8(n(0), n(1), n(2), text.toUtf8());
        }
        store.flush();
        transaction.commit();
    }
    QList<qint64> after;
    QCOMPARE(year_cells(db, finess, annee, &after), expected);
    const QSet<qint64> old_rows(before.begin(), before.end());
    QCOMPARE(static_cast<int>(std::count_if(after.begin(), after.end(), [&](qint64 r) { return old_rows.contains(r); })),
             kept);
    QCOMPARE(ws.count(QStringLiteral("tableaux WHERE finess IS NULL")), 0);
    QCOMPARE(ws.count(QStringLiteral("tableaux WHERE valeur IN ('last year', 'other establishment')")), 2);
}

// Between clear() and a table's first flush, reading it gives only the cells written since, as
// the builders that read an earlier table expect; once flushed, the stored ones and the waiting.
void CellStoreTest::tables_read_during_replacement()
{
    test::Workspace ws;
    ws.configure();
    Database& db = ws.db();
    const QString finess = ws.state.finess_courant;
    const qint16 annee = ws.state.annee_courante;
    test::insert_cell(db, finess, annee, Table1, 0, 0, QStringLiteral("old"));
    test::insert_cell(db, finess, annee, Table1B, 0, 0, QStringLiteral("old 1B"));
    Transaction transaction(db);
    CellStore store(db, finess, annee);
    const auto read = [&](qint16 numero) {
        QStringList out;
        for (const Cell& cell : store.read_table(numero))
            out << QStringLiteral("%1,%2=%3").arg(cell.ligne).arg(cell.colonne).arg(cell.valeur);
        return out;
    };
    store.clear();
    QCOMPARE(read(Table1), QStringList());
    QCOMPARE(read(Table1B), QStringList());
    store.ecrit_cellule(Table1, 0, 1, QStringLiteral("new"));
    store.ecrit_cellule(Table1B, 0, 0, QStringLiteral("new 1B"));
    QCOMPARE(read(Table1), QStringList{"0,1=new"});
    QCOMPARE(read(Table1B), QStringList{"0,0=new 1B"});
    store.flush_table(Table1);
    store.ecrit_cellule(Table1, 0, 1, QStringLiteral("more"));
    QCOMPARE(read(Table1), (QStringList{"0,1=new", "0,1=more"}));
    QCOMPARE(read(Table1B), QStringList{"0,0=new 1B"});
    store.flush();
    transaction.commit();
    QCOMPARE(year_cells(db, finess, annee), (QStringList{"1,0,1='new'", "1,0,1='more'", "10,0,0='new 1B'"}));
}

QTEST_GUILESS_MAIN(CellStoreTest)
#include "tst_cell_store.moc"
