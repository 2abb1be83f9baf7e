/*
 * Implements the command-line editing of a year's sub-sections and the writing of the breakdown
 * page. run_ssi takes the action word off the arguments and hands the rest to one handler, which
 * checks count and numbers before it touches the database. The edits go through the setup
 * functions with the working state and the user interface, and edit_status turns their outcome
 * into an exit status. Results go to standard output and complaints to standard error, so the
 * output can be piped.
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

const QString k_ssi_usage = QStringLiteral(
    "Usage : tolka-cli ssi list [SECTION] | ssi add SECTION TYPE LIBELLE | ssi rename NUMSSI LIBELLE | ssi delete NUMSSI");

// Accepts only text that is entirely a decimal int: \"12\" gives 12, while \"1.5\", an empty word
// or a number too large for int gives nullopt, which the callers answer with the usage line.
std::optional<int> whole_argument(const QString& text)
{
    bool ok = false;
    const int value = text.toInt(&ok);
    return ok ? std::optional<int>(value) : std::nullopt;
}

int usage(CliContext& c)
{
    c.err << k_ssi_usage << Qt::endl;
    return CliUsage;
}

// The status of an editing command: a refusal or a failure was shown by the logic itself.
int edit_status(CliContext& c, EditOutcome outcome, const QString& numSSI)
{
    // Only NotFound gets its own line here. Every outcome other than Done raises the problem flag,
    // so the status is at least 2, and it is 3 when the interface has also recorded a failure.
    if (outcome == EditOutcome::NotFound) {
        c.err << "Sous-section introuvable pour l'année en cours : " << numSSI << Qt::endl;
        c.ui.flag_problem();
    } else if (outcome != EditOutcome::Done) {
        c.ui.flag_problem();
    }
    return c.ui.status();
}

int ssi_list(CliContext& c, const QStringList& args)
{
    // Stays empty when no SECTION was typed, which is kept apart from a word that is not a number:
    // \"ssi list\" goes on without a section, \"ssi list x\" ends with the usage line.
    std::optional<int> section;
    if (args.size() > 1)
        return usage(c);
    if (args.size() == 1) {
        section = whole_argument(args.at(0));
        if (!section)
            return usage(c);
    }
    QList<SubsectionRow> rows;
    // A false result means the read did not succeed, so rows must not be printed; the status comes
    // from what the interface recorded.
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

int ssi_add(CliContext& c, const QStringList& args)
{
    if (args.size() != 3)
        return usage(c);
    // Both numbers are parsed before either is tested, so a bad SECTION and a bad TYPE end the
    // same way, with nothing read from the database.
    const std::optional<int> section = whole_argument(args.at(0));
    const std::optional<int> type = whole_argument(args.at(1));
    if (!section || !type)
        return usage(c);
    // The editor only offers the types of the reference table.
    QList<BreakdownChoice> types;
    // The types are read for the given section only, so a type number that exists just under
    // another section is refused as unknown.
    if (!run_db_action(c.ui, [&] { types = breakdown_types(c.state.base, *section); }))
        return c.ui.status();
    const bool known = std::any_of(types.cbegin(), types.cend(),
                                   [&](const BreakdownChoice& t) { return t.number == *type; });
    if (!known) {
        c.err << "Type de sous-section inconnu : section " << args.at(0) << ", type " << args.at(1) << Qt::endl;
        return CliProblem;
    }
    int numSSI = 0;
    const EditOutcome outcome = add_subsection(c.state, c.ui, *section, *type, args.at(2), &numSSI);
    // The new number is printed only after Done; for other outcomes numSSI may still hold its
    // initial 0, which a script could take for a real number.
    if (outcome == EditOutcome::Done)
        c.out << QString::number(numSSI) << Qt::endl;
    return edit_status(c, outcome, QString());
}

int ssi_rename(CliContext& c, const QStringList& args)
{
    if (args.size() != 2)
        return usage(c);
    const std::optional<int> numSSI = whole_argument(args.at(0));
    if (!numSSI)
        return usage(c);
    // The number goes to the edit as an int, but the word as typed goes to edit_status, so a
    // NotFound message quotes what the user wrote.
    return edit_status(c, rename_subsection(c.state, c.ui, *numSSI, args.at(1)), args.at(0));
}

int ssi_delete(CliContext& c, const QStringList& args)
{
    if (args.size() != 1)
        return usage(c);
    const std::optional<int> numSSI = whole_argument(args.at(0));
    if (!numSSI)
        return usage(c);
    QList<SubsectionRow> rows;
    // The rows are read first because delete_subsection also takes the sub-section's current
    // label, which the command line does not supply. No section is passed, since the user gives
    // only a numSSI.
    if (!run_db_action(c.ui, [&] { rows = year_subsections(c.state.base, c.state.finess_courant, c.state.annee_courante); }))
        return c.ui.status();
    const auto row = std::find_if(rows.cbegin(), rows.cend(), [&](const SubsectionRow& r) { return r.numSSI == *numSSI; });
    // Tested before the answer below is queued, so an unknown number leaves no unused OK behind
    // for a later question.
    if (row == rows.cend())
        return edit_status(c, EditOutcome::NotFound, args.at(0));
    // The label box holds the selected sub-section's label; the confirmation counts as answered OK.
    c.ui.push_answer(Answer::Ok);
    return edit_status(c, delete_subsection(c.state, c.ui, *numSSI, row->libelle), args.at(0));
}

int run_ssi(CliContext& c)
{
    // Works on a copy, so the context keeps its words. For \"ssi add 3 2 Bloc\" the action is add
    // and ssi_add receives the three words 3, 2 and Bloc.
    QStringList args = c.args;
    if (args.isEmpty())
        return usage(c);
    const QString action = args.takeFirst();
    if (action == QLatin1String("list"))
        return ssi_list(c, args);
    if (action == QLatin1String("add"))
        return ssi_add(c, args);
    if (action == QLatin1String("rename"))
        return ssi_rename(c, args);
    if (action == QLatin1String("delete"))
        return ssi_delete(c, args);
    return usage(c);
}

int run_breakdown(CliContext& c)
{
    QStringList args = c.args;
    // The flag is removed before the emptiness test, so any word still left is one this command
    // does not know.
    const bool open = take_flag(args, QStringLiteral("--open"));
    if (!args.isEmpty()) {
        c.err << "Usage : tolka-cli breakdown [--open]" << Qt::endl;
        return CliUsage;
    }
    c.ui.set_open_documents(open);
    // open is given both to the interface, which otherwise skips opening, and to the writer. An
    // empty path means there is no page to print, and the status then tells why if a message was
    // shown.
    const QString path = write_breakdown_page(c.state, c.ui, open);
    if (!path.isEmpty())
        c.out << QDir::toNativeSeparators(path) << Qt::endl;
    return c.ui.status();
}

} // namespace

void add_breakdown_commands(QList<CliCommand>& commands)
{
    // The continuation lines of the usage text carry their own two-space indent, because one
    // command entry describes four actions.
    commands << CliCommand{QStringLiteral("ssi"),
                           QStringLiteral("ssi list [SECTION]         sous-sections de l'année (numSSI, numSI, type, "
                                          "libellé, libellé du type)\n"
                                          "  ssi add SECTION TYPE LIBELLE   ajoute une sous-section, affiche son numSSI\n"
                                          "  ssi rename NUMSSI LIBELLE      modifie le libellé d'une sous-section\n"
                                          "  ssi delete NUMSSI              supprime une sous-section et ses données"),
                           true, &run_ssi};
    commands << CliCommand{QStringLiteral("breakdown"),
                           QStringLiteral("breakdown [--open]         écrit la page du découpage, affiche son chemin"), true,
                           &run_breakdown};
}

} // namespace tolka
