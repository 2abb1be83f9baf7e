/*
 * Compares the working year with another one, and keeps the referential of unit costs. Both
 * commands check their words before they touch files or the database, then let the review
 * functions do the work and print what comes back. Refusals and failures leave through the
 * interface's status.
 */
#include "cli/cli_ui.h"
#include "cli/commands.h"
#include "core/db_action.h"
#include "core/numbers.h"
#include "core/working_state.h"
#include "review/comparison.h"
#include "review/referential.h"

#include <QDir>

namespace tolka {

namespace {

int run_compare(CliContext& c)
{
    // Left empty, this tells write_comparison that no year was asked for.
    std::optional<int> other;
    if (!c.args.isEmpty()) {
        bool ok = false;
        other = c.args.first().toInt(&ok);
        // toInt clears ok for a text such as 20x4, so year_valid only sees a year that was really
        // read.
        if (!ok || !year_valid(*other))
            return c.usage();
        // The word is well formed here, so the user gets a message that says why instead of the
        // usage line.
        if (*other == c.state.annee_courante) {
            c.ui.critical(QStringLiteral("L'année %1 est l'année de travail : choisissez une autre année.").arg(*other));
            return c.ui.status();
        }
    }
    const bool open = c.flag(QStringLiteral("open"));
    // The interface gets the flag before the files are written, and write_comparison receives it
    // as well.
    c.ui.set_open_documents(open);
    if (const std::optional<ComparisonFiles> files = write_comparison(c.state, c.ui, other, open)) {
        c.out << QDir::toNativeSeparators(files->csv) << Qt::endl;
        c.out << QDir::toNativeSeparators(files->html) << Qt::endl;
    }
    return c.ui.status();
}

int run_referential(CliContext& c)
{
    const bool remove = c.flag(QStringLiteral("remove"));
    // Loading and removing exclude each other: a file name together with --remove stops here,
    // before the stored referential is touched.
    if (remove && !c.args.isEmpty())
        return c.usage();
    if (!c.args.isEmpty()) {
        // The test is on the optional, not on the number, so a count of 0 would still be printed.
        if (const std::optional<qsizetype> rows = load_referential_file(c.state.base, c.ui, c.args.first()))
            c.out << QStringLiteral("référentiel chargé : %1 lignes").arg(*rows) << Qt::endl;
        return c.ui.status();
    }
    if (remove) {
        if (!run_db_action(c.ui, [&] { remove_referential(c.state.base); }))
            return c.ui.status();
        c.out << QStringLiteral("référentiel retiré") << Qt::endl;
        return CliOk;
    }
    Referential loaded;
    // The lambda fills loaded by reference; when the action fails, the function returns without
    // reading it.
    if (!run_db_action(c.ui, [&] { loaded = load_referential(c.state.base); }))
        return c.ui.status();
    // An empty referential is a normal answer: the sentence replaces the header line and the exit
    // code is still CliOk.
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
        CliCommand{
            .name = QStringLiteral("compare"),
            .arguments = {{QStringLiteral("ANNEE"), true}},
            .options = {{.name = QStringLiteral("open"), .help = QStringLiteral("ouvre aussi la page dans le navigateur")}},
            .help = QStringLiteral("compare l'année de travail à ANNEE (par défaut la précédente)"),
            .run = &run_compare},
        CliCommand{.name = QStringLiteral("referentiel"),
                   .arguments = {{QStringLiteral("FICHIER"), true}},
                   .options = {{.name = QStringLiteral("remove"), .help = QStringLiteral("oublie le référentiel chargé")}},
                   .help = QStringLiteral("charge, liste ou oublie le référentiel des coûts par UO"),
                   .run = &run_referential,
                   .start = CliStart::Unconfigured},
    }};

} // namespace

} // namespace tolka
