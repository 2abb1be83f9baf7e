#include "tables/generation.h"

#include "core/db_action.h"
#include "core/working_state.h"
#include "tables/builder_support.h"
#include "tables/builders.h"
#include "tables/cell_store.h"
#include "tables/table_inputs.h"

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
            cells.flush();
            after_1b = builders.tableau1b(context);
            // The work-unit table is produced whatever Table 1B found.
            builders.tableau1c(context);
            if (after_1b == Next::Continue) {
                builders.tableau2(context);
                cells.flush_table(Table2);
                builders.synthese(context);
            }
            cells.flush();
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
    result.complete = after_1b == Next::Continue;
    return result;
}

} // namespace tolka
