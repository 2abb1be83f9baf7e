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
    if (!c.args.isEmpty()) {
        c.err << "Usage : tolka-cli info" << Qt::endl;
        return CliUsage;
    }
    const WorkingState& s = c.state;
    // One line per key, whatever another tool stored: a control character is printed as a space.
    const auto line = [&c](const char* key, const QString& value) {
        c.out << key << ": " << without_control_characters(value) << Qt::endl;
    };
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
    QStringList args = c.args;
    bool missing = false;
    const std::optional<QString> breakdown = take_option(args, QStringLiteral("--breakdown"), &missing);
    const QString usage = QStringLiteral("Usage : tolka-cli config FINESS ANNEE [NOM] [--breakdown default|copy]");
    if (missing || args.size() < 2 || args.size() > 3
        || (breakdown && *breakdown != QLatin1String("default") && *breakdown != QLatin1String("copy"))) {
        c.err << usage << Qt::endl;
        return CliUsage;
    }
    bool numeric = false;
    const int year = args.at(1).toInt(&numeric);
    if (!numeric) {
        c.err << usage << Qt::endl;
        return CliUsage;
    }
    // Only the years the configuration window offers can be chosen.
    std::optional<int> chosen;
    if (offered_years().contains(QString::number(year)))
        chosen = year;
    // Without NAME, the name the window shows for that FINESS: the one remembered, if any.
    QString name;
    if (args.size() > 2) {
        name = args.at(2);
    } else if (!run_db_action(c.ui, [&] { name = remembered_name(c.state.base, args.at(0)); })) {
        return c.ui.status();
    }
    c.ui.push_answer(Answer::Ok);
    if (breakdown)
        c.ui.push_answer(*breakdown == QLatin1String("copy") ? Answer::Yes : Answer::No);
    save_configuration(c.state, c.ui, args.at(0), chosen, name);
    return c.ui.status();
}

} // namespace

void add_setup_commands(QList<CliCommand>& commands)
{
    commands << CliCommand{QStringLiteral("info"),
                           QStringLiteral("info                       état de travail (FINESS, nom, année, base...)"), true,
                           &run_info};
    commands << CliCommand{QStringLiteral("config"),
                           QStringLiteral("config FINESS ANNEE [NOM] [--breakdown default|copy]   configuration générale"),
                           false, &run_config};
}

} // namespace tolka
