/*
 * Offers the dashboard as a command: the declaration at the end ties its name to run_dashboard,
 * whose exit code is the interface's status.
 */
#include "cli/cli_ui.h"
#include "cli/commands.h"
#include "review/dashboard.h"

#include <QDir>

namespace tolka {

namespace {

// `dashboard [--open]`: the charts of the year against the previous one, their PDF's path printed.
int run_dashboard(CliContext& c)
{
    const bool open = c.flag(QStringLiteral("open"));
    // This comes before the writing, so the interface already knows whether documents are to be
    // opened.
    c.ui.set_open_documents(open);
    // Without a path nothing is printed, and the status alone tells the outcome.
    if (const std::optional<QString> path = write_dashboard(c.state, c.ui, open))
        c.out << QDir::toNativeSeparators(*path) << Qt::endl;
    return c.ui.status();
}

const CliRegistration dashboard_commands{
    95,
    {
        CliCommand{.name = QStringLiteral("dashboard"),
                   .options = {{.name = QStringLiteral("open"),
                                .help = QStringLiteral("ouvre aussi le document avec le lecteur PDF")}},
                   .help = QStringLiteral("tableau de bord : graphiques de l'année et de la précédente, en PDF"),
                   .run = &run_dashboard,
                   .needs_gui = true},
    }};

} // namespace

} // namespace tolka
