/*
 * Checks the settings entered and saves them, creating the data of a year that has none yet.
 * save_configuration first refuses bad input, then puts its questions to the user, and opens the
 * transaction only once the answers are in. Inside it, init_base builds the year if needed, the
 * configuration row is written and the name is remembered, so that these stand or fall together.
 * The shared WorkingState changes last, after the commit.
 */
#include "setup/configuration.h"

#include "core/backups.h"
#include "core/db_action.h"
#include "core/text_rules.h"
#include "core/user_interface.h"
#include "core/working_state.h"
#include "data/database.h"
#include "data/establishments.h"
#include "setup/init_base.h"

#include <QDate>
#include <QDateTime>

namespace tolka {

QStringList offered_years()
{
    QStringList years;
    // Read from the clock at each call: in 2024 the list runs from 2000 to 2025, 26 entries.
    const int last = QDate::currentDate().year() + 1;
    for (int y = 2000; y <= last; ++y)
        years << QString::number(y);
    return years;
}

bool year_has_breakdown(Database& db, const QString& finess, int annee)
{
    return db.scalar(QStringLiteral("SELECT EXISTS (SELECT 1 FROM SSI WHERE finess = ? AND annee = ?)"), {finess, annee})
        .toBool();
}

QString no_breakdown_to_copy(int annee)
{
    return QStringLiteral("L'année ") + QString::number(annee - 1)
           + QStringLiteral(" n'a pas de découpage : il ne peut pas être repris. Initialiser l'année ")
           + QString::number(annee) + QStringLiteral(" avec le découpage par défaut ?");
}

SaveOutcome save_configuration(WorkingState& state, UserInterface& ui, const QString& finess, std::optional<int> year,
                               const QString& name)
{
    if (!finess_length_valid(finess)) {
        ui.critical(QStringLiteral("Le numéro Finess doit comporter 9 caractères"));
        return SaveOutcome::FinessRefused;
    }
    if (!finess_characters_valid(finess)) {
        ui.critical(QStringLiteral("Le numéro Finess ne doit contenir que des lettres, des chiffres ou des espaces."));
        return SaveOutcome::FinessRefused;
    }
    if (!year) {
        ui.critical(QStringLiteral("Veuillez choisir une année."));
        return SaveOutcome::YearMissing;
    }
    const int annee = *year;
    // Changed only where the lambda leaves early. Such a return is no database failure to
    // run_db_action, so the reason has to travel in this variable.
    SaveOutcome outcome = SaveOutcome::Saved;
    const bool ok = run_db_action(ui, [&] {
        Database& db = state.base;
        // New means without a charge row for this establishment and year. For any other year the
        // questions, the backup and init_base are skipped, and only the configuration row and the
        // name are written.
        const bool new_year = db.scalar(QStringLiteral("SELECT count(*) FROM charge WHERE finess = ? AND annee = ?"),
                                        {finess, annee})
                                  .toInt()
                              == 0;
        int mode = 0;
        if (new_year) {
            const Answer first = ui.ask(QStringLiteral("Vous allez initialiser une nouvelle session pour l'établissement : ")
                                            + finess + QStringLiteral(" année : ") + QString::number(annee),
                                        Buttons::OkCancel, Icon::None);
            if (first != Answer::Ok) {
                outcome = SaveOutcome::Cancelled;
                return;
            }
            // Counts charge rows of any year, while the copy reads only the year before. With data
            // for 2003 alone and 2010 chosen, the question is asked, Yes gives mode 1, and the
            // check on 2009 then finds nothing to copy.
            const bool known = db.scalar(QStringLiteral("SELECT count(*) FROM charge WHERE finess = ?"), {finess}).toInt()
                               > 0;
            if (known) {
                const Answer second = ui.ask(
                    QStringLiteral("Des données ont déjà été saisies pour cet établissement. Voulez-vous conserver le "
                                   "même découpage que pour l'année précédente ?"),
                    Buttons::YesNoCancel, Icon::None, Answer::Cancel);
                if (second == Answer::Cancel) {
                    outcome = SaveOutcome::Cancelled;
                    return;
                }
                mode = (second == Answer::Yes) ? 1 : 0;
            }
            // A copy of a year without any sub-section would leave this one without any: there
            // is nothing to enter, and the year stays new.
            if (mode == 1 && !year_has_breakdown(db, finess, annee - 1)) {
                if (ui.ask(no_breakdown_to_copy(annee), Buttons::OkCancel, Icon::Question) != Answer::Ok) {
                    outcome = SaveOutcome::Cancelled;
                    return;
                }
                mode = 0;
            }
        }
        // Taking the previous year's breakdown writes a whole year: the database is kept first.
        if (new_year && mode == 1)
            backup_before(state, ui, BackupReason::BeforeYearCopy, QDateTime::currentDateTime());
        // Opened after the last question, so no transaction stays open waiting for an answer.
        // init_base opens one of its own inside it, so Transaction has to allow nesting.
        Transaction tx(db);
        if (new_year && !init_base(db, ui, mode, finess, static_cast<qint16>(annee))) {
            // init_base has already shown its message; returning here skips the commit.
            outcome = SaveOutcome::Failed;
            return;
        }
        // The table is used as a single row: the first save inserts it, later ones overwrite the
        // row with the lowest rowid, whichever establishment it held.
        const bool has_row = db.scalar(QStringLiteral("SELECT count(*) FROM config")).toInt() > 0;
        if (has_row)
            db.exec(QStringLiteral("UPDATE config SET finess = ?, annee = ?, libelle = ? "
                                   "WHERE rowid = (SELECT min(rowid) FROM config)"),
                    {finess, annee, name});
        else
            db.exec(QStringLiteral("INSERT INTO config (finess, annee, libelle) VALUES (?, ?, ?)"), {finess, annee, name});
        remember_name(db, finess, name);
        tx.commit();
    });
    // Tested before outcome, which may still read Saved when the database failed part way.
    if (!ok)
        return SaveOutcome::Failed;
    if (outcome != SaveOutcome::Saved)
        return outcome;
    state.finess_courant = finess;
    state.annee_courante = static_cast<qint16>(annee);
    state.libelle_etab = name;
    ui.information(QStringLiteral("Configuration réalisée."));
    return SaveOutcome::Saved;
}

} // namespace tolka
