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
    QStringList args = c.args;
    bool missing = false;
    const std::optional<QString> size_text = take_option(args, QStringLiteral("--volume-size"), &missing);
    ExportRequest request;
    bool valid = !missing && args.size() == 1;
    if (valid && size_text) {
        const std::optional<double> size = parse_number(*size_text);
        valid = size && *size >= 0 && *size == std::floor(*size) && *size < 1e18;
        if (valid)
            request.volume_size = quint64(*size);
    }
    if (!valid) {
        c.err << "Usage : tolka-cli export ARCHIVE [--volume-size OCTETS]" << Qt::endl;
        return CliUsage;
    }
    if (const QString problem = destination_problem(args.first()); !problem.isEmpty()) {
        c.err << problem << Qt::endl;
        c.err << "Usage : tolka-cli export ARCHIVE [--volume-size OCTETS]" << Qt::endl;
        return CliUsage;
    }
    request.destination = args.first();
    const ExportResult result = export_database(c.state, c.ui, request);
    for (const QString& path : result.written)
        c.out << QDir::toNativeSeparators(path) << Qt::endl;
    return c.ui.status();
}

int run_restore(CliContext& c)
{
    if (c.args.size() != 1 || c.args.first().isEmpty()) {
        c.err << "Usage : tolka-cli restore ARCHIVE" << Qt::endl;
        return CliUsage;
    }
    c.ui.push_answer(Answer::Yes);
    const RestoreResult result = restore_database(c.state, c.ui,
                                                  RestoreRequest{c.args.first(), QDateTime::currentDateTime(), {}});
    if (result.status == RestoreStatus::Restored) {
        c.out << QDir::toNativeSeparators(result.backup) << Qt::endl;
        c.out << QDir::toNativeSeparators(QFileInfo(c.args.first()).absoluteFilePath()) << Qt::endl;
    }
    return c.ui.status();
}

int run_backups(CliContext& c)
{
    if (!c.args.isEmpty()) {
        c.err << "Usage : tolka-cli backups" << Qt::endl;
        return CliUsage;
    }
    for (const BackupInfo& backup : list_backups(c.state.working_dir))
        c.out << QDir::toNativeSeparators(backup.path) << '\t' << backup.made.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))
              << '\t' << backup.size << '\t' << backup_reason_text(backup.reason) << Qt::endl;
    return c.ui.status();
}

} // namespace

void add_export_commands(QList<CliCommand>& commands)
{
    commands << CliCommand{QStringLiteral("export"),
                           QStringLiteral(
                               "export ARCHIVE [--volume-size OCTETS]   archive ZIP de la base, en volumes au besoin"),
                           true, &run_export}
             << CliCommand{QStringLiteral("restore"),
                           QStringLiteral("restore ARCHIVE   remplace la base par celle d'une archive ou d'une sauvegarde"),
                           false, &run_restore}
             << CliCommand{QStringLiteral("backups"),
                           QStringLiteral("backups   liste les sauvegardes, les plus récentes d'abord"), false,
                           &run_backups};
}

} // namespace tolka
