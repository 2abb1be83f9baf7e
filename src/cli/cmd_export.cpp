/*
 * Exports the database to an archive, restores it from one and lists the backups. Export and
 * restore check their argument, give the interface an answer in advance, then call the function
 * that does the work and print the paths it reports. The answer has to be there before that call,
 * because the question would come during it.
 */
#include "cli/cli_ui.h"
#include "cli/commands.h"
#include "core/backups.h"
#include "core/numbers.h"
#include "core/working_state.h"
#include "export/export.h"
#include "export/restore.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QLocale>

#include <cmath>

namespace tolka {

namespace {

int run_export(CliContext& c)
{
    ExportRequest request;
    if (const std::optional<QString> size_text = c.option(QStringLiteral("volume-size"))) {
        const std::optional<double> size = parse_number(*size_text);
        // The size is read as a double, so it must be proved whole: 1457664 passes, 1.5 differs
        // from its floor. The upper limit keeps the conversion to quint64 within range, and 0 is
        // let through.
        if (!size || *size < 0 || *size != std::floor(*size) || *size >= 1e18)
            return c.usage();
        request.volume_size = quint64(*size);
    }
    // The destination is tested before the export starts; the reason goes to the error stream,
    // followed by the usage line.
    if (const QString problem = destination_problem(c.args.first()); !problem.isEmpty()) {
        c.err << problem << Qt::endl;
        return c.usage();
    }
    request.destination = c.args.first();
    // Deleting an earlier archive that leaves no room for the new one counts as agreed.
    c.ui.push_answer(Answer::Ok);
    const ExportResult result = export_database(c.state, c.ui, request);
    // The list is printed without a look at the outcome: several volumes give several lines, an
    // empty list gives none.
    for (const QString& path : result.written)
        c.out << QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath()) << Qt::endl;
    return c.ui.status();
}

int run_restore(CliContext& c)
{
    // An empty word counts as an argument in read_arguments, so it gets this far and is refused
    // here.
    if (c.args.first().isEmpty())
        return c.usage();
    // Running the command stands for the Yes that a user would give to the question.
    c.ui.push_answer(Answer::Yes);
    const RestoreResult result = restore_database(c.state, c.ui,
                                                  RestoreRequest{c.args.first(), QDateTime::currentDateTime(), {}});
    // Paths appear only after a completed restore, result.backup first and the archive second.
    if (result.status == RestoreStatus::Restored) {
        c.out << QDir::toNativeSeparators(result.backup) << Qt::endl;
        c.out << QDir::toNativeSeparators(QFileInfo(c.args.first()).absoluteFilePath()) << Qt::endl;
    }
    return c.ui.status();
}

int run_backups(CliContext& c)
{
    // Four fields separated by tabs: path, time, size, reason. The fixed time pattern gives the
    // same digits whatever the user's locale.
    for (const BackupInfo& backup : list_backups(c.state.working_dir))
        c.out << QDir::toNativeSeparators(backup.path) << '\t' << backup.made.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))
              << '\t' << backup.size << '\t' << backup_reason_text(backup.reason) << Qt::endl;
    return c.ui.status();
}

const CliRegistration export_commands{
    50,
    {
        CliCommand{.name = QStringLiteral("export"),
                   .arguments = {{QStringLiteral("ARCHIVE")}},
                   .options = {{.name = QStringLiteral("volume-size"),
                                .value = QStringLiteral("OCTETS"),
                                .help = QStringLiteral("en volumes de cette taille (au moins 65536 ; 1457664 pour une "
                                                       "disquette)")}},
                   .help = QStringLiteral("archive ZIP de la base, en volumes au besoin"),
                   .run = &run_export},
        CliCommand{.name = QStringLiteral("restore"),
                   .arguments = {{QStringLiteral("ARCHIVE")}},
                   .help = QStringLiteral("remplace la base par celle d'une archive ou d'une sauvegarde"),
                   .run = &run_restore,
                   .start = CliStart::Unconfigured},
        CliCommand{.name = QStringLiteral("backups"),
                   .help = QStringLiteral("liste les sauvegardes, les plus récentes d'abord"),
                   .run = &run_backups,
                   .start = CliStart::Unconfigured},
    }};

} // namespace

} // namespace tolka
