#include "cli/cli_ui.h"
#include "cli/commands.h"
#include "core/db_action.h"
#include "core/numbers.h"
#include "core/working_state.h"
#include "review/referential.h"

#include <QFile>

namespace tolka {

namespace {

int load_referential_file(CliContext& c, const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        c.ui.report_failure(QStringLiteral("Le fichier %1 ne peut pas être lu (%2).").arg(path, file.errorString()));
        return c.ui.status();
    }
    QString reason;
    const std::optional<QList<ReferentialRow>> rows = parse_referential(file.readAll(), &reason);
    if (!rows) {
        c.ui.critical(QStringLiteral("Référentiel refusé. ") + reason);
        return c.ui.status();
    }
    if (!run_db_action(c.ui, [&] { store_referential(c.state.base, *rows); }))
        return c.ui.status();
    c.out << QStringLiteral("référentiel chargé : %1 lignes").arg(rows->size()) << Qt::endl;
    return CliOk;
}

int run_referential(CliContext& c)
{
    const bool remove = c.flag(QStringLiteral("remove"));
    if (remove && !c.args.isEmpty())
        return c.usage();
    if (!c.args.isEmpty())
        return load_referential_file(c, c.args.first());
    if (remove) {
        if (!run_db_action(c.ui, [&] { remove_referential(c.state.base); }))
            return c.ui.status();
        c.out << QStringLiteral("référentiel retiré") << Qt::endl;
        return CliOk;
    }
    Referential loaded;
    if (!run_db_action(c.ui, [&] { loaded = load_referential(c.state.base); }))
        return c.ui.status();
    if (loaded.empty()) {
        c.out << QStringLiteral("Aucun référentiel chargé.") << Qt::endl;
        return CliOk;
    }
    // The lines of a file that loads it again.
    const PlainNumbers numbers;
    c.out << QStringLiteral("activité;nature de l'UO;bas;médian;haut") << Qt::endl;
    for (const ReferentialRow& r : loaded.rows())
        c.out << r.activite << QLatin1Char(';') << r.nature_uo << QLatin1Char(';') << numbers.text(r.bas) << QLatin1Char(';')
              << numbers.text(r.median) << QLatin1Char(';') << numbers.text(r.haut) << Qt::endl;
    return CliOk;
}

const CliRegistration comparison_commands{
    90,
    {
        CliCommand{.name = QStringLiteral("referentiel"),
                   .arguments = {{QStringLiteral("FICHIER"), true}},
                   .options = {{.name = QStringLiteral("remove"), .help = QStringLiteral("oublie le référentiel chargé")}},
                   .help = QStringLiteral("charge un référentiel de coûts par UO (activité;nature de l'UO;bas;médian;"
                                          "haut), ou liste celui qui est chargé"),
                   .run = &run_referential,
                   .start = CliStart::Unconfigured},
    }};

} // namespace

} // namespace tolka
