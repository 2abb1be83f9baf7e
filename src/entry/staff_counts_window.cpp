/*
 * Edits the staff counts of one sub-section: a medical part, and a non-medical part for the
 * category chosen in a combo box. One struct holds both parts as last loaded or saved, and the
 * boxes are compared with it to find unsaved edits. Changing the category or closing the window
 * first settles those edits, by saving or discarding them, or stays where it was. A save writes
 * both parts, and OK leaves the window open.
 */
#include "entry/staff_counts_window.h"

#include "core/db_action.h"
#include "core/working_state.h"
#include "entry/changed_elsewhere.h"
#include "entry/entry_widgets.h"
#include "entry/unsaved_edits.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace tolka {

StaffCountsWindow::StaffCountsWindow(WorkingState& state, UserInterface& ui, int numSSI, int numSI, const QString& subtitle,
                                     QWidget* parent)
    : QDialog(parent), m_state(state), m_ui(ui), m_numSI(numSI),
      m_subtitle(subtitle), m_key{state.finess_courant, state.annee_courante, numSSI}
{
    setObjectName(QStringLiteral("frmetp2"));
    setWindowTitle(QStringLiteral("Saisie des effectifs par sous-section d'imputation"));
    setModal(true);

    auto* frame = new QGroupBox(this);
    auto* grid = new QGridLayout(frame);
    using F = StaffFields;
    const auto display_name_of = [](QString F::*member) {
        for (const auto& f : staff_check_order())
            if (f.member == member)
                return f.display_name;
        return QString();
    };
    // Each call appends a row. With the medical heading in row 0, the five medical boxes take rows
    // 1 to 5, the second heading row 6, the combo row 7 and the other six boxes rows 8 to 13.
    const auto make = [&](const char* name, QString F::*member, const QString& caption) {
        auto* box = new CountField(QString::fromLatin1(name), display_name_of(member), frame);
        const int row = grid->rowCount();
        grid->addWidget(new QLabel(caption, frame), row, 0);
        grid->addWidget(box, row, 1);
        m_bindings << qMakePair(member, box);
        return box;
    };
    grid->addWidget(new QLabel(QStringLiteral("Personnel Médical"), frame), 0, 0, 1, 2);
    make("Txtph", &F::ph, QStringLiteral("PH ou équivalents"));
    make("TxtHu", &F::hospitalo_u, QStringLiteral("Hospitalo-Univ."));
    make("Txtint", &F::internes, QStringLiteral("Interne et étudiants"));
    make("Txtass", &F::assist, QStringLiteral("Assistants"));
    make("Txtnbvac", &F::nbvac, QStringLiteral("Nb Vacations (Hebd.)"));
    grid->addWidget(new QLabel(QStringLiteral("Personnel non médical"), frame), grid->rowCount(), 0, 1, 2);
    m_choix = new QComboBox(frame);
    m_choix->setObjectName(QStringLiteral("cmbChoix"));
    grid->addWidget(m_choix, grid->rowCount(), 0, 1, 2);
    make("Txtadm", &F::adm, QStringLiteral("Personnel administratif"));
    make("Txtsgn", &F::sgn, QStringLiteral("Personnel soignant"));
    make("Txtreed", &F::reed, QStringLiteral("Personnel de rééducation"));
    make("Txtmedt", &F::medt, QStringLiteral("Personnel Médico-technique"));
    make("Txtouvr", &F::ouvr, QStringLiteral("Personnel ouvrier  techn."));
    m_ces = make("Txtces", &F::ces, QStringLiteral("Emplois Aidés"));

    auto* ok = entry_button("Command1", QStringLiteral("OK"), this);
    auto* quit = entry_button("Command2", QStringLiteral("Quitter"), this);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(named_label("lblTitre", m_state.title_line(), this));
    layout->addWidget(named_label("Lbltitre2", m_subtitle, this));
    layout->addWidget(frame);
    layout->addLayout(button_row({ok, quit}));

    connect(ok, &QPushButton::clicked, this, [this] { ok_clicked(); });
    connect(quit, &QPushButton::clicked, this, &StaffCountsWindow::reject);
    // Runs before the combo is connected: filling it changes the current index, which would
    // otherwise call category_changed() in the middle of loading.
    load();
    connect(m_choix, &QComboBox::currentIndexChanged, this, &StaffCountsWindow::category_changed);
    fit_title(this);
    new EntryKeys(this, m_state.separateur_decimal);
}

