/*
 * Loads the sections, sub-sections and charge rows of the charges window, computes a row's totals
 * and writes it back. A row travels as texts: load_charge fills a ChargeFields, calcul_totaux
 * reads the texts as whole numbers and sets the computed ones, save_charge writes the result. Both
 * forms of confirm_charge keep that order, so that the recsubs they write comes from the amounts
 * written with it.
 */
#include "entry/charges.h"

#include "core/db_action.h"
#include "core/numbers.h"
#include "data/database.h"

namespace tolka {

// The numSI order becomes the order of the tabs; the window finds a section again by its index in
// this list.
QList<SectionTab> load_sections(Database& db)
{
    QList<SectionTab> tabs;
    Query q(db, QStringLiteral("SELECT numSI, libelle, liblong FROM SI WHERE libelle IS NOT NULL ORDER BY numSI"));
    q.exec();
    while (q.next())
        tabs << SectionTab{q.integer(QStringLiteral("numSI")), q.text(QStringLiteral("libelle")),
                           q.text(QStringLiteral("liblong"))};
    return tabs;
}

// A row that is found gives at least the separator, so an empty result can only mean that no row
// has this number.
QString section_title(Database& db, int numSI)
{
    Query q(db, QStringLiteral("SELECT libelle, liblong FROM SI WHERE numSI = ?"));
    q.bind(numSI).exec();
    if (!q.next())
        return QString();
    return q.text(QStringLiteral("libelle")) + QStringLiteral(" - ") + q.text(QStringLiteral("liblong"));
}

QList<SubsectionEntry> load_subsection_entries(Database& db, const QString& finess, qint16 annee, int numSI)
{
    QList<SubsectionEntry> entries;
    // The LEFT JOIN keeps a sub-section whose type has no row in typeSSI; an inner join would drop
    // it from the list.
    Query q(db, QStringLiteral("SELECT SSI.numSSI AS numSSI, SSI.libelle AS label, typeSSI.libelle AS type_label "
                               "FROM SSI LEFT JOIN typeSSI ON SSI.typeSSI = typeSSI.typeSSI AND SSI.numSI = typeSSI.numSI "
                               "WHERE SSI.numSI = ? AND SSI.finess = ? AND SSI.annee = ? ORDER BY SSI.typeSSI, SSI.numSSI"));
    q.bind(numSI).bind(finess).bind(annee).exec();
    while (q.next()) {
        if (q.value(QStringLiteral("label")).isNull())
            continue;
        QString text = q.text(QStringLiteral("label"));
        if (!q.value(QStringLiteral("type_label")).isNull())
            text += QStringLiteral(" - ") + q.text(QStringLiteral("type_label"));
        entries << SubsectionEntry{q.integer(QStringLiteral("numSSI")), text};
    }
    return entries;
}

// The search covers the whole entry, type label included, and respects case: "Urgences - SMUR" is
// blocked in section 2 but not in section 6.
bool smur_blocked(int numSI, const QString& entry_text)
{
    return numSI == 2 && entry_text.contains(QLatin1String("SMUR"), Qt::CaseSensitive);
}

QString smur_message()
{
    return QStringLiteral("Vous ne pouvez pas saisir de charges pour cette SI. Elles doivent être saisies en SI 6");
}

const QStringList& natures_uo()
{
    static const QStringList names = {
        QStringLiteral("Journées"),  QStringLiteral("Passages"), QStringLiteral("1/2 heure"), QStringLiteral("Minute Vol"),
        QStringLiteral("K/KC/KARE"), QStringLiteral("Z"),        QStringLiteral("B"),         QStringLiteral("ICR"),
        QStringLiteral("Autre"),     QStringLiteral("Aucune"),
    };
    return names;
}

// The comparison is exact: a stored text outside the list selects "Journées", which a save then
// writes unless the user picks another nature.
QString nature_for(const QString& stored_uo)
{
    return natures_uo().contains(stored_uo) ? stored_uo : natures_uo().first();
}

// The amounts compared are those listed in charge_check_order; an entered field missing there
// would escape both the check on OK and the detection of changes.
bool ChargeFields::same_entries(const ChargeFields& o) const
{
    return same_values(*this, o, charge_check_order()) && uo == o.uo;
}

const QList<CheckedField<ChargeFields>>& charge_check_order()
{
    using F = ChargeFields;
    static const QList<CheckedField<F>> order = {
        {&F::recsubs_aut, QStringLiteral("Autre Gr.III et IV")},
        {&F::nbuo, QStringLiteral("Nombre d'UO")},
        {&F::recsubs_smur, QStringLiteral("Recettes Subs. SMUR")},
        {&F::groupe4, QStringLiteral("Groupe 4")},
        {&F::groupe3, QStringLiteral("Groupe 3")},
        {&F::groupe2, QStringLiteral("groupe 2")},
        {&F::groupe1, QStringLiteral("Groupe 1")},
        {&F::credexc, QStringLiteral("Crédits Exc.")},
        {&F::repr111, QStringLiteral("Reprise sur Compte 111")},
    };
    return order;
}

namespace {

// The row's stored number as the field shows it to edit; an empty column stays empty.
QString stored_text(const Query& q, const char* column)
{
    return field_text_of(q.value(QString::fromLatin1(column)));
}

} // namespace

// sstotal, total and coutnet are not read from the row and stay empty until calcul_totaux has run;
// recsubs is taken as stored.
std::optional<ChargeFields> load_charge(Database& db, const ChargeKey& key)
{
    Query q(db, QStringLiteral("SELECT groupe1, groupe2, groupe3, groupe4, credexc, repr111, recsubs_aut, recsubs_smur, "
                               "nbuo, UO, recsubs FROM charge WHERE finess = ? AND annee = ? AND numSI = ? AND numSSI = ?"));
    q.bind(key.finess).bind(key.annee).bind(key.numSI).bind(key.numSSI).exec();
    if (!q.next())
        return std::nullopt;
    ChargeFields f;
    f.groupe1 = stored_text(q, "groupe1");
    f.groupe2 = stored_text(q, "groupe2");
    f.groupe3 = stored_text(q, "groupe3");
    f.groupe4 = stored_text(q, "groupe4");
    f.credexc = stored_text(q, "credexc");
    f.repr111 = stored_text(q, "repr111");
    f.recsubs_aut = stored_text(q, "recsubs_aut");
    f.recsubs_smur = stored_text(q, "recsubs_smur");
    f.nbuo = stored_text(q, "nbuo");
    f.recsubs = stored_text(q, "recsubs");
    f.uo = nature_for(q.text(QStringLiteral("UO")));
    return f;
}

// With groups of 1000, 200, 300 and 0 and a credexc of 50, the deduction becomes -50 and the
// sub-total 1450. A repr111 of 100, no smur and a recsubs_aut of -20 give receipts of -120, hence
// a total of 1330, and 8 units cost 166.25 each.
bool calcul_totaux(ChargeFields& f, WholeReader& reader)
{
    // Names for the range message: a field's display name, or its caption when it has none.
    struct Deduction {
        QString* text;
        QString name;
    };
    const Deduction deductions[] = {
        {&f.credexc, QStringLiteral("Crédits Exc.")},
        {&f.repr111, QStringLiteral("Reprise sur Compte 111")},
        {&f.recsubs_smur, QStringLiteral("Recettes Subs. SMUR")},
        {&f.recsubs_aut, QStringLiteral("Autre Gr.III et IV")},
    };
    qint32 values[4];
    for (int i = 0; i < 4; ++i)
        values[i] = reader.read(*deductions[i].text, deductions[i].name);
    const qint32 g1 = reader.read(f.groupe1, QStringLiteral("Groupe 1"));
    const qint32 g2 = reader.read(f.groupe2, QStringLiteral("groupe 2"));
    const qint32 g3 = reader.read(f.groupe3, QStringLiteral("Groupe 3"));
    const qint32 g4 = reader.read(f.groupe4, QStringLiteral("Groupe 4"));
    const qint32 nbuo = reader.read(f.nbuo, QStringLiteral("Nombre d'UO"));
    if (!reader.ok())
        return false;

    // Deductions are stored as zero or negative numbers.
    for (int i = 0; i < 4; ++i) {
        // The text changes with the number, so that the box shows what is stored. It stays changed
        // even if a sum below leaves the range.
        if (values[i] > 0) {
            values[i] = -values[i];
            *deductions[i].text = plain_text(values[i]);
        }
    }
    // These indexes follow the order of `deductions`: a row moved there must move here too.
    const qint32 credits = values[0], repr111 = values[1], smur = values[2], autres = values[3];
    const qint32 recsubs = reader.sum({smur, repr111, autres}, QStringLiteral("Recettes subsidiaires"));
    const qint32 sstotal = reader.sum({g2, g1, g3, g4, credits}, QStringLiteral("Sous-Total : Charges directes"));
    const qint32 total = reader.sum({sstotal, recsubs}, QStringLiteral("Total des charges Nettes"));
    if (!reader.ok())
        return false;
    f.recsubs = plain_text(recsubs);
    f.sstotal = plain_text(sstotal);
    f.total = plain_text(total);
    // Divided as floating point to keep the decimals; without units the cost is 0 instead of a
    // division by zero.
    f.coutnet = nbuo != 0 ? plain_text(round_half_away(static_cast<double>(total) / nbuo, 2)) : QStringLiteral("0");
    return true;
}

// The placeholders are positional: the values must follow the order of the columns, then of the
// key. calcul_totaux has to run first, because recsubs is written as found in `f`. The statement
// updates and never inserts, so the row must exist.
void save_charge(Database& db, const ChargeKey& key, const ChargeFields& f)
{
    const auto number = [](const QString& text) { return QVariant(field_number(text)); };
    db.exec(QStringLiteral("UPDATE charge SET groupe1 = ?, groupe2 = ?, groupe3 = ?, groupe4 = ?, credexc = ?, "
                           "recsubs = ?, repr111 = ?, recsubs_aut = ?, recsubs_smur = ?, UO = ?, nbuo = ? "
                           "WHERE finess = ? AND annee = ? AND numSI = ? AND numSSI = ?"),
            {number(f.groupe1), number(f.groupe2), number(f.groupe3), number(f.groupe4), number(f.credexc),
             number(f.recsubs), number(f.repr111), number(f.recsubs_aut), number(f.recsubs_smur), f.uo, number(f.nbuo),
             key.finess, key.annee, key.numSI, key.numSSI});
}

// `fields` keeps the corrected signs and the totals even when the write fails, so the caller can
// show them.
bool confirm_charge(UserInterface& ui, Database& db, const ChargeKey& key, ChargeFields& fields)
{
    WholeReader reader;
    if (!calcul_totaux(fields, reader)) {
        reader.report(ui);
        return false;
    }
    return run_db_action(ui, [&] { save_charge(db, key, fields); });
}

// `shown` must hold the stored values, not those corrected by calcul_totaux: a stored deduction of
// 50 compared with its corrected -50 would pass for a change by another program.
Saving confirm_charge(UserInterface& ui, Database& db, const ChargeKey& key, ChargeFields& fields, const ChargeFields& shown)
{
    WholeReader reader;
    if (!calcul_totaux(fields, reader)) {
        reader.report(ui);
        return Saving::Refused;
    }
    return save_unless_changed(
        ui, db,
        [&] {
        // Read again inside the write transaction, so that no other write comes between this
        // comparison and save_charge. A row deleted meanwhile counts as changed.
        const std::optional<ChargeFields> stored = load_charge(db, key);
        return stored && stored->same_entries(shown);
        },
        [&] { save_charge(db, key, fields); });
}

} // namespace tolka
