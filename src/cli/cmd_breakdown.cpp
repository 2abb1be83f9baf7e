/*
 * Gives the command line the "ssi" commands, which list, add, rename and delete the current year's
 * sub-sections, and "breakdown", which writes the breakdown page. Numbers are checked with
 * whole_argument before the database is read, the edits themselves are left to the functions of
 * setup/breakdown.h, and their outcome goes through edit_status to become the exit status. What a
 * script needs, such as rows, a new number or a path, goes to c.out.
 */
#include "cli/cli_ui.h"
#include "cli/commands.h"
#include "core/db_action.h"
#include "core/text_rules.h"
#include "core/working_state.h"
#include "setup/breakdown.h"

#include <QDir>

#include <algorithm>

namespace tolka {

namespace {

std::optional<int> whole_argument(const QString& text)
{
    // Refuses "12a", an empty argument and "3000000000", which does not fit an int.
    bool ok = false;
    const int value = text.toInt(&ok);
    return ok ? std::optional<int>(value) : std::nullopt;
}

// The status of an editing command: a refusal or a failure was shown by the logic itself.
int edit_status(CliContext& c, EditOutcome outcome, const QString& numSSI)
{
    if (outcome == EditOutcome::NotFound) {
        c.err << "Sous-section introuvable pour l'année en cours : " << numSSI << Qt::endl;
        c.ui.flag_problem();
    } else if (outcome != EditOutcome::Done) {
        // The message already shown may carry an icon that does not count, so the problem is
        // flagged in any case; a recorded failure still gives 3 rather than 2.
        c.ui.flag_problem();
    }
    return c.ui.status();
}

int ssi_list(CliContext& c)
{
    const QStringList& args = c.args;
    // Left unset without a SECTION argument, which asks for the whole year, as ssi_delete does.
    std::optional<int> section;
    if (args.size() == 1) {
        section = whole_argument(args.at(0));
        if (!section)
            return c.usage();
    }
    QList<SubsectionRow> rows;
    if (!run_db_action(
            c.ui, [&] { rows = year_subsections(c.state.base, c.state.finess_courant, c.state.annee_courante, section); }))
        return c.ui.status();
    // A label stored by another tool may hold a tab or a line break: printed as a space, so that
    // each sub-section stays one line of five fields.
    for (const SubsectionRow& r : rows)
        c.out << QStringList{QString::number(r.numSSI), QString::number(r.numSI), QString::number(r.typeSSI),
                             without_control_characters(r.libelle), without_control_characters(r.type_libelle)}
                     .join(QLatin1Char('\t'))
              << Qt::endl;
    return CliOk;
}

int ssi_add(CliContext& c)
{
    const QStringList& args = c.args;
    const std::optional<int> section = whole_argument(args.at(0));
    const std::optional<int> type = whole_argument(args.at(1));
    if (!section || !type)
        return c.usage();
    // The editor only offers the types of the reference table.
    QList<BreakdownChoice> types;
    if (!run_db_action(c.ui, [&] { types = breakdown_types(c.state.base, *section); }))
        return c.ui.status();
    // The types were loaded for the requested section, so a number that exists only in another
    // section is refused.
    const bool known = std::any_of(types.cbegin(), types.cend(),
                                   [&](const BreakdownChoice& t) { return t.number == *type; });
    if (!known) {
        c.err << "Type de sous-section inconnu : section " << args.at(0) << ", type " << args.at(1) << Qt::endl;
        // The message went to c.err and not through c.ui, whose status could still be 0, so the
        // code is returned directly.
        return CliProblem;
    }
    int numSSI = 0;
    const EditOutcome outcome = add_subsection(c.state, c.ui, *section, *type, args.at(2), &numSSI);
    // Printed only on success, so a script does not take the initial 0 for a new number.
    if (outcome == EditOutcome::Done)
        c.out << QString::number(numSSI) << Qt::endl;
    return edit_status(c, outcome, QString());
}

int ssi_rename(CliContext& c)
{
    const QStringList& args = c.args;
    const std::optional<int> numSSI = whole_argument(args.at(0));
    if (!numSSI)
        return c.usage();
    return edit_status(c, rename_subsection(c.state, c.ui, *numSSI, args.at(1)), args.at(0));
}

int ssi_delete(CliContext& c)
{
    const QStringList& args = c.args;
    const std::optional<int> numSSI = whole_argument(args.at(0));
    if (!numSSI)
        return c.usage();
    // The current year's rows give the label that delete_subsection expects, and show that the
    // number belongs to this year before anything is deleted.
    QList<SubsectionRow> rows;
    if (!run_db_action(c.ui, [&] { rows = year_subsections(c.state.base, c.state.finess_courant, c.state.annee_courante); }))
        return c.ui.status();
    const auto row = std::find_if(rows.cbegin(), rows.cend(), [&](const SubsectionRow& r) { return r.numSSI == *numSSI; });
    // Returns before the answer is queued, so none is left over for a later question.
    if (row == rows.cend())
        return edit_status(c, EditOutcome::NotFound, args.at(0));
    // The label box holds the selected sub-section's label; the confirmation counts as answered OK.
    c.ui.push_answer(Answer::Ok);
    // Without the queued answer, ask() would flag the confirmation as an unanswered question and
    // the command would end in status 2.
    return edit_status(c, delete_subsection(c.state, c.ui, *numSSI, row->libelle), args.at(0));
}

int run_breakdown(CliContext& c)
{
    const bool open = c.flag(QStringLiteral("open"));
    // Needed besides the argument passed below: while it is off, open_document() opens nothing and
    // reports success. Setting it both ways also replaces what an earlier command left.
    c.ui.set_open_documents(open);
    const QString path = write_breakdown_page(c.state, c.ui, open);
    // An empty path means there is no page to name, so nothing is printed and the status tells the
    // outcome.
    if (!path.isEmpty())
        c.out << QDir::toNativeSeparators(path) << Qt::endl;
    return c.ui.status();
}

// ssi_add, ssi_rename and ssi_delete read their arguments by position and rely on the lists
// declared here, so a change to a list must be carried over to the indexes. SECTION alone is
// marked true, and ssi_list copes with its absence.
const CliRegistration breakdown_commands{
    20,
    {
        CliCommand{
            .name = QStringLiteral("ssi"),
            .subcommands =
                {
                    CliCommand{.name = QStringLiteral("list"),
                               .arguments = {{QStringLiteral("SECTION"), true}},
                               .help = QStringLiteral("sous-sections de l'année (numSSI, numSI, type, libellé, libellé "
                                                      "du type)"),
                               .run = &ssi_list},
                    CliCommand{.name = QStringLiteral("add"),
                               .arguments = {{QStringLiteral("SECTION")}, {QStringLiteral("TYPE")},
                                             {QStringLiteral("LIBELLE")}},
                               .help = QStringLiteral("ajoute une sous-section, affiche son numSSI"),
                               .run = &ssi_add},
                    CliCommand{.name = QStringLiteral("rename"),
                               .arguments = {{QStringLiteral("NUMSSI")}, {QStringLiteral("LIBELLE")}},
                               .help = QStringLiteral("modifie le libellé d'une sous-section"),
                               .run = &ssi_rename},
                    CliCommand{.name = QStringLiteral("delete"),
                               .arguments = {{QStringLiteral("NUMSSI")}},
                               .help = QStringLiteral("supprime une sous-section et ses données"),
                               .run = &ssi_delete},
                }},
        CliCommand{.name = QStringLiteral("breakdown"),
                   .options = {{.name = QStringLiteral("open"),
                                .help = QStringLiteral("ouvre aussi la page dans le navigateur")}},
                   .help = QStringLiteral("écrit la page du découpage, affiche son chemin"),
                   .run = &run_breakdown},
    }};

} // namespace

} // namespace tolka
