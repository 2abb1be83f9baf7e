/*
 * Prepares input rows in a configured workspace, runs the table builders on them and reads the
 * cells back in a form tests can compare. The current finess and annee in ws.state select the rows
 * for nearly every step, and m_store is built for the same pair, so both change together in
 * use_year. A test adds rows and amounts first, then uses run for the full sequence or call for
 * one builder, and finally cells or grid.
 */
#include "builder_fixture.h"

#include "data/database.h"
#include "setup/charge_rows.h"
#include "tables/builder_support.h"

#include <QSet>
#include <QTest>

namespace tolka::test {

namespace {

// The charge and reconciliation columns a test may set (names are never taken from data).
const QSet<QString> k_charge_columns = {
    QStringLiteral("groupe1"),
    QStringLiteral("groupe2"),
    QStringLiteral("groupe3"),
    QStringLiteral("groupe4"),
    QStringLiteral("credexc"),
    QStringLiteral("recsubs"),
    QStringLiteral("recsubs_smur"),
    QStringLiteral("repr111"),
    QStringLiteral("recsubs_aut"),
    QStringLiteral("nbuo"),
    QStringLiteral("UO"),
    QStringLiteral("med_ded_mad"),
    QStringLiteral("med_suppl_mad"),
    QStringLiteral("reconst_hono"),
    QStringLiteral("recsubs_pmed"),
    QStringLiteral("nmed_ded_mad"),
    QStringLiteral("nmed_suppl_mad"),
    QStringLiteral("recsubs_pnmed"),
};
// The same five columns that use_year sets to 0 in a new row.
const QSet<QString> k_reconciliation_columns = {
    QStringLiteral("compte603"),  QStringLiteral("compte672"),  QStringLiteral("compte675"),
    QStringLiteral("medgratuit"), QStringLiteral("autres_dep"),
};

// Column names cannot be bound as parameters, so they are pasted into the SQL and must come from
// the allowed set; a misspelt one aborts the test program. Each entry makes its own UPDATE, which
// changes nothing when no row matches the condition.
void update(Database& db, const QString& table, const QSet<QString>& allowed, const QVariantMap& values,
            const QString& condition, const QVariantList& key)
{
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        if (!allowed.contains(it.key()))
            qFatal("unknown column %s", qPrintable(it.key()));
        QVariantList bound{it.value()};
        // The new value comes first and the key values follow, in the order of the placeholders:
        // groupe1 = 100 for numSSI 7 binds 100, finess, annee, 7.
        bound << key;
        db.exec(QStringLiteral("UPDATE ") + table + QStringLiteral(" SET ") + it.key() + QStringLiteral(" = ? WHERE ")
                    + condition,
                bound);
    }
}

} // namespace

// Removes the SSI and charge rows of the configured year, so a test sees only the rows it adds.
// The store comes last because it needs the finess and annee that the configuration leaves in the
// state.
BuilderFixture::BuilderFixture()
{
    ws.configure();
    Database& db = ws.db();
    const QVariantList year{ws.state.finess_courant, ws.state.annee_courante};
    db.exec(QStringLiteral("DELETE FROM SSI WHERE finess = ? AND annee = ?"), year);
    db.exec(QStringLiteral("DELETE FROM charge WHERE finess = ? AND annee = ?"), year);
    m_store = std::make_unique<CellStore>(db, ws.state.finess_courant, ws.state.annee_courante);
}

// Switches to another establishment or year without deleting anything, so rows added there earlier
// are still present. The recollement row is created when absent because set_reconciliation only
// updates.
void BuilderFixture::use_year(const QString& finess, qint16 annee)
{
    ws.state.finess_courant = finess;
    ws.state.annee_courante = annee;
    if (ws.count(QStringLiteral("recollement WHERE finess = ? AND annee = ?"), {finess, annee}) == 0)
        ws.db().exec(QStringLiteral("INSERT INTO recollement (finess, annee, compte603, compte672, compte675, medgratuit, "
                                    "autres_dep) VALUES (?, ?, 0, 0, 0, 0, 0)"),
                     {finess, annee});
    m_store = std::make_unique<CellStore>(ws.db(), finess, annee);
}

int BuilderFixture::add(int numSI, int typeSSI, const QString& label, const QVariantMap& amounts)
{
    Database& db = ws.db();
    Query insert(db, QStringLiteral("INSERT INTO SSI (finess, annee, numSI, typeSSI, libelle) VALUES (?, ?, ?, ?, ?)"));
    insert.bind(ws.state.finess_courant).bind(ws.state.annee_courante).bind(numSI).bind(typeSSI).bind(label).exec();
    // The database assigns this number. It is read before the charge row is inserted, since a
    // further insert could change the last id.
    const int numSSI = insert.last_insert_id().toInt();
    insert_charge_row(db, ws.state.finess_courant, ws.state.annee_courante, numSI, numSSI);
    // Needs the charge row from the line above, because set_charge only updates.
    set_charge(numSSI, amounts);
    return numSSI;
}

void BuilderFixture::set_charge(int numSSI, const QVariantMap& amounts)
{
    update(ws.db(), QStringLiteral("charge"), k_charge_columns, amounts,
           QStringLiteral("finess = ? AND annee = ? AND numSSI = ?"),
           {ws.state.finess_courant, ws.state.annee_courante, numSSI});
}

