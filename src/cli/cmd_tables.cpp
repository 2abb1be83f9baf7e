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
    if (!c.args.isEmpty()) {
        c.err << "Usage : tolka-cli generate" << Qt::endl;
        return CliUsage;
    }
    const GenerationResult result = run_generation(c.state, c.ui);
    if (result.failed)
        return CliFailure;
    // Every message of the run reports a stop or a problem, with or without an icon.
    return result.messages > 0 ? CliProblem : CliOk;
}

int run_render(CliContext& c)
{
    QStringList args = c.args;
    const bool open = take_flag(args, QStringLiteral("--open"));
    QList<const StoredTable*> chosen;
    if (args.size() == 1 && args.first() == QLatin1String("all")) {
        for (const StoredTable& t : stored_tables())
            chosen << &t;
    } else if (args.size() == 1 && find_stored_table(args.first())) {
        chosen << find_stored_table(args.first());
    } else {
        c.err << "Usage : tolka-cli render 1|1b|2|3|4|1c|all [--open]" << Qt::endl;
        return CliUsage;
    }
    c.ui.set_open_documents(open);
    for (const StoredTable* table : chosen) {
        for (const QString& path : write_table_files(c.state, c.ui, *table, open))
            c.out << QDir::toNativeSeparators(path) << Qt::endl;
        if (c.ui.failures() > 0)
            break;
    }
    return c.ui.status();
}

} // namespace

void add_tables_commands(QList<CliCommand>& commands)
{
    commands << CliCommand{QStringLiteral("generate"), QStringLiteral("generate                   élaboration des tableaux"),
                           true, &run_generate};
    commands << CliCommand{QStringLiteral("render"),
                           QStringLiteral("render 1|1b|2|3|4|1c|all [--open]   fichiers CSV et pages HTML d'un tableau"),
                           true, &run_render};
}

} // namespace tolka
