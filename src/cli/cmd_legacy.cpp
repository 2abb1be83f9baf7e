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

// Without FICHIER: the working folder's Access database, before the start-up that would refuse it.
// A new database receives the whole file, so --replace changes nothing there.
int run_convert(CliContext& c)
{
    return print_import(c, convert_access_database(c.state.working_dir, c.ui));
}

int run_import(CliContext& c)
{
    if (c.args.isEmpty())
        return run_convert(c);
    const bool replace = c.flag(QStringLiteral("replace"));
    backup_before(c.state, c.ui, BackupReason::BeforeImport, QDateTime::currentDateTime());
    const ImportResult result = import_access(c.state.base, c.args.first(), c.ui,
                                              replace ? ExistingYears::Replace : ExistingYears::Refuse);
    return print_import(c, result);
}

const CliRegistration legacy_commands{
    60,
    {
        CliCommand{.name = QStringLiteral("import-access"),
                   .arguments = {{QStringLiteral("FICHIER"), true}},
                   .options = {{.name = QStringLiteral("replace"),
                                .help = QStringLiteral("remplace les exercices que la base a déjà au lieu de refuser "
                                                       "l'import")}},
                   .help = QStringLiteral("importe une base Access de l'ancien programme"),
                   .run = &run_import,
                   // Without FICHIER, the working folder's own database is converted; with it, a
                   // new working folder may start with the file's data.
                   .start_for =
                       [](const QStringList& arguments) {
    return arguments.isEmpty() ? CliStart::BeforeStartUp : CliStart::NewFolder;
                   }},
    }};

} // namespace

} // namespace tolka
