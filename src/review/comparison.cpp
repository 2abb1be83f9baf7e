/*
 * Builds the comparison of an establishment's working year with another year and turns it into a
 * table for display, for a CSV file and for an HTML page. Both years are read from the database
 * and their sub-sections paired by key; the sorted lines then go through one pass that inserts the
 * totals. That result becomes rows of cells whose order follows the header. The entry points at
 * the end take the establishment and year from the working state and differ in how they treat a
 * missing earlier year and a database error. An amount that cannot be computed with stops the
 * whole comparison, so no partial table is produced.
 */
#include "review/comparison.h"

#include "core/csv_writer.h"
#include "core/db_action.h"
#include "core/generated_files.h"
#include "core/numbers.h"
#include "core/page_writer.h"
#include "core/stored_amounts.h"
#include "core/user_interface.h"
#include "core/working_state.h"
#include "data/database.h"
#include "entry/charges.h"
#include "entry/entry_routines.h"

#include <QHash>
#include <QMap>

#include <algorithm>
#include <cmath>

namespace tolka {

namespace {

const QString k_state_new = QStringLiteral("nouvelle");
const QString k_state_removed = QStringLiteral("supprimée");

// One sub-section of one year, as read.
struct YearSubsection {
    // Joins the charges and staff to the sub-section within one year. It takes no part in matching
    // two years, so a sub-section may be renumbered from one year to the next.
    int numSSI = 0;
    int numSI = 0;
    int typeSSI = 0;
    QString label;
    YearFigures figures;
};

// The key two years' sub-sections are matched on.
QString match_key(const YearSubsection& s)
{
    // Section 2, type 1 and the label " Urgences " give "2;1;urgences". The label comes last, so a
    // ";" inside it cannot be confused with the two separators.
    return QStringLiteral("%1;%2;").arg(s.numSI).arg(s.typeSSI) + s.label.trimmed().toCaseFolded();
}

// A stored amount as the charges window's field shows it; a text that is no number stays as it
// is, to be refused.
QString amount_text(const Query& q, const QString& column)
{
    // The fallback text reaches parse_number in read_year, which is where the refusal happens.
    const QVariant v = q.value(column);
    return stored_amount_field(v).value_or(v.toString());
}

// Staff totals by sub-section number. The statement must take finess then annee as its two
// parameters and return the columns numSSI and total. A sub-section without staff rows has no
// entry in the result.
QHash<int, double> staff_sums(Database& db, const QString& sql, const QString& finess, int annee)
{
    QHash<int, double> sums;
    Query q(db, sql);
    q.bind(finess).bind(annee).exec();
    while (q.next())
        sums.insert(q.integer(QStringLiteral("numSSI")), q.number(QStringLiteral("total")));
    return sums;
}

// The year's sub-sections with their figures, in the order of their numbers; nothing when an
// amount cannot be computed with (`invalid` says which).
std::optional<QList<YearSubsection>> read_year(Database& db, const QString& finess, int annee, QString* invalid)
{
    // Each column is coalesced on its own because NULL plus a number is NULL in SQL: a row with ph
    // 2 and no internes would otherwise drop out of the sum instead of counting for 2.
    const QHash<int, double> medical = staff_sums(
        db,
        QStringLiteral("SELECT numSSI, sum(coalesce(ph, 0) + coalesce(internes, 0) + coalesce(assist, 0) "
                       "+ coalesce(HospitaloU, 0)) AS total FROM effmed WHERE finess = ? AND annee = ? GROUP BY numSSI"),
        finess, annee);
    const QHash<int, double> nonmedical = staff_sums(
        db,
        QStringLiteral("SELECT numSSI, sum(coalesce(adm, 0) + coalesce(sgn, 0) + coalesce(reed, 0) + coalesce(medt, 0) "
                       "+ coalesce(ouvr, 0)) AS total FROM effnonmed WHERE finess = ? AND annee = ? GROUP BY numSSI"),
        finess, annee);

    // The left join keeps a sub-section that has no charge row; its amounts then come back as
    // NULL. The order by numSSI decides which of two sub-sections with the same key is matched
    // first in compare_years.
    Query q(db, QStringLiteral("SELECT s.numSSI AS numSSI, s.numSI AS numSI, s.typeSSI AS typeSSI, s.libelle AS label, "
                               "c.groupe1 AS groupe1, c.groupe2 AS groupe2, c.groupe3 AS groupe3, c.groupe4 AS groupe4, "
                               "c.credexc AS credexc, c.repr111 AS repr111, c.recsubs_aut AS recsubs_aut, "
                               "c.recsubs_smur AS recsubs_smur, c.nbuo AS nbuo, c.UO AS uo "
                               "FROM SSI s LEFT JOIN charge c ON c.numSSI = s.numSSI AND c.finess = s.finess "
                               "AND c.annee = s.annee WHERE s.finess = ? AND s.annee = ? ORDER BY s.numSSI"));
    q.bind(finess).bind(annee).exec();
    QList<YearSubsection> year;
    while (q.next()) {
        YearSubsection s;
        s.numSSI = q.integer(QStringLiteral("numSSI"));
        s.numSI = q.integer(QStringLiteral("numSI"));
        s.typeSSI = q.integer(QStringLiteral("typeSSI"));
        s.label = subsection_name(q.value(QStringLiteral("label")), q.value(QStringLiteral("numSSI")));
        ChargeFields f;
        f.groupe1 = amount_text(q, QStringLiteral("groupe1"));
        f.groupe2 = amount_text(q, QStringLiteral("groupe2"));
        f.groupe3 = amount_text(q, QStringLiteral("groupe3"));
        f.groupe4 = amount_text(q, QStringLiteral("groupe4"));
        f.credexc = amount_text(q, QStringLiteral("credexc"));
        f.repr111 = amount_text(q, QStringLiteral("repr111"));
        f.recsubs_aut = amount_text(q, QStringLiteral("recsubs_aut"));
        f.recsubs_smur = amount_text(q, QStringLiteral("recsubs_smur"));
        f.nbuo = amount_text(q, QStringLiteral("nbuo"));
        // Names the sub-section and its year in the message, since either of the two years may
        // hold the invalid amount.
        const QString where = QStringLiteral("%1 (%2)").arg(s.label).arg(annee);
        // Every field is checked before the totals are computed, and the first one that does not
        // parse, in the order of charge_check_order, is the one reported. One bad amount refuses
        // the whole year.
        for (const CheckedField<ChargeFields>& field : charge_check_order()) {
            if (!parse_number(f.*field.member)) {
                *invalid = invalid_amount_text({where, field.display_name});
                return std::nullopt;
            }
        }
        // The total and the net unit cost read below are taken from f after this call, so it has
        // to come first. On failure the reader supplies the name of the amount that is too large.
        WholeReader reader;
        if (!calcul_totaux(f, reader)) {
            *invalid = invalid_amount_text({where, reader.too_large_name()});
            return std::nullopt;
        }
        s.figures.charges = parse_number(f.total).value_or(0);
        s.figures.uo = whole(field_number(f.nbuo)).value_or(0);
        // Without work units the cost stays unset rather than 0, so its cell is empty and no
        // percentage is computed from it.
        if (s.figures.uo != 0)
            s.figures.cost = parse_number(f.coutnet);
        // Gives 0 for a sub-section that has no staff rows.
        s.figures.etp_medical = medical.value(s.numSSI);
        s.figures.etp_nonmedical = nonmedical.value(s.numSSI);
        s.figures.nature_uo = nature_for(q.text(QStringLiteral("uo")));
        year << s;
    }
    return year;
}

// Section labels by number. They do not depend on the year, so both years' lines share them.
QHash<int, QString> section_labels(Database& db)
{
    QHash<int, QString> labels;
    Query q(db, QStringLiteral("SELECT numSI, libelle FROM SI"));
    q.exec();
    while (q.next())
        labels.insert(q.integer(QStringLiteral("numSI")), q.text(QStringLiteral("libelle")));
    return labels;
}

// The sum of a section's or the establishment's lines, in each year where it has some.
struct Totals {
    // Held as doubles so that adding many 32-bit charges cannot overflow; total_line brings the
    // sum back to 32 bits.
    double charges = 0, etp_medical = 0, etp_nonmedical = 0;
    bool any = false;

