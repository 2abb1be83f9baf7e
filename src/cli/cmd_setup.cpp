/*
 * Shows the working state and changes the general configuration. The info command only reads the
 * state; config collects the establishment, year and name, prepares the answers to the questions
 * of the configuration window, and then calls save_configuration. Its result is read from the
 * interface's status.
 */
#include "cli/cli_ui.h"
#include "cli/commands.h"
#include "core/db_action.h"
#include "core/startup.h"
#include "core/text_rules.h"
#include "core/working_state.h"
#include "data/establishments.h"
#include "setup/configuration.h"

namespace tolka {

namespace {

int run_info(CliContext& c)
{
    const WorkingState& s = c.state;
    // One line per key, whatever another tool stored: a control character is printed as a space.
    const auto line = [&c](const char* key, const QString& value) {
        c.out << key << ": " << without_control_characters(value) << Qt::endl;
    };
    // The keys are fixed words in front of a colon, so a script can pick out one line by its key.
    line("finess", s.finess_courant);
    line("libelle", s.libelle_etab);
    line("annee", QString::number(s.annee_courante));
    line("base", s.chemin_base);
    line("dossier", s.working_dir);
    line("separateur_decimal", s.separateur_decimal);
    line("version", s.version_label);
    return CliOk;
}

int run_config(CliContext& c)
{
    const QStringList& args = c.args;
    const std::optional<QString> breakdown = c.option(QStringLiteral("breakdown"));
    bool numeric = false;
    // FINESS and ANNEE are declared as required, so read_arguments has made sure that index 1
    // exists. Only NOM may be absent.
    const int year = args.at(1).toInt(&numeric);
    if (!numeric)
        return c.usage();
    // Only the years the configuration window offers can be chosen.
    std::optional<int> chosen;
    // Going through the number makes 02024 match the offered 2024. A number outside the list is no
    // usage error: chosen stays empty and is passed on to save_configuration.
    if (offered_years().contains(QString::number(year)))
        chosen = year;
    // Without NAME, the name the window shows for that FINESS: the one remembered, if any.
    QString name;
    if (args.size() > 2) {
        // If the lookup fails, the command ends before an answer is prepared or anything is saved.
        name = args.at(2);
    } else if (!run_db_action(c.ui, [&] { name = remembered_name(c.state.base, args.at(0)); })) {
        return c.ui.status();
    }
    c.ui.push_answer(Answer::Ok);
    // This answer goes in after the Ok. Only copy and default can arrive here, as the declared
    // choices stop other words; without the option no second answer is given.
    if (breakdown)
        c.ui.push_answer(*breakdown == QLatin1String("copy") ? Answer::Yes : Answer::No);
    save_configuration(c.state, c.ui, args.at(0), chosen, name);
    return c.ui.status();
}

const CliRegistration setup_commands{
    10,
    {
        CliCommand{.name = QStringLiteral("info"),
                   .help = QStringLiteral("état de travail (FINESS, nom, année, base...)"),
                   .run = &run_info},
        CliCommand{.name = QStringLiteral("config"),
                   .arguments = {{QStringLiteral("FINESS")}, {QStringLiteral("ANNEE")}, {QStringLiteral("NOM"), true}},
                   .options = {{.name = QStringLiteral("breakdown"),
                                .choices = {QStringLiteral("default"), QStringLiteral("copy")},
                                .help = QStringLiteral("réponse à la question du découpage : default = Non (découpage par "
                                                       "défaut), copy = Oui (celui de l'année précédente)")}},
                   .help = QStringLiteral("configuration générale"),
                   .run = &run_config,
                   .start = CliStart::NewFolder},
    }};

} // namespace

} // namespace tolka
