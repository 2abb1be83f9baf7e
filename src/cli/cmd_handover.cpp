/*
 * Writes the tables to one file, a workbook or a PDF. The two commands differ only in the writer
 * function they give to hand_on, which does the rest for both.
 */
#include "cli/cli_ui.h"
#include "cli/commands.h"
#include "handover/handover.h"

#include <QDir>

namespace tolka {

namespace {

// `workbook [--open]` and `pdf [--open]`: one file of every table, its path printed.
int hand_on(CliContext& c, std::optional<QString> (*write)(WorkingState&, UserInterface&, bool))
{
    const bool open = c.flag(QStringLiteral("open"));
    c.ui.set_open_documents(open);
    // The writer gets the same flag as the interface. When it returns no path, nothing is printed
    // and the status tells the outcome.
    if (const std::optional<QString> path = write(c.state, c.ui, open))
        c.out << QDir::toNativeSeparators(*path) << Qt::endl;
    return c.ui.status();
}

// The declaration takes a function of the context alone, so this one fixes the writer.
int run_workbook(CliContext& c)
{
    return hand_on(c, &write_workbook);
}

// Same route as the workbook, but this command is declared with needs_gui.
int run_pdf(CliContext& c)
{
    return hand_on(c, &write_pdf);
}

const CliRegistration handover_commands{
    70,
    {
        CliCommand{
            .name = QStringLiteral("workbook"),
            .options = {{.name = QStringLiteral("open"), .help = QStringLiteral("ouvre aussi le classeur avec le tableur")}},
            .help = QStringLiteral("classeur Excel de tous les tableaux"),
            .run = &run_workbook},
        CliCommand{.name = QStringLiteral("pdf"),
                   .options = {{.name = QStringLiteral("open"),
                                .help = QStringLiteral("ouvre aussi le document avec le lecteur PDF")}},
                   .help = QStringLiteral("document PDF de tous les tableaux"),
                   .run = &run_pdf,
                   .needs_gui = true},
    }};

} // namespace

} // namespace tolka