void StaffCountsWindow::load()
{
    // Assisted jobs are counted in the logistics section only.
    m_ces->setEnabled(m_numSI == 5);
    run_db_action(m_ui, [&] {
        // The category number travels as item data, where selected_category() reads it back.
        for (const StaffCategory& c : staff_categories(m_state.base))
            m_choix->addItem(c.libelle, c.numcatpers);
        m_choix->setCurrentIndex(m_choix->count() > 0 ? 0 : -1);
        // Must be set before load_category(), which finds its category through this index. With no
        // category it is -1.
        m_category_index = m_choix->currentIndex();
        load_medical(m_state.base, m_key, m_loaded);
        load_category();
    });
}

void StaffCountsWindow::load_category()
{
    // Replaces only the non-medical half of m_loaded, then shows both halves. The medical edits
    // were saved or discarded before a category change gets here.
    load_nonmedical(m_state.base, m_key, selected_category(), m_loaded);
    show_fields(m_loaded);
}

void StaffCountsWindow::category_changed(int index)
{
    if (index == m_category_index)
        return;
    // The combo already shows the new entry, but m_category_index still holds the old one, so a
    // save made from here goes to the category whose counts are in the boxes.
    if (!leave_record()) {
        // Going back to the old entry changes the index again; the blocker keeps that from calling
        // this slot.
        const QSignalBlocker block(m_choix);
        m_choix->setCurrentIndex(m_category_index);
        return;
    }
    m_category_index = index;
    run_db_action(m_ui, [&] { load_category(); });
}

int StaffCountsWindow::selected_category() const
{
    // Reads the category last settled on, not the combo's current entry, which is ahead of it
    // during a change.
    return m_category_index < 0 ? -1 : m_choix->itemData(m_category_index).toInt();
}

StaffFields StaffCountsWindow::read_fields() const
{
    return read_bound(m_bindings);
}

void StaffCountsWindow::show_fields(const StaffFields& fields)
{
    show_bound(m_bindings, fields);
}

bool StaffCountsWindow::ok_clicked()
{
    if (!check_in_order(m_ui, staff_check_order(), m_bindings))
        return false;
    const StaffFields fields = read_fields();
    // Taken once, so the comparison and the write use the same category row.
    const int category = selected_category();
    const Saving saving = save_unless_changed(
        m_ui, m_state.base,
        [&] {
        // Both halves are read again, so a change made elsewhere to the medical row counts as much
        // as one to the category's row.
        StaffFields stored;
        load_medical(m_state.base, m_key, stored);
        load_nonmedical(m_state.base, m_key, category, stored);
        return stored.same_entries(m_loaded);
        },
        [&] { save_staff(m_state.base, m_key, category, fields); });
    if (saving == Saving::Reload) {
        // The other program's counts, as it left them.
        run_db_action(m_ui, [&] {
            // Both halves of the baseline are renewed and shown, which replaces what the user had
            // typed.
            load_medical(m_state.base, m_key, m_loaded);
            load_category();
        });
    }
    if (saving != Saving::Saved)
        return false;
    // The saved counts become the baseline, so leaving straight afterwards finds no unsaved edit.
    m_loaded = fields;
    return true;
}

bool StaffCountsWindow::leave_record()
{
    // The last argument, for edits given up, puts the baseline back in the boxes.
    return may_leave_record(
        m_ui, !read_fields().same_entries(m_loaded), [this] { return ok_clicked(); }, [this] { show_fields(m_loaded); });
}

void StaffCountsWindow::reject()
{
    // Quitter, Escape and the close box all come through here; the window stays open when the
    // record may not be left.
    if (leave_record())
        QDialog::reject();
}

} // namespace tolka
