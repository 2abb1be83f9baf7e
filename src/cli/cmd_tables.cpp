/*
 * Generates the tables, and renders stored ones as CSV files and HTML pages. The two steps are
 * separate commands: generate takes its exit code from the result of the run, while render picks
 * its tables first, writes them one by one and ends with the interface's status.
 */
#include "cli/cli_ui.h"
#include "cli/commands.h"
#include "core/working_state.h"
#include "tables/generation.h"
#include "tables/rendering.h"

#include <QDir>

namespace tolka {

namespace {

int run_generate(CliContext& c)
{
    const GenerationResult result = run_generation(c.state, c.ui);
    // A failure is tested first, so it is not reported as a mere problem when messages were shown
    // too.
    if (result.failed)
        return CliFailure;
    // Every message of the run reports a stop or a problem, with or without an icon.
    return result.messages > 0 ? CliProblem : CliOk;
}

int run_render(CliContext& c)
{
    const QString& name = c.args.first();
    const bool open = c.flag(QStringLiteral("open"));
    // The list holds addresses, so the tables must stay in place until the writing loop ends.
    QList<const StoredTable*> chosen;
    if (name == QLatin1String("all")) {
        for (const StoredTable& t : stored_tables())
            chosen << &t;
    } else if (const StoredTable* table = find_stored_table(name)) {
        chosen << table;
    } else {
        return c.usage();
    }
    c.ui.set_open_documents(open);
    for (const StoredTable* table : chosen) {
        for (const QString& path : write_table_files(c.state, c.ui, *table, open))
            c.out << QDir::toNativeSeparators(path) << Qt::endl;
        // The test follows the printing, so files already written are still listed; the remaining
        // tables are not tried.
        if (c.ui.failures() > 0)
            break;
    }
    return c.ui.status();
}

// The tables as the tables window's buttons name them, "all" for the six.
const QStringList k_render_choices{QStringLiteral("1"), QStringLiteral("1b"), QStringLiteral("2"),  QStringLiteral("3"),
                                   QStringLiteral("4"), QStringLiteral("1c"), QStringLiteral("all")};

// This must stay below k_render_choices: objects of one file are built from top to bottom, and
// this one reads the list.
const CliRegistration tables_commands{
    30,
    {
        CliCommand{
            .name = QStringLiteral("generate"), .help = QStringLiteral("élaboration des tableaux"), .run = &run_generate},
        CliCommand{.name = QStringLiteral("render"),
                   .arguments = {{.name = QStringLiteral("TABLEAU"), .choices = k_render_choices}},
                   .options = {{.name = QStringLiteral("open"),
                                .help = QStringLiteral("ouvre aussi les pages dans le navigateur")}},
                   .help = QStringLiteral("fichiers CSV et pages HTML d'un tableau"),
                   .run = &run_render},
    }};

} // namespace

} // namespace tolka