// Leaves the SSI row in place, which gives a test an SSI without charges. The number alone selects
// the rows, whatever the current year.
void BuilderFixture::remove_charge(int numSSI)
{
    ws.db().exec(QStringLiteral("DELETE FROM charge WHERE numSSI = ?"), {numSSI});
}

void BuilderFixture::distribute(int nssi1, int nssi2, const QVariant& nbuo)
{
    ws.db().exec(QStringLiteral("INSERT INTO ssi_repuo (finess, annee, nssi1, nssi2, nbuo) VALUES (?, ?, ?, ?, ?)"),
                 {ws.state.finess_courant, ws.state.annee_courante, nssi1, nssi2, nbuo});
}

void BuilderFixture::set_reconciliation(const QVariantMap& amounts)
{
    update(ws.db(), QStringLiteral("recollement"), k_reconciliation_columns, amounts,
           QStringLiteral("finess = ? AND annee = ?"), {ws.state.finess_courant, ws.state.annee_courante});
}

// Runs the builders in a fixed order inside one transaction, starting from a cleared store. The
// cells of calcul_tableau1 are flushed before calcul_tableau1b starts, and those of Table2 before
// calcul_synthese. When calcul_tableau1b does not answer Continue, those last two builders are
// skipped, yet calcul_tableau1c still runs and the work is committed.
Next BuilderFixture::run()
{
    Transaction transaction(ws.db());
    store().clear();
    builders::SharedReads reads(ws.db(), ws.state.finess_courant, ws.state.annee_courante);
    GenerationContext context{ws.state, ws.ui, store(), reads};
    calcul_tableau1(context);
    store().flush();
    const Next next = calcul_tableau1b(context);
    calcul_tableau1c(context);
    if (next == Next::Continue) {
        calcul_tableau2(context);
        store().flush_table(Table2);
        calcul_synthese(context);
    }
    store().flush();
    transaction.commit();
    return next;
}

// Unlike run, this neither clears the store nor opens a transaction, so a builder can be tried on
// cells left by an earlier call. The reads object is new each time and carries nothing over from
// the previous builder.
void BuilderFixture::call(void (*builder)(GenerationContext&))
{
    builders::SharedReads reads(ws.db(), ws.state.finess_courant, ws.state.annee_courante);
    GenerationContext context{ws.state, ws.ui, store(), reads};
    builder(context);
    store().flush();
}

Next BuilderFixture::call(Next (*builder)(GenerationContext&))
{
    builders::SharedReads reads(ws.db(), ws.state.finess_courant, ws.state.annee_courante);
    GenerationContext context{ws.state, ws.ui, store(), reads};
    const Next next = builder(context);
    store().flush();
    return next;
}

// Keys the cells by ligne, then colonne. On a duplicate position the result is empty and problem
// names the place.
QMap<int, QMap<int, QString>> BuilderFixture::cells(qint16 numero, QString* problem)
{
    QMap<int, QMap<int, QString>> rows;
    problem->clear();
    for (const Cell& cell : store().read_table(numero)) {
        // Checked before inserting, because insert would silently replace the first cell's text.
        if (rows.value(cell.ligne).contains(cell.colonne)) {
            *problem = QStringLiteral("two cells at (%1, %2)").arg(cell.ligne).arg(cell.colonne);
            return {};
        }
        rows[cell.ligne].insert(cell.colonne, cell.valeur);
    }
    return rows;
}

Grid BuilderFixture::grid(qint16 numero, QString* problem)
{
    const QMap<int, QMap<int, QString>> rows = cells(numero, problem);
    if (!problem->isEmpty() || rows.isEmpty())
        return {};
    // A row exists only once a cell was put in it, so firstKey and lastKey have a key to return.
    int first_column = rows.first().firstKey();
    int last_column = rows.first().lastKey();
    for (const QMap<int, QString>& row : rows) {
        first_column = std::min(first_column, row.firstKey());
        last_column = std::max(last_column, row.lastKey());
    }
    Grid grid;
    for (int ligne = rows.firstKey(); ligne <= rows.lastKey(); ++ligne) {
        QStringList texts;
        for (int colonne = first_column; colonne <= last_column; ++colonne) {
            const auto row = rows.constFind(ligne);
            if (row == rows.constEnd() || !row->contains(colonne)) {
                *problem = QStringLiteral("no cell at (%1, %2)").arg(ligne).arg(colonne);
                return {};
            }
            texts << row->value(colonne);
        }
        grid << texts;
    }
    return grid;
}

// Counts in the database table itself, not through the store.
int BuilderFixture::cell_count(qint16 numero)
{
    return ws.count(QStringLiteral("tableaux WHERE finess = ? AND annee = ? AND numero = ?"),
                    {ws.state.finess_courant, ws.state.annee_courante, numero});
}

void locale_rows()
{
    QTest::addColumn<QLocale>("locale");
    QTest::newRow("French") << french();
    QTest::newRow("English") << english();
}

// Lets expected values be written once, with decimal commas: "12,5" becomes "12.5" under English.
// The default locale at the time of the call decides, so a LocaleGuard must already be in place.
// Every comma in a text is replaced, also one inside a label.
Grid localised(const Grid& french)
{
    const bool comma = QLocale().decimalPoint() == QLatin1String(",");
    if (comma)
        return french;
    Grid grid;
    // Copies each row, so the caller's grid stays unchanged.
    for (QStringList row : french) {
        for (QString& text : row)
            text.replace(QLatin1Char(','), QLatin1Char('.'));
        grid << row;
    }
    return grid;
}

} // namespace tolka::test
