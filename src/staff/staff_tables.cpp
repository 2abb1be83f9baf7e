#include "staff/staff_tables.h"

#include "core/db_action.h"
#include "core/generated_files.h"
#include "core/numbers.h"
#include "core/stored_amounts.h"
#include "core/table_model.h"
#include "core/user_interface.h"
#include "core/working_state.h"
#include "data/database.h"

#include <QStringList>
#include <QVariant>

namespace tolka {

namespace {

// A staff table in memory: one list of cell texts per output row, column 0 holding the row
// labels, columns 1..N one sub-section each and a last column (the totals of the medical
// table, empty in the others). Every row has N + 2 cells.
using Grid = QList<QStringList>;

// One sub-section's column: its texts from row 0 down.
using Column = QStringList;

const QStringList k_medical_labels = {
    QStringLiteral(" "),
    QStringLiteral(" "),
    QStringLiteral("Praticiens Hospitaliers"),
    QStringLiteral("Internes et Etudiants"),
    QStringLiteral("Assistants"),
    QStringLiteral("Nbre de Vacations payées"),
    QStringLiteral("Hospitalo-Universitaires"),
    QStringLiteral("Total en Euros"),
};
// Rows of the medical table that get a total.
constexpr int k_first_total_row = 2;
constexpr int k_last_total_row = 6;

const QStringList k_charges_labels = {
    QStringLiteral(" "),
    QStringLiteral(" "),
    QStringLiteral("Total en Euros"),
};

const QStringList k_category_labels = {
    QStringLiteral(" "),
    QStringLiteral(" "),
    QStringLiteral("Personnels administratifs"),
    QStringLiteral("Personnels soignants"),
    QStringLiteral("Personnels de rééducation"),
    QStringLiteral("Personnels médico-technique"),
    QStringLiteral("Personnels ouvriers et techniques"),
    QStringLiteral("Emplois Aidés / CES"),
    QStringLiteral("Total ETP (hors emploi aidés)"),
};

struct Category {
    int numcatpers;
    const char* csv_title;
    const char* heading;
};

const Category k_categories[] = {
    {2, "Personnels non médicaux - Catégorie A", "Tableau Effectifs non médicaux Catégorie A"},
    {3, "Personnels non médicaux - Catégorie B", "Tableau Effectifs non médicaux Catégorie B"},
    {4, "Personnels non médicaux - Catégorie C et D", "Tableau Effectifs non médicaux Catégorie C et D"},
};

// The staff rows of `table` with their sub-section (same establishment and year), its section
// and its charge row; a staff row whose sub-section or charge row is missing is not yielded.
QString joined(const QString& table)
{
    return QStringLiteral(" FROM ") + table
           + QStringLiteral(" JOIN SSI ON SSI.numSSI = %1.numSSI AND SSI.finess = %1.finess AND SSI.annee = %1.annee"
                            " JOIN SI ON SI.numSI = SSI.numSI"
                            " JOIN charge ON charge.numSSI = SSI.numSSI AND charge.annee = SSI.annee"
                            " AND charge.finess = SSI.finess"
                            " WHERE %1.finess = ? AND %1.annee = ?")
                 .arg(table);
}

const QString k_order = QStringLiteral(" ORDER BY SSI.numSI, SSI.typeSSI, SSI.numSSI");

// The stored numbers of a staff table: the counts of `table` (added up in `precision`), named
// after the rows of the table that show them, and the personnel charges `charges` of their
// sub-sections.
QList<AmountSource> staff_amounts(const QString& table, const QStringList& counts, const QStringList& labels,
                                  Precision precision, const QString& charges)
{
    // The charge rows bring values, and may be two for a sub-section: every join stays in `rows`.
    const QString rows = QStringLiteral("FROM %1 t LEFT JOIN SSI s ON s.numSSI = t.numSSI AND s.finess = t.finess "
                                        "AND s.annee = t.annee "
                                        "LEFT JOIN charge c ON c.numSSI = t.numSSI AND c.finess = t.finess "
                                        "AND c.annee = t.annee")
                             .arg(table);
    const QString filter = QStringLiteral("WHERE t.finess = ? AND t.annee = ? ORDER BY t.numSSI");
    const QStringList names{QStringLiteral("s.libelle"), QStringLiteral("t.numSSI")};
    const auto name = [](const QVariantList& n) { return subsection_name(n.at(0), n.at(1)); };
    AmountSource staff{{}, names, rows, QString(), filter, name, precision};
    for (qsizetype i = 0; i < counts.size(); ++i)
        staff.columns << AmountColumn{QStringLiteral("t.") + counts.at(i), labels.at(i)};
    const AmountSource money{{{QStringLiteral("c.") + charges, QStringLiteral("Total en Euros")}},
                             names,
                             rows,
                             QString(),
                             filter,
                             name,
                             Precision::Double};
    return {staff, money};
}

// Checks the stored numbers first, inside the command's transaction: a value that no table can
// show is reported by the caller, and nothing is purged.
bool amounts_valid(Database& db, const QString& finess, qint16 annee, const QList<AmountSource>& sources,
                   std::optional<InvalidAmount>* invalid)
{
    *invalid = find_invalid_amount(db, finess, annee, sources);
    return !invalid->has_value();
}

// A stored value as a cell shows it: numbers in plain text, a missing value empty.
QString cell_text(const QVariant& value)
{
    if (value.isNull())
        return QString();
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::LongLong: return plain_text(value.toDouble());
    default: return value.toString();
    }
}

// The first `count` values of the current row, as cells show them.
Column cell_texts(const Query& q, int count)
{
    Column column;
    for (int i = 0; i < count; ++i)
        column << cell_text(q.value(i));
    return column;
}

// The labels in column 0, the columns in 1..N, the last column empty.
Grid fill_grid(const QStringList& labels, const QList<Column>& columns)
{
    Grid grid;
    for (qsizetype k = 0; k < labels.size(); ++k) {
        QStringList row(columns.size() + 2);
        row[0] = labels.at(k);
        for (qsizetype i = 0; i < columns.size(); ++i)
            row[i + 1] = columns.at(i).value(k);
        grid << row;
    }
    return grid;
}

void append_csv(QStringList& lines, const Grid& grid)
{
    for (const QStringList& row : grid)
        lines << csv_line(row);
}

// The grid as its page shows it: the rows from `first_number_row` on hold numbers in their
// sub-section and total columns, the full-time equivalents of a category (`fte_row`) with two
// decimals; labels and empty cells are text.
ShownBlock shown_block(const Grid& grid, const QString& heading, int fte_row = -1)
{
    constexpr int k_first_number_row = 2;
    ShownBlock block;
    block.heading = heading;
    block.header_rows = k_first_number_row;
    const NumberReader numbers;
    for (int k = 0; k < grid.size(); ++k) {
        ShownRow row;
        for (int i = 0; i < grid.at(k).size(); ++i) {
            ShownCell cell;
            cell.text = grid.at(k).at(i);
            cell.shown = cell.text;
            cell.alignment = i == 0 ? Alignment::Left : Alignment::Right;
            if (k >= k_first_number_row && i > 0) {
                QString plain = cell.text;
                if (k == fte_row)
                    plain.remove(QLatin1Char(' '));
                cell.number = numbers.read(plain);
                if (cell.number)
                    cell.kind = k == fte_row ? CellKind::TwoDecimals : CellKind::Number;
            }
            row << cell;
        }
        block.rows << row;
    }
    return block;
}

void append_html(QStringList& lines, const ShownBlock& block)
{
    for (const ShownRow& row : block.rows) {
        QString line = QStringLiteral("<tr>");
        for (const ShownCell& cell : row)
            line += QStringLiteral("<td>") + (cell.is_number() ? html_number(cell.shown) : html_escape(cell.text))
                    + QStringLiteral("</td>");
        lines << line + QStringLiteral("</tr>");
    }
}

// Row of a category grid holding the full-time equivalents.
constexpr int k_fte_row = 8;

// Per count row, the sum of the sub-section columns read as single-precision numbers (an
// empty cell counts as 0), written with at most 7 significant digits.
void add_medical_totals(Grid& grid)
{
    const qsizetype total = grid.first().size() - 1;
    grid[1][total] = QStringLiteral("Total");
    for (int k = k_first_total_row; k <= k_last_total_row; ++k) {
        float sum = 0.0f;
        for (qsizetype i = 1; i < total; ++i)
            sum += static_cast<float>(parse_number(grid[k][i]).value_or(0.0));
        grid[k][total] = plain_text_single(sum);
    }
}

// Deletes the year's rows of a staff table whose counts add up to zero. A row with an empty
// count has an empty sum and stays.
void purge_zero_rows(Database& db, const QString& table, const QString& counts, const QString& finess, qint16 annee)
{
    db.exec(QStringLiteral("DELETE FROM ") + table + QStringLiteral(" WHERE finess = ? AND annee = ? AND ") + counts
                + QStringLiteral(" = 0"),
            {finess, annee});
}

// Runs the query with the values bound and gives one column per row, of its first `width` values.
QList<Column> read_columns(Query& q, const QVariantList& values, int width)
{
    q.bind_all(values).exec();
    QList<Column> columns;
    while (q.next())
        columns << cell_texts(q, width);
    return columns;
}

// The condition that keeps the rows a purge would leave, for reading without deleting.
QString kept_rows(const QString& counts)
{
    return QStringLiteral(" AND coalesce(") + counts + QStringLiteral(" <> 0, 1)");
}

const QString k_medical_counts = QStringLiteral(
    "effmed.ph + effmed.internes + effmed.assist + effmed.nbvac + effmed.HospitaloU");
const QString k_nonmedical_counts = QStringLiteral(
    "effnonmed.adm + effnonmed.sgn + effnonmed.reed + effnonmed.medt + effnonmed.ouvr + effnonmed.ces");

// The grid of the medical staff table, after deleting the rows whose counts are all zero
// when `purge`, else leaving those rows out.
Grid read_medical_grid(Database& db, const QString& finess, qint16 annee, bool purge, std::optional<InvalidAmount>* invalid)
{
    Transaction transaction(db);
    // The totals of the medical table are single-precision sums of the counts.
    if (!amounts_valid(db, finess, annee,
                       staff_amounts(QStringLiteral("effmed"),
                                     {QStringLiteral("ph"), QStringLiteral("internes"), QStringLiteral("assist"),
                                      QStringLiteral("nbvac"), QStringLiteral("HospitaloU")},
                                     k_medical_labels.mid(k_first_total_row, 5), Precision::Single,
                                     QStringLiteral("persmed")),
                       invalid))
        return {};
    if (purge)
        purge_zero_rows(db, QStringLiteral("effmed"), k_medical_counts, finess, annee);
    Query q(db, QStringLiteral("SELECT SI.libelle, SSI.libelle, effmed.ph, effmed.internes, effmed.assist, "
                               "effmed.nbvac, effmed.HospitaloU, charge.persmed")
                    + joined(QStringLiteral("effmed")) + (purge ? QString() : kept_rows(k_medical_counts)) + k_order);
    const QList<Column> columns = read_columns(q, {finess, annee}, int(k_medical_labels.size()));
    transaction.commit();
    Grid grid = fill_grid(k_medical_labels, columns);
    add_medical_totals(grid);
    return grid;
}

struct NonMedicalGrids {
    Grid charges;
    QList<Grid> categories; // in the order of k_categories
};

NonMedicalGrids read_nonmedical_grids(Database& db, const QString& finess, qint16 annee, bool purge,
                                      std::optional<InvalidAmount>* invalid)
{
    Transaction transaction(db);
    if (!amounts_valid(db, finess, annee,
                       staff_amounts(QStringLiteral("effnonmed"),
                                     {QStringLiteral("adm"), QStringLiteral("sgn"), QStringLiteral("reed"),
                                      QStringLiteral("medt"), QStringLiteral("ouvr"), QStringLiteral("ces")},
                                     k_category_labels.mid(2, 6), Precision::Double, QStringLiteral("persnonmed")),
                       invalid))
        return {};
    if (purge)
        purge_zero_rows(db, QStringLiteral("effnonmed"), k_nonmedical_counts, finess, annee);
    const QString kept = purge ? QString() : kept_rows(k_nonmedical_counts);
    NonMedicalGrids grids;

    // Each sub-section that has a staff row left in any category, once.
    Query charges(db, QStringLiteral("SELECT DISTINCT SI.libelle, SSI.libelle, charge.persnonmed, "
                                     "SSI.numSI, SSI.typeSSI, SSI.numSSI")
                          + joined(QStringLiteral("effnonmed")) + kept + k_order);
    grids.charges = fill_grid(k_charges_labels, read_columns(charges, {finess, annee}, int(k_charges_labels.size())));

    constexpr int k_counts = 8; // labels, then adm, sgn, reed, medt, ouvr, ces
    Query category(db, QStringLiteral("SELECT SI.libelle, SSI.libelle, effnonmed.adm, effnonmed.sgn, effnonmed.reed, "
                                      "effnonmed.medt, effnonmed.ouvr, effnonmed.ces, "
                                      "effnonmed.adm + effnonmed.sgn + effnonmed.reed + effnonmed.medt "
                                      "+ effnonmed.ouvr")
                           + joined(QStringLiteral("effnonmed")) + kept + QStringLiteral(" AND effnonmed.numcatpers = ?")
                           + k_order);
    for (const Category& c : k_categories) {
        category.bind(finess).bind(annee).bind(c.numcatpers).exec();
        QList<Column> columns;
        while (category.next()) {
            Column column = cell_texts(category, k_counts);
            // Full-time equivalents without the assisted jobs, "# ##0.00".
            const QVariant fte = category.value(k_counts);
            column << (fte.isNull() ? QString() : format_two_decimals_spaced(fte.toDouble()));
            columns << column;
        }
        grids.categories << fill_grid(k_category_labels, columns);
    }
    transaction.commit();
    return grids;
}

// Writes the CSV file, then the page, and opens the page; stops at the first file that
// cannot be written.
std::optional<StaffTableFiles> write_and_open(const WorkingState& state, UserInterface& ui, const QString& csv_ending,
                                              const QStringList& csv, const QString& html_ending, const QStringList& html)
{
    const StaffTableFiles files{state.output_path(csv_ending), state.output_path(html_ending)};
    if (!write_text_file(ui, files.csv, csv) || !write_text_file(ui, files.html, html))
        return std::nullopt;
    ouverture_htm(ui, files.html);
    return files;
}

// Reports a stored number that no table can show; true when there was none.
bool report_invalid(UserInterface& ui, const std::optional<InvalidAmount>& invalid)
{
    if (!invalid)
        return true;
    ui.critical(invalid_amount_text(*invalid));
    return false;
}

} // namespace

