#include "setup/breakdown.h"

#include "core/db_action.h"
#include "core/generated_files.h"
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

// Runs `change` on a sub-section of the working year, as one user action.
template <typename F>
EditOutcome on_subsection(WorkingState& state, UserInterface& ui, int numSSI, F&& change)
{
    EditOutcome outcome = EditOutcome::Done;
    const bool ok = run_db_action(ui, [&] {
        const std::optional<SubsectionRow> row = find_subsection(state.base, state, numSSI);
        outcome = row ? change(*row) : EditOutcome::NotFound;
    });
    return ok ? outcome : EditOutcome::Failed;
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
        out << BreakdownChoice{q.value(0).toInt(), q.value(1).toString()
                                                      + (liblong.isEmpty() ? QString() : QStringLiteral(" - ") + liblong)};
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

EditOutcome add_subsection(WorkingState& state, UserInterface& ui, int numSI, int typeSSI, const QString& label,
                           int* numSSI)
{
    if (label.isEmpty()) {
        ui.critical(k_empty_label);
        return EditOutcome::EmptyLabel;
    }
    EditOutcome outcome = EditOutcome::Done;
    const bool ok = run_db_action(ui, [&] {
        Database& db = state.base;
        if (label_taken(db, state, numSI, typeSSI, label, -1)) {
            ui.critical(QStringLiteral("Cette Sous-section d'imputation existe déjà. Ajout non réalisé."));
            outcome = EditOutcome::Duplicate;
            return;
        }
        Transaction tx(db);
        Query insert(db, QStringLiteral("INSERT INTO SSI (finess, annee, typeSSI, numSI, libelle) VALUES (?, ?, ?, ?, ?)"));
        insert.bind(state.finess_courant).bind(state.annee_courante).bind(typeSSI).bind(numSI).bind(label).exec();
        const qlonglong number = insert.last_insert_id().toLongLong();
        // Sub-section numbers are held in 16-bit integers everywhere else; numbers are not reused.
        if (number > std::numeric_limits<qint16>::max()) {
            ui.critical(QStringLiteral("Le nombre maximal de sous-sections d'imputation est atteint. Ajout non réalisé."));
            outcome = EditOutcome::Failed;
            return;
        }
        insert_charge_row(db, state.finess_courant, state.annee_courante, numSI, static_cast<int>(number));
        tx.commit();
        if (numSSI)
            *numSSI = static_cast<int>(number);
    });
    return ok ? outcome : EditOutcome::Failed;
}

EditOutcome rename_subsection(WorkingState& state, UserInterface& ui, int numSSI, const QString& label)
{
    if (label.isEmpty()) {
        ui.critical(k_empty_label);
        return EditOutcome::EmptyLabel;
    }
    return on_subsection(state, ui, numSSI, [&](const SubsectionRow& row) {
        // Two sub-sections of one section and type never share a label: a rename keeps it so.
        if (label_taken(state.base, state, row.numSI, row.typeSSI, label, numSSI)) {
            ui.critical(QStringLiteral("Cette Sous-section d'imputation existe déjà. Modification non réalisée."));
            return EditOutcome::Duplicate;
        }
        state.base.exec(QStringLiteral("UPDATE SSI SET libelle = ? WHERE finess = ? AND annee = ? AND numSSI = ?"),
                        {label, state.finess_courant, state.annee_courante, numSSI});
        return EditOutcome::Done;
    });
}

EditOutcome delete_subsection(WorkingState& state, UserInterface& ui, int numSSI, const QString& label)
{
    if (label.isEmpty())
        return EditOutcome::Cancelled;
    return on_subsection(state, ui, numSSI, [&](const SubsectionRow& row) {
        Database& db = state.base;
        const int same_type = db.scalar(QStringLiteral("SELECT count(*) FROM SSI WHERE finess = ? AND annee = ? "
                                                       "AND numSI = ? AND typeSSI = ?"),
                                        {state.finess_courant, state.annee_courante, row.numSI, row.typeSSI})
                                  .toInt();
        if (same_type <= 1) {
            ui.critical(QStringLiteral("Vous ne pouvez pas supprimer cette sous-section d'imputation. Niveau de "
                                       "découpage minimum."));
            return EditOutcome::MinimumBreakdown;
        }
        // The question names the sub-section that is deleted, whatever the label box holds.
        const Answer answer = ui.ask(QStringLiteral("Vous allez supprimer la sous-section d'imputation : ") + row.libelle
                                         + QStringLiteral(". Toutes les données saisies pour cette sous-section seront "
                                                          "également supprimées"),
                                     Buttons::OkCancel, Icon::None, Answer::Cancel);
        if (answer != Answer::Ok)
            return EditOutcome::Cancelled;
        const QVariantList key{state.finess_courant, state.annee_courante, numSSI};
        Transaction tx(db);
        db.exec(QStringLiteral("DELETE FROM SSI WHERE finess = ? AND annee = ? AND numSSI = ?"), key);
        db.exec(QStringLiteral("DELETE FROM charge WHERE finess = ? AND annee = ? AND numSSI = ?"), key);
        db.exec(QStringLiteral("DELETE FROM effmed WHERE finess = ? AND annee = ? AND numSSI = ?"), key);
        db.exec(QStringLiteral("DELETE FROM effnonmed WHERE finess = ? AND annee = ? AND numSSI = ?"), key);
        db.exec(QStringLiteral("DELETE FROM ssi_repuo WHERE finess = ? AND annee = ? AND nssi1 = ?"), key);
        tx.commit();
        return EditOutcome::Done;
    });
}

QStringList breakdown_page_lines(WorkingState& state)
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

    QStringList lines;
    entete(lines, QStringLiteral("Découpage"), state.title_line());
    // Each group's span is counted on the rows written, so the cells always match the rows.
    const auto span = [&rows](qsizetype from, bool same_type) {
        qsizetype end = from;
        while (end < rows.size() && rows[end].numSI == rows[from].numSI
               && (!same_type || rows[end].typeSSI == rows[from].typeSSI))
            ++end;
        return QString::number(end - from);
    };
    for (qsizetype r = 0; r < rows.size(); ++r) {
        const Row& row = rows[r];
        const bool new_section = r == 0 || rows[r - 1].numSI != row.numSI;
        const bool new_type = new_section || rows[r - 1].typeSSI != row.typeSSI;
        lines << QStringLiteral("<tr>");
        if (new_section)
            lines << QStringLiteral("<td rowspan=") + span(r, false) + QLatin1Char('>') + html_escape(row.section)
                    + QStringLiteral("</td>");
        if (new_type)
            lines << QStringLiteral("<td rowspan=") + span(r, true) + QLatin1Char('>') + html_escape(row.type)
                    + QStringLiteral("</td>");
        lines << QStringLiteral("<td>") + html_escape(row.libelle) + QStringLiteral("</td>");
        lines << QStringLiteral("</tr>");
    }
    return lines;
}

QString write_breakdown_page(WorkingState& state, UserInterface& ui, bool open)
{
    const QString path = state.output_path(QStringLiteral(".decoupage.htm"));
    QStringList lines;
    if (!run_db_action(ui, [&] { lines = breakdown_page_lines(state); }))
        return {};
    if (!write_text_file(ui, path, lines))
        return {};
    if (open)
        ouverture_htm(ui, path);
    return path;
}

} // namespace tolka
