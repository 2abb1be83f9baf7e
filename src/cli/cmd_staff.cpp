/*
 * Writes the staff tables, medical or not according to the argument, and prints the paths of the
 * CSV file and the HTML page. The interface learns first whether to open documents.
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
    c.ui.set_open_documents(c.flag(QStringLiteral("open")));
    // Whatever is not med counts as nonmed, which holds because the declared choices admit just
    // these two words. A third choice would need its own branch here.
    const std::optional<StaffTableFiles> files = c.args.first() == QLatin1String("med")
                                                     ? medical_staff_table(c.state, c.ui)
                                                     : nonmedical_staff_tables(c.state, c.ui);
    if (files) {
        c.out << QDir::toNativeSeparators(files->csv) << Qt::endl;
        c.out << QDir::toNativeSeparators(files->html) << Qt::endl;
    }
    return c.ui.status();
}

const CliRegistration staff_commands{
    40,
    {
        CliCommand{
            .name = QStringLiteral("staff"),
            .arguments = {{.name = QStringLiteral("TABLEAU"), .choices = {QStringLiteral("med"), QStringLiteral("nonmed")}}},
            .options = {{.name = QStringLiteral("open"), .help = QStringLiteral("ouvre aussi la page dans le navigateur")}},
            .help = QStringLiteral("tableaux des effectifs médicaux ou non médicaux"),
            .run = &run_staff},
    }};

} // namespace

} // namespace tolka
