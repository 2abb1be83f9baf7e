/*
 * Holds the fixed list of stored tables and answers lookups on it by short name or by number. The
 * list is built once, on the first call, and both lookups walk it from the start, so the first
 * match wins. Each entry carries the style its builder supplies, so the look of a cell is decided
 * in the builder's file and only dispatched from here.
 */
#include "tables/stored_tables.h"

#include "tables/cell_store.h"

namespace tolka {

QString StoredTable::short_name() const
{
    // Drops the first eight characters, so ".tableau1b" gives "1b"; every ending in the list must
    // keep that prefix.
    return ending.mid(QStringLiteral(".tableau").size());
}

const QList<StoredTable>& stored_tables()
{
    static const QList<StoredTable> tables = {
        {Table1, QStringLiteral("Tableau 1"), QStringLiteral("Tableau 1"), QStringLiteral(".tableau1"),
         QStringLiteral("Tableau 1"), style_tableau1()},
        {Table1B, QStringLiteral("Tableau 1b : Logist. Médicale"),
         QStringLiteral("Tableau 1B : Répartition de la logistique médicale"), QStringLiteral(".tableau1b"),
         QStringLiteral("Tableau 1B"), style_tableau1b()},
        {Table2, QStringLiteral("Tableau 2"), QStringLiteral("Tableau 2"), QStringLiteral(".tableau2"),
         QStringLiteral("Tableau 2"), style_tableau2()},
        {TableSynthese, QStringLiteral("Tableau de synthèse"), QStringLiteral("Tableau de synthèse"),
         QStringLiteral(".tableau3"), QStringLiteral("Synthèse"), style_synthese()},
        {TableFinal, QStringLiteral("Tableau Final"), QStringLiteral("Tableau Final"), QStringLiteral(".tableau4"),
         QStringLiteral("Tableau final"), style_synthese()},
        {Table1C, QStringLiteral("Répartition des UO"), QStringLiteral("Répartition des UO"), QStringLiteral(".tableau1c"),
         QStringLiteral("Répartition UO"), style_tableau1c()},
    };
    return tables;
}

const StoredTable* find_stored_table(const QString& short_name)
{
    // The match is case-sensitive: "1b" is found, "1B" is not. The pointer stays valid because the
    // list is static.
    for (const StoredTable& t : stored_tables())
        if (t.short_name() == short_name)
            return &t;
    return nullptr;
}

CellStyle cell_style(qint16 numero, int r, int c, int last_row, int last_column)
{
    const CellPlace place{r, c, last_row, last_column};
    for (const StoredTable& t : stored_tables())
        if (t.numero == numero)
            return t.style.cell(place);
    return base_style(place);
}

} // namespace tolka
