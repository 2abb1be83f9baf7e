/*
 * Hands every table on as one workbook or one PDF; both commands share hand_on, which parses the
 * arguments, calls the writer and prints the path.
 */
#include "cli/cli_ui.h"
#include "cli/commands.h"
#include "handover/handover.h"

#include <QDir>

namespace tolka {

namespace {

// `workbook [--open]` and `pdf [--open]`: one file of every table, its path printed.
int hand_on(CliContext& c, const QString& usage, std::optional<QString> (*write)(WorkingState&, UserInterface&, bool))
{
    // write must have the signature shared by write_workbook and write_pdf, so a further format
    // needs only another small wrapper. usage carries the command's own words for the error line.
    QStringList args = c.args;
    const bool open = take_flag(args, QStringLiteral("--open"));
    if (!args.isEmpty()) {
        c.err << "Usage : tolka-cli " << usage << Qt::endl;
        return CliUsage;
    }
    c.ui.set_open_documents(open);
    // nullopt means there is no path to print; the exit status then rests on what the writer
    // showed through the interface.
    if (const std::optional<QString> path = write(c.state, c.ui, open))
        c.out << QDir::toNativeSeparators(*path) << Qt::endl;
    return c.ui.status();
}

int run_workbook(CliContext& c)
{
    return hand_on(c, QStringLiteral("workbook [--open]"), &write_workbook);
}

int run_pdf(CliContext& c)
{
    return hand_on(c, QStringLiteral("pdf [--open]"), &write_pdf);
}

} // namespace

void add_handover_commands(QList<CliCommand>& commands)
{
    commands << CliCommand{QStringLiteral("workbook"),
                           QStringLiteral("workbook [--open]          classeur Excel de tous les tableaux"), true,
                           &run_workbook};
    commands << CliCommand{QStringLiteral("pdf"),
                           QStringLiteral("pdf [--open]               document PDF de tous les tableaux"), true, &run_pdf};
}

} // namespace tolka
