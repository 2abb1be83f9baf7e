/*
 * Checks the working year from the command line: an optional threshold is read, check_year looks
 * at the year, and its findings are printed before the exit code is chosen.
 */
#include "cli/cli_ui.h"
#include "cli/commands.h"
#include "core/numbers.h"
#include "review/controls.h"

namespace tolka {

namespace {

int run_check(CliContext& c)
{
    ControlOptions options;
    // Without the option, the default held by ControlOptions stays. 0 is accepted, while -5 ends
    // in the usage line before the check starts.
    if (const std::optional<QString> given = c.option(QStringLiteral("variation"))) {
        const std::optional<double> percent = parse_number(*given);
        if (!percent || *percent < 0)
            return c.usage();
        options.variation_percent = *percent;
    }
    const std::optional<QList<ControlFinding>> findings = check_year(c.state, c.ui, options);
    // No list is not the same as an empty one, which prints nothing and goes on to the count.
    if (!findings)
        return c.ui.status();
    for (const ControlFinding& f : *findings)
        c.out << finding_line(f) << Qt::endl;
    // A blocking finding outranks the interface's status.
    return blocking_count(*findings) > 0 ? CliProblem : c.ui.status();
}

const CliRegistration check_commands{
    90,
    {
        CliCommand{.name = QStringLiteral("check"),
                   .options = {{.name = QStringLiteral("variation"),
                                .value = QStringLiteral("POURCENT"),
                                .help = QStringLiteral("écart à l'année précédente signalé au-delà de POURCENT % "
                                                       "(20 par défaut)")}},
                   .help = QStringLiteral("contrôles de l'année avant envoi (bloquants et avertissements)"),
                   .run = &run_check},
    }};

} // namespace

} // namespace tolka
