#pragma once

#include "core/table_model.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace tolka {

class Database;
class UserInterface;
struct WorkingState;

// A section or a sub-section type as offered by the breakdown editor's lists.
struct BreakdownChoice {
    int number = 0; // numSI of a section, typeSSI of a type
    QString libelle;
};

// One sub-section of the working year, with its type's label.
struct SubsectionRow {
    int numSSI = 0;
    int numSI = 0;
    int typeSSI = 0;
    QString libelle;
    QString type_libelle;
};

// Two labels are the same label when they differ only in letter case.
bool same_label(const QString& a, const QString& b);

// The sections that have at least one type, ascending, each as "libelle - liblong".
QList<BreakdownChoice> breakdown_sections(Database& db);
// The types of a section, ascending.
QList<BreakdownChoice> breakdown_types(Database& db, int numSI);

// The sub-sections of the working year, of one section or of all, ordered by section, type
// and number. Throws DbError.
QList<SubsectionRow> year_subsections(Database& db, const QString& finess, qint16 annee,
                                      std::optional<int> numSI = std::nullopt);

enum class EditOutcome {
    Done,             // written; the grid is to be reloaded
    EmptyLabel,       // an empty label, one too long or one with a control character, was refused;
                      // the focus belongs in the label box
    Duplicate,        // the label exists under the same section and type; nothing written
    MinimumBreakdown, // the last sub-section of its type; nothing deleted
    Cancelled,        // the deletion was not confirmed, or the label box was empty
    NotFound,         // no such sub-section in the working year; nothing written
    Failed,           // a database failure, or the last sub-section number used, was reported; nothing written
};

// "Ajouter": a sub-section of section numSI and type typeSSI labelled `label` (as typed), with
// its charge row; the duplicate check and the inserts form one write transaction. Sets *numSSI
// to the new number on success.
EditOutcome add_subsection(WorkingState& state, UserInterface& ui, int numSI, int typeSSI, const QString& label,
                           int* numSSI = nullptr);

// "Modifier": the new label of a sub-section of the working year; its number, section, type
// and data stay.
EditOutcome rename_subsection(WorkingState& state, UserInterface& ui, int numSSI, const QString& label);

// "Supprimer": `label` is the label box's text (nothing happens when it is empty). Refuses the
// last sub-section of a type; otherwise asks for confirmation, then checks again and deletes the
// sub-section and all the data entered for it (the work units it distributes and those it
// receives included) in one write transaction.
EditOutcome delete_subsection(WorkingState& state, UserInterface& ui, int numSSI, const QString& label);

// The breakdown as a shown table: one row per sub-section (section, type, sub-section), each
// section and type cell spanning the rows of its sub-sections. Throws DbError.
ShownTable breakdown_table(WorkingState& state);
// The lines of the breakdown page: the page head, then the rows of breakdown_table.
QStringList breakdown_page_lines(WorkingState& state);

// "Visualiser": writes the breakdown page to FINESS.year.decoupage.htm in the working folder
// and, when `open`, opens it. Returns the page's path, or an empty text after a reported
// failure.
QString write_breakdown_page(WorkingState& state, UserInterface& ui, bool open);

} // namespace tolka
