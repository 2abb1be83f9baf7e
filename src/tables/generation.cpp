#include "tables/generation.h"

#include "core/db_action.h"
#include "core/numbers.h"
#include "core/working_state.h"
#include "data/database.h"
#include "tables/builder_support.h"
#include "tables/builders.h"
#include "tables/cell_store.h"
#include "tables/table_inputs.h"

#include <cmath>
#include <optional>

namespace tolka {

namespace {

// The user interface as the builders see it during a run: counts what they show, and lifts
// the busy pointer while a message waits for the user.
class RunUi : public UserInterface {
public:
    explicit RunUi(UserInterface& ui) : m_ui(ui) { }

    using UserInterface::ask;
    using UserInterface::message;

    void message(const QString& text, Icon icon, const QString& title) override
    {
        const Pause pause(*this);
        m_ui.message(text, icon, title);
    }
    Answer ask(const QString& text, Buttons buttons, Icon icon, const QString& title, Answer default_button) override
    {
        const Pause pause(*this);
        return m_ui.ask(text, buttons, icon, title, default_button);
    }
    void report_failure(const QString& text) override
    {
        const Pause pause(*this);
        m_ui.report_failure(text);
    }
    bool open_document(const QString& path, OpenFailure* failure) override { return m_ui.open_document(path, failure); }
    void set_busy(bool busy) override
    {
        m_busy = busy;
        m_ui.set_busy(busy);
    }

    int shown() const { return m_shown; }

private:
    struct Pause {
        explicit Pause(RunUi& ui) : m_run(ui), m_was_busy(ui.m_busy)
        {
            ++m_run.m_shown;
            if (m_was_busy)
                m_run.m_ui.set_busy(false);
        }
        ~Pause()
        {
            if (m_was_busy)
                m_run.m_ui.set_busy(true);
        }
        Pause(const Pause&) = delete;
        Pause& operator=(const Pause&) = delete;
        RunUi& m_run;
        bool m_was_busy;
    };

