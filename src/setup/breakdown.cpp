#include "setup/breakdown.h"

#include "core/db_action.h"
#include "core/generated_files.h"
#include "core/page_writer.h"
#include "core/text_rules.h"
#include "core/user_interface.h"
#include "core/working_state.h"
#include "data/database.h"
#include "setup/charge_rows.h"

#include <limits>

namespace tolka {

namespace {

const QString k_empty_label = QStringLiteral("Le champ doit être rempli.");

QList<BreakdownChoice> read_choices(Query& q)
{
    QList<BreakdownChoice> out;
    while (q.next())
        out << BreakdownChoice{q.value(0).toInt(), q.value(1).toString()};
    return out;
}

// Whether another sub-section of the same section and type of the working year holds
// `label`, in any letter case ("Médecine", "MÉDECINE" and "médecine" are one label).
bool label_taken(Database& db, const WorkingState& s, int numSI, int typeSSI, const QString& label, int except_numSSI)
{
    Query q(db, QStringLiteral("SELECT libelle FROM SSI WHERE finess = ? AND annee = ? AND typeSSI = ? AND numSI = ? "
                               "AND numSSI <> ?"));
    q.bind(s.finess_courant).bind(s.annee_courante).bind(typeSSI).bind(numSI).bind(except_numSSI).exec();
    while (q.next())
        if (same_label(q.value(0).toString(), label))
            return true;
    return false;
}

std::optional<SubsectionRow> find_subsection(Database& db, const WorkingState& s, int numSSI)
{
    Query q(db, QStringLiteral("SELECT numSSI, numSI, typeSSI, libelle FROM SSI WHERE finess = ? AND annee = ? "
                               "AND numSSI = ?"));
    q.bind(s.finess_courant).bind(s.annee_courante).bind(numSSI).exec();
    if (!q.next())
        return std::nullopt;
    return SubsectionRow{q.value(0).toInt(), q.value(1).toInt(), q.value(2).toInt(), q.value(3).toString(), {}};
}

// The refusals of the editor, shown once the write transaction has ended, so that no other
// program waits on this one while a message is on screen.
void show_refusal(UserInterface& ui, EditOutcome outcome, const QString& duplicate)
{
    switch (outcome) {
    case EditOutcome::Duplicate: ui.critical(duplicate); break;
    case EditOutcome::MinimumBreakdown:
        ui.critical(QStringLiteral("Vous ne pouvez pas supprimer cette sous-section d'imputation. Niveau de "
                                   "découpage minimum."));
        break;
    case EditOutcome::Failed: // the last sub-section number is used
        ui.critical(QStringLiteral("Le nombre maximal de sous-sections d'imputation est atteint. Ajout non réalisé."));
        break;
    default: break;
    }
}

// A label is refused when empty, too long or when it holds a control character; returns the outcome of
// the refusal, shown, or nothing when the label may be written.
std::optional<EditOutcome> refused_label(UserInterface& ui, const QString& label)
{
    if (label.isEmpty()) {
        ui.critical(k_empty_label);
        return EditOutcome::EmptyLabel;
    }
    if (has_control_characters(label)) {
        ui.critical(QStringLiteral("Le libellé ne doit contenir ni tabulation, ni retour à la ligne, ni autre caractère "
                                   "de contrôle."));
        return EditOutcome::EmptyLabel;
    }
    if (!label_length_valid(label)) {
        ui.critical(QStringLiteral("Le libellé ne doit pas dépasser %1 caractères.").arg(k_label_max_characters));
        return EditOutcome::EmptyLabel;
    }
    return std::nullopt;
}

int same_type_count(Database& db, const WorkingState& s, const SubsectionRow& row)
{
    return db
        .scalar(QStringLiteral("SELECT count(*) FROM SSI WHERE finess = ? AND annee = ? AND numSI = ? AND typeSSI = ?"),
                {s.finess_courant, s.annee_courante, row.numSI, row.typeSSI})
        .toInt();
}

// One editing action: `change` runs its checks and writes inside one write transaction
// (BEGIN IMMEDIATE), committed when it returns Done; its refusal is shown afterwards, with
// `duplicate` as the text of a duplicate label.
template <typename F>
EditOutcome edit(WorkingState& state, UserInterface& ui, const QString& duplicate, F&& change)
{
    EditOutcome outcome = EditOutcome::Done;
    const bool ok = run_db_action(ui, [&] {
        Transaction tx(state.base);
        outcome = change(state.base);
        if (outcome == EditOutcome::Done)
            tx.commit();
    });
    if (!ok)
        return EditOutcome::Failed;
    show_refusal(ui, outcome, duplicate);
    return outcome;
}

} // namespace

bool same_label(const QString& a, const QString& b)
{
    // Unicode case folding, which SQLite's NOCASE (ASCII letters only) is not.
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

QList<BreakdownChoice> breakdown_sections(Database& db)
{
    Query q(db, QStringLiteral("SELECT DISTINCT SI.numSI, SI.libelle, SI.liblong FROM typeSSI "
                               "INNER JOIN SI ON typeSSI.numSI = SI.numSI ORDER BY SI.numSI"));
    q.exec();
    QList<BreakdownChoice> out;
    while (q.next()) {
        // Shown as the charges window titles the section.
        const QString liblong = q.value(2).toString();
        out << BreakdownChoice{q.value(0).toInt(),
                               q.value(1).toString() + (liblong.isEmpty() ? QString() : QStringLiteral(" - ") + liblong)};
    }
    return out;
}

QList<BreakdownChoice> breakdown_types(Database& db, int numSI)
{
    Query q(db, QStringLiteral("SELECT typeSSI, libelle FROM typeSSI WHERE numSI = ? ORDER BY typeSSI"));
    q.bind(numSI).exec();
    return read_choices(q);
}

QList<SubsectionRow> year_subsections(Database& db, const QString& finess, qint16 annee, std::optional<int> numSI)
{
    QString sql = QStringLiteral("SELECT SSI.numSSI, SSI.numSI, SSI.typeSSI, SSI.libelle, typeSSI.libelle FROM SSI "
                                 "LEFT JOIN typeSSI ON typeSSI.numSI = SSI.numSI AND typeSSI.typeSSI = SSI.typeSSI "
                                 "WHERE SSI.finess = ? AND SSI.annee = ?");
    QVariantList values{finess, annee};
    if (numSI) {
        sql += QStringLiteral(" AND SSI.numSI = ?");
        values << *numSI;
    }
    sql += QStringLiteral(" ORDER BY SSI.numSI, SSI.typeSSI, SSI.numSSI");
    Query q(db, sql);
    q.bind_all(values).exec();
    QList<SubsectionRow> out;
    while (q.next())
        out << SubsectionRow{q.value(0).toInt(), q.value(1).toInt(), q.value(2).toInt(), q.value(3).toString(),
                             q.value(4).toString()};
    return out;
}

EditOutcome add_subsection(WorkingState& state, UserInterface& ui, int numSI, int typeSSI, const QString& label, int* numSSI)
{
    if (const auto refused = refused_label(ui, label))
        return *refused;
    int number = 0;
    // The check and the insert run in one write transaction: another program adding the same
    // label waits for it and then finds the label taken.
    const EditOutcome outcome = edit(state, ui,
                                     QStringLiteral("Cette Sous-section d'imputation existe déjà. Ajout non réalisé."),
                                     [&](Database& db) {
        if (label_taken(db, state, numSI, typeSSI, label, -1))
            return EditOutcome::Duplicate;
        Query insert(db, QStringLiteral("INSERT INTO SSI (finess, annee, typeSSI, numSI, libelle) VALUES (?, ?, ?, ?, ?)"));
        insert.bind(state.finess_courant).bind(state.annee_courante).bind(typeSSI).bind(numSI).bind(label).exec();
        const qlonglong inserted = insert.last_insert_id().toLongLong();
        // Sub-section numbers are held in 16-bit integers everywhere else; numbers are not reused.
        if (inserted > std::numeric_limits<qint16>::max())
            return EditOutcome::Failed;
        number = static_cast<int>(inserted);
        insert_charge_row(db, state.finess_courant, state.annee_courante, numSI, number);
        return EditOutcome::Done;
    });
    if (outcome == EditOutcome::Done && numSSI)
        *numSSI = number;
    return outcome;
}

EditOutcome rename_subsection(WorkingState& state, UserInterface& ui, int numSSI, const QString& label)
{
    if (const auto refused = refused_label(ui, label))
        return *refused;
    return edit(state, ui, QStringLiteral("Cette Sous-section d'imputation existe déjà. Modification non réalisée."),
                [&](Database& db) {
        const std::optional<SubsectionRow> row = find_subsection(db, state, numSSI);
        if (!row)
            return EditOutcome::NotFound;
        // Two sub-sections of one section and type never share a label: a rename keeps it so.
        if (label_taken(db, state, row->numSI, row->typeSSI, label, numSSI))
            return EditOutcome::Duplicate;
        db.exec(QStringLiteral("UPDATE SSI SET libelle = ? WHERE finess = ? AND annee = ? AND numSSI = ?"),
                {label, state.finess_courant, state.annee_courante, numSSI});
        return EditOutcome::Done;
    });
}

EditOutcome delete_subsection(WorkingState& state, UserInterface& ui, int numSSI, const QString& label)
{
    if (label.isEmpty())
        return EditOutcome::Cancelled;
    Database& db = state.base;
    // First look: refuse the last sub-section of its type before asking anything.
    std::optional<SubsectionRow> row;
    int same_type = 0;
    if (!run_db_action(ui, [&] {
            row = find_subsection(db, state, numSSI);
            if (row)
                same_type = same_type_count(db, state, *row);
        }))
        return EditOutcome::Failed;
    if (!row)
        return EditOutcome::NotFound;
    if (same_type <= 1) {
        show_refusal(ui, EditOutcome::MinimumBreakdown, QString());
        return EditOutcome::MinimumBreakdown;
    }
    // The question names the sub-section that is deleted, whatever the label box holds.
    const Answer answer = ui.ask(QStringLiteral("Vous allez supprimer la sous-section d'imputation : ") + row->libelle
                                     + QStringLiteral(". Toutes les données saisies pour cette sous-section seront "
                                                      "également supprimées"),
                                 Buttons::OkCancel, Icon::None, Answer::Cancel);
    if (answer != Answer::Ok)
        return EditOutcome::Cancelled;
    // The checks again, inside the write transaction of the deletion: another program may have
    // deleted a sub-section of the same type meanwhile.
    return edit(state, ui, QString(), [&](Database& db) {
        const std::optional<SubsectionRow> current = find_subsection(db, state, numSSI);
        if (!current)
            return EditOutcome::NotFound;
        if (same_type_count(db, state, *current) <= 1)
            return EditOutcome::MinimumBreakdown;
        const QVariantList key{state.finess_courant, state.annee_courante, numSSI};
        db.exec(QStringLiteral("DELETE FROM SSI WHERE finess = ? AND annee = ? AND numSSI = ?"), key);
        db.exec(QStringLiteral("DELETE FROM charge WHERE finess = ? AND annee = ? AND numSSI = ?"), key);
        db.exec(QStringLiteral("DELETE FROM effmed WHERE finess = ? AND annee = ? AND numSSI = ?"), key);
        db.exec(QStringLiteral("DELETE FROM effnonmed WHERE finess = ? AND annee = ? AND numSSI = ?"), key);
        db.exec(QStringLiteral("DELETE FROM ssi_repuo WHERE finess = ? AND annee = ? AND nssi1 = ?"), key);
        // The work units it received go too: left behind, Table 2 would still count them as
        // distributed. The sender's distribution then no longer adds up, which its window says.
        db.exec(QStringLiteral("DELETE FROM ssi_repuo WHERE finess = ? AND annee = ? AND nssi2 = ?"), key);
        return EditOutcome::Done;
    });
}

ShownTable breakdown_table(WorkingState& state)
{
    struct Row {
        int numSI;
        int typeSSI;
        QString section;
        QString type;
        QString libelle;
    };
    QList<Row> rows;
    Query q(state.base, QStringLiteral("SELECT SSI.numSI, SSI.typeSSI, SI.libelle, typeSSI.libelle, SSI.libelle FROM SSI "
                                       "INNER JOIN SI ON SI.numSI = SSI.numSI "
                                       "INNER JOIN typeSSI ON typeSSI.numSI = SSI.numSI AND typeSSI.typeSSI = SSI.typeSSI "
                                       "WHERE SSI.finess = ? AND SSI.annee = ? "
                                       "ORDER BY SSI.numSI, SSI.typeSSI, SSI.numSSI"));
    q.bind(state.finess_courant).bind(state.annee_courante).exec();
    while (q.next())
        rows << Row{q.value(0).toInt(), q.value(1).toInt(), q.value(2).toString(), q.value(3).toString(),
                    q.value(4).toString()};

    ShownTable table;
    table.title = QStringLiteral("Découpage");
    table.subtitle = state.title_line();
    table.page.cell_attributes = false;
    table.page.line_per_cell = true;
    // Unlike the tables' pages, the breakdown page ends with its last row.
    table.page.closing_line = false;
    ShownBlock block;
    block.header_rows = 0;
    // Each group's span is counted on the rows written, so the cells always match the rows.
    const auto span = [&rows](qsizetype from, bool same_type) {
        qsizetype end = from;
        while (end < rows.size() && rows[end].numSI == rows[from].numSI
               && (!same_type || rows[end].typeSSI == rows[from].typeSSI))
            ++end;
        return static_cast<int>(end - from);
    };
    for (qsizetype r = 0; r < rows.size(); ++r) {
        const Row& row = rows[r];
        const bool new_section = r == 0 || rows[r - 1].numSI != row.numSI;
        const bool new_type = new_section || rows[r - 1].typeSSI != row.typeSSI;
        ShownCell section;
        ShownCell type;
        ShownCell subsection;
        // A section or type cell spans the rows of its sub-sections; the rows below it hold none.
        section.text = section.shown = row.section;
        section.alignment = type.alignment = subsection.alignment = Alignment::Left;
        section.covered = !new_section;
        section.row_span = new_section ? span(r, false) : 0;
        type.text = type.shown = row.type;
        type.covered = !new_type;
        type.row_span = new_type ? span(r, true) : 0;
        subsection.text = subsection.shown = row.libelle;
        block.rows << ShownRow{section, type, subsection};
    }
    table.blocks << block;
    return table;
}

QStringList breakdown_page_lines(WorkingState& state)
{
    return page_lines(breakdown_table(state));
}

QString write_breakdown_page(WorkingState& state, UserInterface& ui, bool open)
{
    if (!state.files_allowed(ui))
        return {};
    const QString path = state.output_path(QStringLiteral(".decoupage.htm"));
    ShownTable table;
    if (!run_db_action(ui, [&] { table = breakdown_table(state); }))
        return {};
    if (!write_page_file(ui, path, table))
        return {};
    if (open)
        ouverture_htm(ui, path);
    return path;
}

} // namespace tolka
