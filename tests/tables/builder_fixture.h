#pragma once

#include "support/workspace.h"
#include "tables/builders.h"
#include "tables/cell_store.h"

#include <QList>
#include <QMap>
#include <QStringList>
#include <QVariantMap>

#include <memory>

namespace tolka::test {

// The rows of a stored table, each the texts of its cells in column order.
using Grid = QList<QStringList>;

// A configured establishment and year whose breakdown is emptied, so that each test adds
// the sub-sections and amounts it needs. The reconciliation row of the year stays.
class BuilderFixture {
public:
    BuilderFixture();

    // Works from now on on another establishment or year (its reconciliation row created,
    // amounts 0, when missing), as after a change of configuration.
    void use_year(const QString& finess, qint16 annee);

    // A sub-section with its charge row (amounts 0, UO a single space), then `amounts` set on
    // that row (charge column name to value). Returns its numSSI.
    int add(int numSI, int typeSSI, const QString& label, const QVariantMap& amounts = {});
    void set_charge(int numSSI, const QVariantMap& amounts);
    void remove_charge(int numSSI);
    void distribute(int nssi1, int nssi2, const QVariant& nbuo);
    void set_reconciliation(const QVariantMap& amounts);

    // The builders in the order of a generation run (1, 1B, 1C, then 2 and the synthesis
    // unless 1B stopped), after clearing the year's cells, in one transaction. Returns what
    // Table 1B answered.
    Next run();
    // One builder on its own, on the cells as they stand.
    void call(void (*builder)(GenerationContext&));
    Next call(Next (*builder)(GenerationContext&));

    // Every cell of a table by row; empty (with *problem set) when two cells share a position.
    QMap<int, QMap<int, QString>> cells(qint16 numero, QString* problem);
    // The table as a dense rectangle; *problem says how it is not one.
    Grid grid(qint16 numero, QString* problem);
    int cell_count(qint16 numero);

    CellStore& store() { return *m_store; }

    Workspace ws;

private:
    std::unique_ptr<CellStore> m_store;
};

// The column "locale" of a test's data: French, then English settings.
void locale_rows();

// A grid written with "," as the decimal separator, as the current locale writes it.
Grid localised(const Grid& french);

} // namespace tolka::test

// Reads table `numero` of `fixture` into `var`, failing the test unless it is a dense rectangle.
#define READ_GRID(var, fixture, numero)                                                                                     \
    ::tolka::test::Grid var;                                                                                                \
    do {                                                                                                                    \
        QString problem_;                                                                                                   \
        var = (fixture).grid((numero), &problem_);                                                                          \
        QVERIFY2(problem_.isEmpty(), qPrintable(problem_));                                                                 \
    } while (false)

// Compares two grids row by row, naming the first row that differs.
#define COMPARE_GRID(actual, expected)                                                                                      \
    do {                                                                                                                    \
        QCOMPARE((actual).size(), (expected).size());                                                                       \
        for (qsizetype row_ = 0; row_ < (actual).size(); ++row_) {                                                          \
            if ((actual).at(row_) != (expected).at(row_))                                                                   \
                qWarning("row %d differs", static_cast<int>(row_));                                                         \
            QCOMPARE((actual).at(row_), (expected).at(row_));                                                               \
        }                                                                                                                   \
    } while (false)