std::optional<StaffTableFiles> medical_staff_table(WorkingState& state, UserInterface& ui)
{
    if (!state.files_allowed(ui))
        return std::nullopt;
    Grid grid;
    std::optional<InvalidAmount> invalid;
    if (!run_db_action(
            ui, [&] { grid = read_medical_grid(state.base, state.finess_courant, state.annee_courante, true, &invalid); })
        || !report_invalid(ui, invalid))
        return std::nullopt;

    QStringList csv;
    append_csv(csv, grid);
    QStringList html;
    entete(html, QStringLiteral("Tableau Effectifs médicaux"), state.title_line());
    append_html(html, shown_block(grid, QString()));
    html << QStringLiteral("</table></body></html>");
    return write_and_open(state, ui, QStringLiteral(".tabeffmed.csv"), csv, QStringLiteral(".tableffmed.htm"), html);
}

std::optional<StaffTableFiles> nonmedical_staff_tables(WorkingState& state, UserInterface& ui)
{
    if (!state.files_allowed(ui))
        return std::nullopt;
    NonMedicalGrids grids;
    std::optional<InvalidAmount> invalid;
    if (!run_db_action(
            ui,
            [&] { grids = read_nonmedical_grids(state.base, state.finess_courant, state.annee_courante, true, &invalid); })
        || !report_invalid(ui, invalid))
        return std::nullopt;

    QStringList csv{QStringLiteral("Charges de personnels non médicaux ")};
    append_csv(csv, grids.charges);
    QStringList html;
    entete(html, QStringLiteral("Charges de personnels non médicaux"), state.title_line());
    append_html(html, shown_block(grids.charges, QString()));
    for (qsizetype c = 0; c < grids.categories.size(); ++c) {
        const Category& category = k_categories[c];
        csv << QString::fromUtf8(category.csv_title);
        append_csv(csv, grids.categories.at(c));
        html << QStringLiteral("</table><p><hr><h2>") + html_escape(QString::fromUtf8(category.heading))
                    + QStringLiteral("</h2><p>");
        html << QStringLiteral("<table border=1>");
        append_html(html, shown_block(grids.categories.at(c), QString(), k_fte_row));
    }
    html << QStringLiteral("</table></body></html>");
    return write_and_open(state, ui, QStringLiteral(".tabeffnmed.csv"), csv, QStringLiteral(".tabeffnmed.htm"), html);
}

} // namespace tolka