    UserInterface& m_ui;
    bool m_busy = false;
    int m_shown = 0;
};

// Ends a run whose stored numbers hold one that no table can show.
struct InvalidAmountStop {
    InvalidAmount invalid;
};

// A distributing sub-section whose work units given to the clinical sub-sections do not add up
// to those it produced, or that has charges and produced none.
struct Unbalanced {
    QString libelle;
    double distributed = 0.0;
    double produced = 0.0;
    bool charges_without_units = false;
};

// Table 2's total against Table 1's net total, once both are stored complete.
struct TotalsGap {
    double table1 = 0.0;
    double table2 = 0.0;
    QList<Unbalanced> unbalanced;
};

std::optional<QString> stored_cell(Database& db, const QString& finess, qint16 annee, int numero, int ligne, int colonne)
{
    Query q(db, QStringLiteral("SELECT valeur FROM tableaux WHERE finess = ? AND annee = ? AND numero = ? AND ligne = ? "
                               "AND colonne = ?"));
    q.bind(finess).bind(annee).bind(numero).bind(ligne).bind(colonne).exec();
    if (!q.next())
        return std::nullopt;
    return q.value(0).toString();
}

// The sub-sections of sections 4 and 6 whose work units given to the year's sub-sections of
// sections 1 and 2 (the only ones Table 2 charges) differ from those they produced.
QList<Unbalanced> unbalanced_distributions(Database& db, const QString& finess, qint16 annee)
{
    Query q(db, QStringLiteral("SELECT s.libelle, "
                               "(SELECT total(r.nbuo) FROM ssi_repuo r WHERE r.finess = s.finess AND r.annee = s.annee "
                               "AND r.nssi1 = s.numSSI AND r.nssi2 IN (SELECT numSSI FROM SSI WHERE finess = s.finess "
                               "AND annee = s.annee AND numSI IN (1, 2))), "
                               "(SELECT total(c.nbuo) FROM charge c WHERE c.finess = s.finess AND c.annee = s.annee "
                               "AND c.numSSI = s.numSSI), "
                               "(SELECT total(c.groupe1 + c.groupe2 + c.groupe3 + c.groupe4 + c.credexc + c.recsubs) "
                               "FROM charge c WHERE c.finess = s.finess AND c.annee = s.annee AND c.numSSI = s.numSSI) "
                               "FROM SSI s WHERE s.finess = ? AND s.annee = ? AND s.numSI IN (4, 6) "
                               "ORDER BY s.numSI, s.numSSI"));
    q.bind(finess).bind(annee).exec();
    QList<Unbalanced> out;
    while (q.next()) {
        Unbalanced u{q.value(0).toString(), q.value(1).toDouble(), q.value(2).toDouble()};
        // Compared as the user reads them: sums of typed decimals differ in their last bits.
        const bool unbalanced = plain_text(u.distributed) != plain_text(u.produced);
        // Without work units a sub-section's charges reach no column of Table 2.
        u.charges_without_units = u.produced == 0.0 && q.value(3).toDouble() != 0.0;
        if (unbalanced || u.charges_without_units)
            out << u;
    }
    return out;
}

// Whether Table 2's total ("Total" corner) differs by a cent or more from the net charges that
// Table 1 adds up; nothing when either table stopped before its totals. Reads the stored cells.
std::optional<TotalsGap> totals_gap(Database& db, const QString& finess, qint16 annee)
{
    const QLocale locale;
    const QVariant total_column = db.scalar(
        QStringLiteral("SELECT min(colonne) FROM tableaux WHERE finess = ? AND annee = ? "
                       "AND numero = ? AND ligne = 1 AND valeur = ' Total '"),
        {finess, annee, static_cast<int>(Table1)});
    if (total_column.isNull())
        return std::nullopt;
    // Table 1's net total adds whole sub-totals; its direct charges (row 7) and receipts (row 8)
    // are exact. Table 2 is checked against their sum, so that rounding alone says nothing.
    const std::optional<QString> net = stored_cell(db, finess, annee, Table1, 9, total_column.toInt());
    const std::optional<QString> direct = stored_cell(db, finess, annee, Table1, 7, total_column.toInt());
    const std::optional<QString> receipts = stored_cell(db, finess, annee, Table1, 8, total_column.toInt());
    Query corner(db, QStringLiteral("SELECT max(ligne), max(colonne) FROM tableaux WHERE finess = ? AND annee = ? "
                                    "AND numero = ?"));
    corner.bind(finess).bind(annee).bind(static_cast<int>(Table2)).exec();
    if (!net || !direct || !receipts || !corner.next() || corner.value(0).isNull())
        return std::nullopt;
    const int last_row = corner.value(0).toInt();
    const int last_column = corner.value(1).toInt();
    const std::optional<QString> row_head = stored_cell(db, finess, annee, Table2, last_row, 0);
    const std::optional<QString> column_head = stored_cell(db, finess, annee, Table2, 0, last_column);
    const std::optional<QString> total = stored_cell(db, finess, annee, Table2, last_row, last_column);
    const QString head = QStringLiteral("Total");
    if (row_head != head || column_head != head || !total)
        return std::nullopt;
    TotalsGap gap{builders::cell_value(*net, locale), builders::cell_value(*total, locale), {}};
    const double exact = builders::cell_value(*direct, locale) + builders::cell_value(*receipts, locale);
    if (std::abs(exact - gap.table2) < 0.005)
        return std::nullopt;
    gap.unbalanced = unbalanced_distributions(db, finess, annee);
    return gap;
}

QString totals_gap_text(const TotalsGap& gap)
{
    QString text = QStringLiteral("Le total du tableau 2 (") + format_amount(gap.table2)
                   + QStringLiteral(") diffère du total des charges nettes du tableau 1 (") + format_amount(gap.table1)
                   + QStringLiteral(") de ") + format_amount(gap.table2 - gap.table1) + QStringLiteral(".");
    if (gap.unbalanced.isEmpty())
        return text;
    QStringList names;
    for (const Unbalanced& u : gap.unbalanced)
        names << u.libelle
                     + (u.charges_without_units
                            ? QStringLiteral(" (des charges, aucune UO produite)")
                            : QStringLiteral(" (") + plain_text(u.distributed) + QStringLiteral(" UO réparties sur ")
                                  + plain_text(u.produced) + QStringLiteral(" produites)"));
    return text + QStringLiteral(" Sous-sections dont les UO ne sont pas toutes réparties : ")
           + names.join(QStringLiteral(", ")) + QStringLiteral(".");
}

} // namespace

TableBuilders TableBuilders::standard()
{
    return TableBuilders{&calcul_tableau1, &calcul_tableau1b, &calcul_tableau1c, &calcul_tableau2, &calcul_synthese};
}

GenerationResult run_generation(WorkingState& state, UserInterface& ui, const TableBuilders& builders)
{
    GenerationResult result;
    RunUi run_ui(ui);
    Next after_1b = Next::Continue;
    std::optional<DbError> failure;
    std::optional<InvalidAmount> invalid;
    std::optional<TotalsGap> gap;
    {
        const BusyGuard busy(run_ui);
        try {
            Transaction transaction(state.base);
            // Every stored number the builders read is checked first, in the run's transaction:
            // an infinity or a text would be written as 0. Nothing is cleared then.
            if (auto found = find_invalid_amount(state.base, state.finess_courant, state.annee_courante,
                                                 cost_table_amounts()))
                throw InvalidAmountStop{*found};
            CellStore cells(state.base, state.finess_courant, state.annee_courante);
            cells.clear();
            builders::SharedReads reads(state.base, state.finess_courant, state.annee_courante);
            GenerationContext context{state, run_ui, cells, reads};
            // The tables go into the database in the order of its index (numero 1, 2, 3, 4,
            // 10, 11), each after the last cell there: cells added at the end of an index cost
            // SQLite far less than cells put between others. Tables 1B and 1C wait until the
            // end; Table 2 reads Table 1B's waiting cells through the store.
            builders.tableau1(context);
            cells.flush_table(Table1);
            after_1b = builders.tableau1b(context);
            // The work-unit table is produced whatever Table 1B found.
            builders.tableau1c(context);
            if (after_1b == Next::Continue) {
                builders.tableau2(context);
                cells.flush_table(Table2);
                builders.synthese(context);
            }
            cells.flush();
            if (after_1b == Next::Continue)
                gap = totals_gap(state.base, state.finess_courant, state.annee_courante);
            transaction.commit();
        } catch (const DbError& error) {
            failure = error;
        } catch (const InvalidAmountStop& stop) {
            invalid = stop.invalid;
        }
    }
    if (invalid) {
        run_ui.critical(invalid_amount_text(*invalid));
        result.messages = run_ui.shown();
        return result;
    }
    result.messages = run_ui.shown();
    if (failure) {
        // The transaction is rolled back by now: the previous cells are intact.
        report_db_error(ui, *failure);
        result.failed = true;
        ++result.messages;
        return result;
    }
    // Said last, once the tables are kept: where Table 2 lost costs that Table 1 counts.
    if (gap) {
        ui.message(totals_gap_text(*gap), Icon::Exclamation);
        ++result.messages;
    }
    result.complete = after_1b == Next::Continue;
    return result;
}

} // namespace tolka
