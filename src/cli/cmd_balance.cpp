/*
 * Gives the command line its "balance" commands: showing or replacing the account rules, listing
 * or changing the year's UF mappings, and importing a balance. Failures and refusals go through
 * c.ui, whose status then becomes the exit status, while results go to c.out. An import reads the
 * file, then either computes a plan only (--dry-run) or has apply_balance_import carry it out, and
 * both ways print through print_changes and print_rest.
 */
#include "balance/account_rules.h"
#include "balance/balance_file.h"
#include "balance/balance_import.h"
#include "balance/uf_map.h"
#include "cli/cli_ui.h"
#include "cli/commands.h"
#include "core/db_action.h"
#include "core/numbers.h"
#include "core/staged_file.h"
#include "core/working_state.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace tolka {

namespace {

int run_rules(CliContext& c)
{
    const std::optional<QString> import_path = c.option(QStringLiteral("import"));
    const std::optional<QString> export_path = c.option(QStringLiteral("export"));
    if (import_path && export_path)
        return c.usage();
    Database& db = c.state.base;
    if (import_path) {
        QFile file(*import_path);
        if (!file.open(QIODevice::ReadOnly)) {
            c.ui.report_failure(
                QStringLiteral("Le fichier %1 ne peut pas être lu (%2).").arg(*import_path, file.errorString()));
            return c.ui.status();
        }
        // The file is parsed in full before the database is touched, so a refused file leaves the
        // current rules in place.
        const ParsedRules parsed = parse_account_rules(decode_file_text(file.readAll()));
        if (!parsed.problem.isEmpty()) {
            c.ui.critical(QStringLiteral("Règles refusées : ") + parsed.problem + QLatin1Char('.'));
            return c.ui.status();
        }
        // One transaction, so that the rules change together at the commit and a failure half-way
        // does not leave a mix of old and new.
        const bool ok = run_db_action(c.ui, [&] {
            Transaction tx(db);
            replace_account_rules(db, parsed.rules);
            tx.commit();
        });
        if (!ok)
            return c.ui.status();
        c.out << QStringLiteral("règles importées : %1").arg(parsed.rules.size()) << Qt::endl;
        return CliOk;
    }
    QStringList lines;
    // The export and the plain listing share these lines, so both give the same text.
    if (!run_db_action(c.ui, [&] { lines = account_rule_lines(load_account_rules(db)); }))
        return c.ui.status();
    if (export_path) {
        StagedFile file(*export_path);
        const QByteArray bytes = (lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8();
        // The commit is reached only after a complete write, and failure() describes whichever of
        // the three steps stopped.
        if (!file.open() || !file.write(bytes) || !file.commit()) {
            c.ui.report_failure(file_failure_text(file.failure()));
            return c.ui.status();
        }
        c.out << QDir::toNativeSeparators(QFileInfo(*export_path).absoluteFilePath()) << Qt::endl;
        return CliOk;
    }
    for (const QString& line : lines)
        c.out << line << Qt::endl;
    return CliOk;
}

int run_uf(CliContext& c)
{
    const QStringList& args = c.args;
    Database& db = c.state.base;
    const QString& finess = c.state.finess_courant;
    const qint16 annee = c.state.annee_courante;
    const bool remove = c.flag(QStringLiteral("remove"));
    if (args.isEmpty() && !remove) {
        QList<UfMapping> map;
        if (!run_db_action(c.ui, [&] { map = load_uf_map(db, finess, annee); }))
            return c.ui.status();
        for (const UfMapping& m : map)
            c.out << m.uf << ';' << m.numSSI << ';' << m.libelle << Qt::endl;
        return CliOk;
    }
    if (remove) {
        // --remove takes the UF alone; a NUMSSI beside it, or no UF, is a usage error rather than
        // being ignored.
        if (args.size() != 1)
            return c.usage();
        bool found = false;
        if (!run_db_action(c.ui, [&] { found = unmap_uf(db, finess, annee, args.first()); }))
            return c.ui.status();
        if (!found)
            c.ui.critical(QStringLiteral("L'UF %1 n'est pas affectée.").arg(uf_key(args.first())));
        return c.ui.status();
    }
    bool number = false;
    // number stays false unless there are two arguments and the second is a whole number, so "U1"
    // alone and "U1 x" both end as usage errors.
    const int numSSI = args.size() == 2 ? args.at(1).toInt(&number) : 0;
    if (!number || uf_key(args.first()).isEmpty())
        return c.usage();
    std::optional<QString> refusal;
    // There are two ways to fail: run_db_action returns false when the action itself failed, while
    // refusal is set when the sub-section cannot take the UF, in which case nothing was written.
    if (!run_db_action(c.ui, [&] { refusal = map_uf(db, finess, annee, args.first(), numSSI); }))
        return c.ui.status();
    if (refusal)
        c.ui.critical(*refusal);
    return c.ui.status();
}

void print_changes(CliContext& c, const BalancePlan& plan)
{
    // A change with sub-section 0 gets an empty first field, as in ";label;column;0;120", so the
    // other fields keep their places.
    for (const AmountChange& change : plan.changes)
        c.out << (change.numSSI != 0 ? QString::number(change.numSSI) : QString()) << ';' << change.libelle << ';'
              << change.column << ';' << plain_text(change.before) << ';' << plain_text(change.after) << Qt::endl;
}

void print_rest(CliContext& c, const BalancePlan& plan)
{
    for (const QString& line : plan.unmapped_lines())
        c.out << line << Qt::endl;
    c.out << plan.totals_line() << Qt::endl;
    // Remarks go to the error stream so that the output holds only the result lines and the
    // totals.
    for (const QString& remark : plan.remarks)
        c.err << remark << Qt::endl;
}

int run_balance_import(CliContext& c)
{
    const bool dry_run = c.flag(QStringLiteral("dry-run"));
    const bool partial = c.flag(QStringLiteral("partial"));
    const BalanceReadResult read = read_balance(c.args.first());
    if (!read.data) {
        const QString text = QStringLiteral("Import de la balance refusé : ") + read.problem + QLatin1Char('.');
        // A file that cannot be read ends in status 3, one whose content is refused in status 2.
        if (read.file_failure)
            c.ui.report_failure(text);
        else
            c.ui.critical(text);
        return c.ui.status();
    }
    BalancePlan plan;
    if (dry_run) {
        if (!run_db_action(c.ui, [&] {
                plan = plan_balance_import(c.state.base, c.state.finess_courant, c.state.annee_courante, *read.data);
            }))
            return c.ui.status();
        if (!plan.refusal.isEmpty()) {
            c.ui.critical(QStringLiteral("Import de la balance refusé : ") + plan.refusal);
            return c.ui.status();
        }
        print_changes(c, plan);
        print_rest(c, plan);
        // The plan is printed before this refusal, so the user sees which units still have to be
        // mapped; --partial accepts the same plan.
        if (plan.has_unmapped() && !partial)
            c.ui.critical(unmapped_refusal_text());
        return c.ui.status();
    }
    const BalanceApply applied = apply_balance_import(c.state, c.ui, *read.data, partial, &plan);
    if (applied == BalanceApply::Applied)
        print_changes(c, plan);
    // An import that was not applied but did not fail still prints what is unmapped and the
    // totals, without listing changes that were not made.
    if (applied != BalanceApply::Failed)
        print_rest(c, plan);
    return c.ui.status();
}

// The handlers read c.args by position, so the arguments declared here and the indexes there must
// change together. UF and NUMSSI, marked true, may be absent and run_uf checks how many it got;
// run_balance_import relies on FICHIER being there.
const CliRegistration balance_commands{
    80,
    {
        CliCommand{
            .name = QStringLiteral("balance"),
            .subcommands =
                {
                    CliCommand{.name = QStringLiteral("rules"),
                               .options = {{.name = QStringLiteral("import"),
                                            .value = QStringLiteral("FICHIER"),
                                            .help = QStringLiteral("les remplace par celles du fichier")},
                                           {.name = QStringLiteral("export"),
                                            .value = QStringLiteral("FICHIER"),
                                            .help = QStringLiteral("les écrit dans le fichier")}},
                               .help = QStringLiteral("règles des comptes de l'import de la balance, une par ligne"),
                               .run = &run_rules},
                    CliCommand{.name = QStringLiteral("uf"),
                               .arguments = {{QStringLiteral("UF"), true}, {QStringLiteral("NUMSSI"), true}},
                               .options = {{.name = QStringLiteral("remove"),
                                            .help = QStringLiteral("retire l'affectation de l'UF")}},
                               .help = QStringLiteral("UF de l'année et leurs sous-sections ; UF NUMSSI affecte "
                                                      "une UF ; UF --remove la retire"),
                               .forms = {QString(), QStringLiteral("UF NUMSSI"), QStringLiteral("UF --remove")},
                               .run = &run_uf},
                    CliCommand{.name = QStringLiteral("import"),
                               .arguments = {{QStringLiteral("FICHIER")}},
                               .options = {{.name = QStringLiteral("dry-run"),
                                            .help = QStringLiteral("écrit ce qui changerait, sans rien changer")},
                                           {.name = QStringLiteral("partial"),
                                            .help = QStringLiteral("importe ce qui est affecté et laisse le reste")}},
                               .help = QStringLiteral("importe une balance analytique (CSV ou .xlsx)"),
                               .run = &run_balance_import},
                }},
    }};

} // namespace

} // namespace tolka
