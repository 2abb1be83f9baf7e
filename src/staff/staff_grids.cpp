/*
 * Lays out the staff tables as grids of text, from fixed row labels and one column of texts per
 * sub-section. The three public grid functions share fill_grid, which leaves the last column
 * empty; only medical_grid then fills it with totals. The label lists set the number of rows, so
 * their order has to match the order of the values in each column.
 */
#include "staff/staff_grids.h"

#include "core/numbers.h"

namespace tolka {

namespace {

// The labels in column 0, the columns in 1..N, the last column empty.
StaffGrid fill_grid(const QStringList& labels, const QList<StaffColumn>& columns)
{
    StaffGrid grid;
    for (qsizetype k = 0; k < labels.size(); ++k) {
        QStringList row(columns.size() + 2);
        row[0] = labels.at(k);
        // value() gives an empty text when a column is shorter than the labels, where at() would
        // be out of range.
        for (qsizetype i = 0; i < columns.size(); ++i)
            row[i + 1] = columns.at(i).value(k);
        grid << row;
    }
    return grid;
}

} // namespace

const QStringList& medical_labels()
{
    // The reading code in staff_rows.cpp takes its column width from this list's size and the
    // names of the counts from its entries 2 to 6, so a change here has to go with one in the
    // query.
    static const QStringList labels = {
        QStringLiteral(" "),
        QStringLiteral(" "),
        QStringLiteral("Praticiens Hospitaliers"),
        QStringLiteral("Internes et Etudiants"),
        QStringLiteral("Assistants"),
        QStringLiteral("Nbre de Vacations payées"),
        QStringLiteral("Hospitalo-Universitaires"),
        QStringLiteral("Total en Euros"),
    };
    return labels;
}

const QStringList& charges_labels()
{
    static const QStringList labels = {
        QStringLiteral(" "),
        QStringLiteral(" "),
        QStringLiteral("Total en Euros"),
    };
    return labels;
}

const QStringList& category_labels()
{
    static const QStringList labels = {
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
    return labels;
}

StaffGrid medical_grid(const QList<StaffColumn>& columns)
{
    StaffGrid grid = fill_grid(medical_labels(), columns);
    // With 3 sub-sections a row has 5 cells: the label at 0, the values at 1 to 3 and the total at
    // 4.
    const qsizetype total = grid.first().size() - 1;
    grid[1][total] = QStringLiteral("Total");
    for (int k = k_first_total_row; k <= k_last_total_row; ++k) {
        // Kept in single precision to agree with read_medical_columns, which checks the stored
        // counts with Precision::Single. Cells 2, empty and 3 add up to 5.
        float sum = 0.0f;
        for (qsizetype i = 1; i < total; ++i)
            sum += static_cast<float>(parse_number(grid[k][i]).value_or(0.0));
        grid[k][total] = plain_text_single(sum);
    }
    return grid;
}

StaffGrid charges_grid(const QList<StaffColumn>& columns)
{
    return fill_grid(charges_labels(), columns);
}

// The full-time equivalents in row 8 arrive ready formatted as the last text of each column;
// nothing is added up here.
StaffGrid category_grid(const QList<StaffColumn>& columns)
{
    return fill_grid(category_labels(), columns);
}

} // namespace tolka
