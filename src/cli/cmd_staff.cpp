/*
 * Writes the medical or the non-medical staff tables, chosen by one word, and prints the paths of
 * the CSV file and the HTML page.
 */
#include "cli/cli_ui.h"
#include "cli/commands.h"
#include "core/working_state.h"
#include "staff/staff_tables.h"

#include <QDir>

namespace tolka {

namespace {

int run_staff(CliContext& c)
{
    QStringList args = c.args;
    const bool open = take_flag(args, QStringLiteral("--open"));
    if (args.size() != 1 || (args.first() != QLatin1String("med") && args.first() != QLatin1String("nonmed"))) {
        c.err << "Usage : tolka-cli staff med|nonmed [--open]" << Qt::endl;
        return CliUsage;
    }
    // The staff functions take no open argument, so this setting on the interface is the only way
    // --open reaches them; it must be made before the call.
    c.ui.set_open_documents(open);
    const std::optional<StaffTableFiles> files = args.first() == QLatin1String("med")
                                                     ? medical_staff_table(c.state, c.ui)
                                                     : nonmedical_staff_tables(c.state, c.ui);
    // An empty result prints no path, and the status then depends on the messages shown. Otherwise
    // the CSV path comes first and the HTML path second.
    if (files) {
        c.out << QDir::toNativeSeparators(files->csv) << Qt::endl;
        c.out << QDir::toNativeSeparators(files->html) << Qt::endl;
    }
    return c.ui.status();
}

} // namespace

void add_staff_commands(QList<CliCommand>& commands)
{
    commands << CliCommand{QStringLiteral("staff"),
                           QStringLiteral("staff med|nonmed [--open]   tableaux des effectifs médicaux ou non médicaux"),
                           true, &run_staff};
}

} // namespace tolka
