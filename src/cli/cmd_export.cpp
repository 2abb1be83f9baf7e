#include "core/numbers.h"
#include "core/working_state.h"
#include "cli/cli_ui.h"
#include "cli/commands.h"
#include "export/export.h"

#include <QDir>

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
    request.destination = args.first();
    const ExportResult result = export_database(c.state, c.ui, request);
    for (const QString& path : result.written)
        c.out << QDir::toNativeSeparators(path) << Qt::endl;
    return c.ui.status();
}

} // namespace

void add_export_commands(QList<CliCommand>& commands)
{
    commands << CliCommand{QStringLiteral("export"),
                           QStringLiteral("export ARCHIVE [--volume-size OCTETS]   archive ZIP de la base, en volumes au besoin"),
                           true, &run_export};
}

} // namespace tolka