    void add(const YearFigures& f)
    {
        charges += f.charges;
        etp_medical += f.etp_medical;
        etp_nonmedical += f.etp_nonmedical;
        any = true;
    }
    void add(const Totals& t)
    {
        charges += t.charges;
        etp_medical += t.etp_medical;
        etp_nonmedical += t.etp_nonmedical;
        any = any || t.any;
    }
};

// A total line: its charges and staff; work units of different natures are not added up.
ComparisonLine total_line(ComparisonLine::Kind kind, int numSI, const QString& section, const Totals& current,
                          const Totals& previous)
{
    // Both years are filled in even when the section has lines in only one of them. A section
    // whose sub-sections are all new shows 0 as its earlier charges, where the sub-section rows
    // show an empty cell.
    ComparisonLine line;
    line.kind = kind;
    line.numSI = numSI;
    line.section = section;
    line.subsection = QStringLiteral("Total");
    // Sums beyond 32 bits do not occur in one establishment's year: the window refuses them.
    const auto figures = [](const Totals& t) {
        YearFigures f;
        // The clamp keeps the conversion defined: casting a double outside the range of the
        // integer type is undefined behaviour in C++.
        f.charges = static_cast<qint32>(std::clamp(t.charges, -2147483648.0, 2147483647.0));
        f.etp_medical = t.etp_medical;
        f.etp_nonmedical = t.etp_nonmedical;
        return f;
    };
    line.current = figures(current);
    line.previous = figures(previous);
    return line;
}

} // namespace

std::optional<int> previous_year(Database& db, const QString& finess, int annee)
{
    // max over no rows returns a NULL, which means there is no earlier year. Gaps are skipped:
    // with data for 2018 and 2020, the year before 2022 is 2020, and that is what the "N-1"
    // columns then hold.
    const QVariant v = db.scalar(QStringLiteral("SELECT max(annee) FROM SSI WHERE finess = ? AND annee < ?"),
                                 {finess, annee});
    if (v.isNull())
        return std::nullopt;
    return v.toInt();
}

bool year_has_data(Database& db, const QString& finess, int annee)
{
    return db.scalar(QStringLiteral("SELECT EXISTS (SELECT 1 FROM SSI WHERE finess = ? AND annee = ?)"), {finess, annee})
               .toInt()
           != 0;
}

std::optional<Comparison> compare_years(Database& db, const QString& finess, int annee, int other,
                                        const Referential& referential, QString* invalid)
{
    QString problem;
    const std::optional<QList<YearSubsection>> current = read_year(db, finess, annee, &problem);
    // The other year is read only when the first one succeeded, so `problem` holds the message of
    // the first failure and nothing overwrites it.
    const std::optional<QList<YearSubsection>> previous = current ? read_year(db, finess, other, &problem) : std::nullopt;
    if (!current || !previous) {
        if (invalid)
            *invalid = problem;
        return std::nullopt;
    }
    const QHash<int, QString> sections = section_labels(db);

    // The previous year's sub-sections by key, each list in the order of their numbers.
    QHash<QString, QList<const YearSubsection*>> unmatched;
    // The lists point into `previous`, which is const and outlives them; copying the sub-sections
    // here would break the search by address further down.
    for (const YearSubsection& s : *previous)
        unmatched[match_key(s)] << &s;

    QList<ComparisonLine> lines;
    const auto line_of = [&](const YearSubsection& s) {
        ComparisonLine line;
        line.numSI = s.numSI;
        line.typeSSI = s.typeSSI;
        // A section number without a label is shown as the number itself.
        line.section = sections.value(s.numSI, QString::number(s.numSI));
        line.subsection = s.label;
        return line;
    };
    for (const YearSubsection& s : *current) {
        ComparisonLine line = line_of(s);
        line.current = s.figures;
        // Taken by reference, so that takeFirst uses up the match and no earlier sub-section is
        // paired twice. If the earlier year has the same key under numbers 3 and 7 and the current
        // year has it once, the current one gets 3, and 7 stays in the list to be shown as
        // removed.
        QList<const YearSubsection*>& same = unmatched[match_key(s)];
        if (same.isEmpty()) {
            line.state = k_state_new;
        } else {
            line.previous = same.takeFirst()->figures;
        }
        lines << line;
    }
    for (const YearSubsection& s : *previous) {
        QList<const YearSubsection*>& left = unmatched[match_key(s)];
        // Compares addresses, not contents, so two earlier sub-sections with the same key are told
        // apart. What is no longer in the list was already shown beside its match.
        if (!left.contains(&s))
            continue;
        ComparisonLine line = line_of(s);
        line.state = k_state_removed;
        line.previous = s.figures;
        lines << line;
    }
    // By section, type and label; a sub-section of both years before a removed one of the same label.
    std::stable_sort(lines.begin(), lines.end(), [](const ComparisonLine& a, const ComparisonLine& b) {
        // The label is compared in the same trimmed, case-folded form as in match_key. Current
        // lines were appended before the removed ones, and the stable sort keeps that order
        // between equals. The section must remain the first criterion, because the totals below
        // rely on each section's lines being contiguous.
        if (a.numSI != b.numSI)
            return a.numSI < b.numSI;
        if (a.typeSSI != b.typeSSI)
            return a.typeSSI < b.typeSSI;
        return a.subsection.trimmed().toCaseFolded() < b.subsection.trimmed().toCaseFolded();
    });

    Comparison result;
    result.annee = annee;
    result.other = other;
    result.with_referential = !referential.empty();
    Totals all_current, all_previous;
    // The outer loop has no increment of its own: the inner one moves i past a whole section, and
    // always by at least one line, since the first line's number is the one it compares with.
    for (qsizetype i = 0; i < lines.size();) {
        const int numSI = lines.at(i).numSI;
        Totals current_totals, previous_totals;
        for (; i < lines.size() && lines.at(i).numSI == numSI; ++i) {
            ComparisonLine line = lines.at(i);
            if (line.current)
                current_totals.add(*line.current);
            if (line.previous)
                previous_totals.add(*line.previous);
            if (result.with_referential) {
                // A line has figures for at least one year, so the earlier ones exist whenever the
                // current ones do not. A removed sub-section is thus looked up with the nature of
                // its last known work units.
                const YearFigures& f = line.current ? *line.current : *line.previous;
                line.referential = referential.range_for(line.subsection, f.nature_uo);
            }
            result.lines << line;
        }
        // After the inner loop, i - 1 is the last line of the section just ended, which gives the
        // section's label.
        result.lines << total_line(ComparisonLine::Kind::SectionTotal, numSI, lines.at(i - 1).section, current_totals,
                                   previous_totals);
        // The establishment's sum is built from the section totals, so each sub-section counts
        // once.
        all_current.add(current_totals);
        all_previous.add(previous_totals);
    }
    // Added even when there are no lines at all; its figures are then zeros.
    result.lines << total_line(ComparisonLine::Kind::EstablishmentTotal, 0, QStringLiteral("Établissement"), all_current,
                               all_previous);
    return result;
}

QStringList comparison_header(bool with_referential)
{
    // The order must follow the cells that comparison_row appends: 16 fixed columns, then 4 for
    // the referential. A column added or moved here has to be added or moved there too.
    QStringList header = {
        QStringLiteral("Section"),
        QStringLiteral("Sous-section"),
        QStringLiteral("État"),
        QStringLiteral("Charges nettes N"),
        QStringLiteral("Charges nettes N-1"),
        QStringLiteral("Écart"),
        QStringLiteral("Écart %"),
        QStringLiteral("UO N"),
        QStringLiteral("UO N-1"),
        QStringLiteral("Coût UO N"),
        QStringLiteral("Coût UO N-1"),
        QStringLiteral("Écart coût %"),
        QStringLiteral("ETP médicaux N"),
        QStringLiteral("ETP médicaux N-1"),
        QStringLiteral("ETP non médicaux N"),
        QStringLiteral("ETP non médicaux N-1"),
    };
    if (with_referential)
        header << QStringLiteral("Référentiel coût UO bas") << QStringLiteral("Référentiel coût UO médian")
               << QStringLiteral("Référentiel coût UO haut") << QStringLiteral("Écart au médian %");
    return header;
}

namespace {

// A cell without a number, whose plain and displayed texts are the same. Headers are centred,
// other texts aligned left.
ShownCell comparison_text(const QString& text, bool bold, CellKind kind = CellKind::Text)
{
    ShownCell c;
    c.text = text;
    c.shown = text;
    c.kind = kind;
    c.bold = bold;
    c.alignment = kind == CellKind::Header ? Alignment::Center : Alignment::Left;
    return c;
}

ShownCell empty_cell(bool bold)
{
    // Aligned right so that a missing figure sits like the numbers of its column.
    ShownCell c = comparison_text(QString(), bold);
    c.alignment = Alignment::Right;
    return c;
}

// A number cell, or an empty one.
ShownCell number_cell(std::optional<double> value, CellKind kind, bool bold)
{
    if (!value)
        return empty_cell(bold);
    // A number cell carries three forms of its value: the number itself, a plain text, and the
    // text shown with its grouping.
    ShownCell c;
    c.kind = kind;
    c.bold = bold;
    switch (kind) {
    case CellKind::Whole:
        // Kept unrounded, as the values passed with this kind are 32-bit whole figures or the
        // difference of two of them.
        c.number = *value;
        c.text = plain_text(*value);
        c.shown = format_whole_spaced(*value);
        break;
    case CellKind::Percent: {
        // The text in percent points with one decimal, the number as the fraction it stands for.
        const double points = round_half_away(*value * 100, 1);
        // Derived from the rounded points so that number and text agree: 0.12345 becomes 12.3
        // points, the number 0.123, the text 12.3 and, with a comma as decimal separator, "12,3 %"
        // on display.
        c.number = points / 100;
        c.text = plain_text(points);
        c.shown = format_grouped(points, 1, QStringLiteral(" "), -1, QLocale().decimalPoint().front())
                  + QStringLiteral(" %");
        break;
    }
    default:
        // The number is rounded before its plain text is made from it, so the two agree: 12.346
        // gives 12.35 in both.
        c.number = round_half_away(*value, 2);
        c.text = plain_text(*c.number);
        c.shown = format_two_decimals_spaced(*value);
        break;
    }
    return c;
}

// The change from `base` to `value` as a fraction of the base's size; none when the base is 0
// or either is missing.
std::optional<double> change_of(std::optional<double> value, std::optional<double> base)
{
    if (!value || !base || *base == 0)
        return std::nullopt;
    // Dividing by the size of the base keeps the sign of the change when the base is negative:
    // from -200 to -100 is +0.5, a rise, where dividing by -200 would give -0.5.
    return (*value - *base) / std::fabs(*base);
}

// Reads one member of a year's figures as a double, or nothing when the year is missing, which
// number_cell then turns into an empty cell. The member may be a 32-bit integer or a double.
template <typename Member>
std::optional<double> figure(const std::optional<YearFigures>& f, Member member)
{
    if (!f)
        return std::nullopt;
    return static_cast<double>((*f).*member);
}

ShownRow comparison_row(const ComparisonLine& line, bool with_referential)
{
    // Total lines are bold and leave their work unit and cost cells empty.
    const bool total = line.kind != ComparisonLine::Kind::Subsection;
    const bool sub = !total;
    ShownRow row;
    row << comparison_text(line.section, total) << comparison_text(line.subsection, total)
        << comparison_text(line.state, total);
    const std::optional<double> charges = figure(line.current, &YearFigures::charges);
    const std::optional<double> charges_before = figure(line.previous, &YearFigures::charges);
    // A sub-section of one year only changes by all its charges.
    std::optional<double> change;
    // A removed sub-section with 5000 of charges shows -5000 here, and a new one its full amount.
    // The percentage beside it stays empty in both cases, since change_of needs both years.
    if (charges || charges_before)
        change = charges.value_or(0) - charges_before.value_or(0);
    row << number_cell(charges, CellKind::Whole, total) << number_cell(charges_before, CellKind::Whole, total)
        << number_cell(change, CellKind::Whole, total)
        << number_cell(change_of(charges, charges_before), CellKind::Percent, total);
    // The figures of a total line hold the default 0 for work units; without this test that 0
    // would be displayed as if it were a sum.
    const auto uo = [&](const std::optional<YearFigures>& f) { return sub ? figure(f, &YearFigures::uo) : std::nullopt; };
    const auto cost = [&](const std::optional<YearFigures>& f) { return sub && f ? f->cost : std::nullopt; };
    row << number_cell(uo(line.current), CellKind::Whole, total) << number_cell(uo(line.previous), CellKind::Whole, total)
        << number_cell(cost(line.current), CellKind::TwoDecimals, total)
        << number_cell(cost(line.previous), CellKind::TwoDecimals, total)
        << number_cell(change_of(cost(line.current), cost(line.previous)), CellKind::Percent, total);
    row << number_cell(figure(line.current, &YearFigures::etp_medical), CellKind::TwoDecimals, total)
        << number_cell(figure(line.previous, &YearFigures::etp_medical), CellKind::TwoDecimals, total)
        << number_cell(figure(line.current, &YearFigures::etp_nonmedical), CellKind::TwoDecimals, total)
        << number_cell(figure(line.previous, &YearFigures::etp_nonmedical), CellKind::TwoDecimals, total);
    if (with_referential) {
        // Without a range the cells are still appended, empty, so that every row keeps the width
        // of the header. The last one sets the current cost against the median: 55 against 50
        // gives 10 %. A removed sub-section has no current cost, so only its range appears.
        const std::optional<ReferentialRow>& r = line.referential;
        row << number_cell(r ? std::optional<double>(r->bas) : std::nullopt, CellKind::TwoDecimals, total)
            << number_cell(r ? std::optional<double>(r->median) : std::nullopt, CellKind::TwoDecimals, total)
            << number_cell(r ? std::optional<double>(r->haut) : std::nullopt, CellKind::TwoDecimals, total)
            << number_cell(change_of(cost(line.current), r ? std::optional<double>(r->median) : std::nullopt),
                           CellKind::Percent, total);
    }
    return row;
}

} // namespace

ShownTable comparison_table(const Comparison& comparison, const QString& subtitle)
{
    ShownTable t;
    t.sheet_name = QStringLiteral("Comparaison");
    t.title = QStringLiteral("Comparaison de %1 avec %2").arg(comparison.annee).arg(comparison.other);
    t.subtitle = subtitle;
    ShownBlock block;
    block.header_rows = 1;
    // The section and the sub-section, the first two columns of each row.
    block.label_columns = 2;
    ShownRow header;
    for (const QString& name : comparison_header(comparison.with_referential))
        header << comparison_text(name, true, CellKind::Header);
    block.rows << header;
    for (const ComparisonLine& line : comparison.lines)
        block.rows << comparison_row(line, comparison.with_referential);
    t.blocks << block;
    return t;
}

namespace {

// Reads the comparison in one transaction; reports a missing year or an invalid amount.
// Throws DbError.
std::optional<ShownTable> read_comparison(WorkingState& state, UserInterface& ui, std::optional<int> other, bool quiet)
{
    // Covers the choice of the year, both years' figures and the referential, so that they are
    // read within the same transaction.
    Transaction tx(state.base);
    const QString& finess = state.finess_courant;
    const int annee = state.annee_courante;
    if (!other) {
        other = previous_year(state.base, finess, annee);
        if (!other) {
            // `quiet` silences only this message; an invalid amount is reported below in either
            // case.
            if (!quiet)
                ui.critical(QStringLiteral("Aucune année antérieure à %1 pour l'établissement %2 : rien à comparer.")
                                .arg(annee)
                                .arg(finess));
            return std::nullopt;
        }
    } else if (!year_has_data(state.base, finess, *other)) {
        ui.critical(QStringLiteral("Aucune donnée pour l'année %1 de l'établissement %2.").arg(*other).arg(finess));
        return std::nullopt;
    }
    QString invalid;
    const std::optional<Comparison> comparison = compare_years(state.base, finess, annee, *other,
                                                               load_referential(state.base), &invalid);
    // Done before the result is tested, so an invalid amount is reported once the transaction is
    // over.
    tx.commit();
    if (!comparison) {
        ui.critical(invalid);
        return std::nullopt;
    }
    return comparison_table(*comparison, state.title_line());
}

} // namespace

std::optional<ShownTable> comparison_shown_table(WorkingState& state, UserInterface& ui, std::optional<int> other)
{
    std::optional<ShownTable> table;
    // The table can still be empty when the action succeeds: read_comparison has then already told
    // the user why, and nothing more is reported here.
    if (!run_db_action(ui, [&] { table = read_comparison(state, ui, other, false); }))
        return std::nullopt;
    return table;
}

std::optional<QList<ShownTable>> handed_comparison(WorkingState& state, UserInterface& ui)
{
    // Tested first because read_comparison returns nothing both for a missing year and for an
    // invalid amount. Here the two differ: an empty list means there is nothing to hand on, no
    // value means a failure. Database errors go through to the caller, as no run_db_action
    // surrounds these reads.
    if (!previous_year(state.base, state.finess_courant, state.annee_courante))
        return QList<ShownTable>();
    const std::optional<ShownTable> table = read_comparison(state, ui, std::nullopt, true);
    if (!table)
        return std::nullopt;
    return QList<ShownTable>{*table};
}

std::optional<ComparisonFiles> write_comparison(WorkingState& state, UserInterface& ui, std::optional<int> other, bool open)
{
    if (!state.files_allowed(ui))
        return std::nullopt;
    const std::optional<ShownTable> table = comparison_shown_table(state, ui, other);
    if (!table)
        return std::nullopt;
    const ComparisonFiles files{state.output_path(QStringLiteral(".comparaison.csv")),
                                state.output_path(QStringLiteral(".comparaison.htm"))};
    // The page is attempted only once the CSV is written. If the page then fails, the CSV stays on
    // disk but no paths are returned.
    if (!write_csv_file(ui, files.csv, *table) || !write_page_file(ui, files.html, *table))
        return std::nullopt;
    // Reached only after both files are written, so a page is not opened after a failed write.
    if (open)
        ouverture_htm(ui, files.html);
    return files;
}

} // namespace tolka
