/*
 * Imports an Access database, either by converting the one in the working folder before start-up
 * or by merging a named file into the current base. The choice is made from the arguments by
 * runs_before_startup, and both ways end in print_import. Only the merge makes a backup first.
 */
#include "cli/cli_ui.h"
#include "cli/commands.h"
#include "core/backups.h"
#include "core/working_state.h"
#include "legacy/access_import.h"

#include <QDateTime>

namespace tolka {

namespace {

int print_import(CliContext& c, const ImportResult& result)
{
    // An import that is not Done prints no report, and its status comes from the interface. A Done
    // import prints its summary on standard output, its remarks on standard error, and answers 0.
    if (result.status != ImportStatus::Done)
        return c.ui.status();
    for (const QString& line : result.report.summary_lines())
        c.out << line << Qt::endl;
    for (const QString& remark : result.report.remarks())
        c.err << remark << Qt::endl;
    return CliOk;
}

void print_usage(CliContext& c)
{
    c.err << "Usage : tolka-cli import-access [FICHIER] [--replace]" << Qt::endl;
}

// Without FICHIER: the working folder's Access database, before the start-up that would refuse it.
// A new database receives the whole file, so --replace changes nothing there.
int run_convert(CliContext& c)
{
    return print_import(c, convert_access_database(c.state.working_dir, c.ui));
}

int run_import(CliContext& c)
{
    QStringList args = c.args;
    const bool replace = take_flag(args, QStringLiteral("--replace"));
    // A leftover word starting with two dashes is a mistyped option, not a file name, so
    // \"--replaced\" gives the usage line.
    if (args.size() != 1 || args.first().startsWith(QLatin1String("--"))) {
        print_usage(c);
        return CliUsage;
    }
    backup_before(c.state, c.ui, BackupReason::BeforeImport, QDateTime::currentDateTime());
    const ImportResult result = import_access(c.state.base, args.first(), c.ui,
                                              replace ? ExistingYears::Replace : ExistingYears::Refuse);
    return print_import(c, result);
}

} // namespace

void add_legacy_commands(QList<CliCommand>& commands)
{
    CliCommand command{QStringLiteral("import-access"),
                       QStringLiteral("import-access [FICHIER] [--replace]   importe une base Access de l'ancien programme"),
                       false, &run_import};
    command.before_startup = &run_convert;
    // \"import-access --replace\" leaves nothing once the flag is gone and takes the conversion;
    // \"import-access old.mdb\" leaves a file and waits for the normal start-up.
    command.runs_before_startup = [](const QStringList& args) {
        QStringList rest = args;
        take_flag(rest, QStringLiteral("--replace"));
        return rest.isEmpty();
    };
    commands << command;
}

} // namespace tolka