namespace tolka {

std::optional<QList<ShownTable>> staff_shown_tables(WorkingState& state, UserInterface& ui)
{
    QList<ShownTable> tables;
    std::optional<InvalidAmount> invalid;
    Database& db = state.base;
    const QVariantList year{state.finess_courant, state.annee_courante};
    const auto any = [&](const QString& table, const QString& counts) {
        return db.scalar(QStringLiteral("SELECT count(*)") + joined(table) + kept_rows(counts), year).toInt() > 0;
    };
    if (any(QStringLiteral("effmed"), k_medical_counts)) {
        ShownTable t;
        t.sheet_name = QStringLiteral("Effectifs médicaux");
        t.title = QStringLiteral("Tableau Effectifs médicaux");
        t.subtitle = state.title_line();
        t.blocks << shown_block(read_medical_grid(db, state.finess_courant, state.annee_courante, false, &invalid),
                                QString());
        if (!report_invalid(ui, invalid))
            return std::nullopt;
        tables << t;
    }
    if (any(QStringLiteral("effnonmed"), k_nonmedical_counts)) {
        const NonMedicalGrids grids = read_nonmedical_grids(db, state.finess_courant, state.annee_courante, false, &invalid);
        if (!report_invalid(ui, invalid))
            return std::nullopt;
        ShownTable t;
        t.sheet_name = QStringLiteral("Effectifs non médicaux");
        t.title = t.sheet_name;
        t.subtitle = state.title_line();
        t.blocks << shown_block(grids.charges, QStringLiteral("Charges de personnels non médicaux"));
        for (qsizetype c = 0; c < grids.categories.size(); ++c)
            t.blocks << shown_block(grids.categories.at(c), QString::fromUtf8(k_categories[c].heading), k_fte_row);
        tables << t;
    }
    return tables;
}

} // namespace tolka
