// The work-unit table: how the work units of the sub-sections of sections 4 and 6 were
// consumed by the sub-sections of sections 1 and 2.
#include "tables/builders.h"

#include "core/user_interface.h"
#include "core/working_state.h"
#include "data/database.h"
#include "tables/builder_support.h"
#include "tables/cell_store.h"
#include "tables/table_styles.h"

namespace tolka {

using namespace builders;

namespace {

// Right-aligned everywhere; the header row, the distributing sub-sections' labels and the
// totals column bold.
CellStyle table1c_cell_style(const CellPlace& p)
{
    CellStyle s = base_style(p);
    s.bold = p.r == 0 || p.c == 0 || p.c == p.last_column;
    return s;
}

} // namespace

TableStyle style_tableau1c()
{
    return {&table1c_cell_style, 1};
}

void calcul_tableau1c(GenerationContext& context)
{
    WorkingState& state = context.state;
    Database& db = state.base;
    const QString& finess = state.finess_courant;
    const qint16 annee = state.annee_courante;

    if (!count_subsections(db, finess, annee, 1, 2)) {
        context.ui.message(QStringLiteral("Problème de configuration."), Icon::None);
        return;
    }
    const QList<SubSection> columns = read_subsections(db, finess, annee, 1, 2);
    const QList<SubSection> rows = read_subsections(db, finess, annee, 4, 6);
    const QHash<int, ChargeRow>& charges = context.reads.charge_rows();
    const QHash<qint64, QVariant>& units = context.reads.distribution();

    TableWriter out(context.cells, Table1C);
    const int c = static_cast<int>(columns.size());
    out.text(0, 0, QString());
    out.text(0, 1, QStringLiteral("Type d'UO"));
    out.text(0, c + 2, QStringLiteral("Total"));
    for (int k = 1; k <= c; ++k)
        out.text(0, k + 1, columns.at(k - 1).libelle);

    for (int i = 1; i <= rows.size(); ++i) {
        const SubSection& row = rows.at(i - 1);
        out.text(i, 0, row.libelle);
        // A sub-section without a charge row shows what a new charge row holds: no type of
        // work unit (a single space) and no work units.
        const auto charge = charges.constFind(row.numSSI);
        if (charge != charges.constEnd()) {
            out.text(i, 1, charge->uo.toString());
            out.field(i, c + 2, charge->nbuo);
        } else {
            out.text(i, 1, QStringLiteral(" "));
            out.text(i, c + 2, QStringLiteral("0"));
        }
        for (int k = 1; k <= c; ++k) {
            const auto found = units.constFind(pair_key(row.numSSI, columns.at(k - 1).numSSI));
            if (found != units.constEnd())
                out.field(i, k + 1, *found);
            else
                out.text(i, k + 1, QStringLiteral("0"));
        }
    }
}

} // namespace tolka
