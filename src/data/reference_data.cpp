/*
 * Builds the seed rows of three reference tables once, on the first call of each function, and
 * afterwards returns the same list by const reference. The schema code inserts them just after it
 * creates a table, so an edit here does not reach a database that already has that table.
 */
#include "data/reference_data.h"

namespace tolka {

const QList<SectionRef>& reference_sections()
{
    static const QList<SectionRef> rows = {
        {1, QStringLiteral("SI 1"), QStringLiteral("Activités cliniques MCO")},
        {2, QStringLiteral("SI 2"), QStringLiteral("Autres activités cliniques")},
        {3, QStringLiteral("SI 3"), QStringLiteral("Structure")},
        {4, QStringLiteral("SI 4"), QStringLiteral("Activités médico-techniques")},
        {5, QStringLiteral("SI 5"), QStringLiteral("Logistique")},
        {6, QStringLiteral("SI 6"), QStringLiteral("Activités médico-techniques spécifiques")},
    };
    return rows;
}

// The first number is a section from the list above; the second restarts at 1 in each section, so
// the pair identifies a type: {1, 2} is Chirurgie, {2, 2} is Soins de suite et de réadaptation. A
// repeated pair would break the table's primary key.
const QList<TypeRef>& reference_types()
{
    static const QList<TypeRef> rows = {
        {1, 1, QStringLiteral("Médecine")},
        {1, 2, QStringLiteral("Chirurgie")},
        {1, 3, QStringLiteral("Gynécologie-obstétrique")},
        {1, 4, QStringLiteral("Urgences")},
        {2, 1, QStringLiteral("Psychiatrie")},
        {2, 2, QStringLiteral("Soins de suite et de réadaptation")},
        {2, 3, QStringLiteral("SMUR")},
        {3, 1, QStringLiteral("Structure")},
        {4, 1, QStringLiteral("Laboratoires")},
        {4, 2, QStringLiteral("Imagerie médicale")},
        {4, 3, QStringLiteral("Blocs opératoires")},
        {4, 4, QStringLiteral("Anesthésiologie")},
        {5, 1, QStringLiteral("Logistique générale")},
        {5, 2, QStringLiteral("Logistique Médicale")},
        {6, 1, QStringLiteral("Hémodialyse")},
        {6, 2, QStringLiteral("Radiothérapie")},
        {6, 3, QStringLiteral("Moyens du SMUR")},
    };
    return rows;
}

const QList<CategoryRef>& reference_categories()
{
    static const QList<CategoryRef> rows = {
        {1, 1, QStringLiteral("Personnel médical")},
        {2, 2, QStringLiteral("Catégorie A")},
        {3, 2, QStringLiteral("Catégorie B")},
        {4, 2, QStringLiteral("Catégorie C et D")},
    };
    return rows;
}

} // namespace tolka
