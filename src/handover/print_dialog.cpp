/*
 * Lets the user choose between a PDF document and a system printer, then sends the tables there.
 * The dialog only collects the choice; the work starts once it is accepted. An empty printer name
 * leads to write_pdf, while any other name opens a QPrinter whose pages are fed from handed_tables
 * inside run_db_action, since rows are still being read from the database during printing.
 */
#include "handover/print_dialog.h"

#include "core/db_action.h"
#include "core/table_printer.h"
#include "core/user_interface.h"
#include "core/working_state.h"
#include "handover/handover.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace tolka {

namespace {

const QString k_save_pdf = QStringLiteral("Enregistrer en PDF");

} // namespace

PrintDialog::PrintDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("dlgImprimer"));
    setWindowTitle(QStringLiteral("Imprimer / PDF"));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    m_destination = new QComboBox(this);
    m_destination->setObjectName(QStringLiteral("cmbImprimante"));
    // Must stay the first entry: printer() and copies_for take index 0 for the PDF and anything
    // above it for a printer.
    m_destination->addItem(k_save_pdf);
    m_destination->addItems(QPrinterInfo::availablePrinterNames());
    form->addRow(QStringLiteral("Imprimante :"), m_destination);
    m_copies = new QSpinBox(this);
    m_copies->setObjectName(QStringLiteral("spnCopies"));
    m_copies->setRange(1, 99);
    form->addRow(QStringLiteral("Copies :"), m_copies);
    layout->addLayout(form);
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(QStringLiteral("Imprimer"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("btnImprimer"));
    ok->setDefault(true);
    buttons->addButton(QStringLiteral("Annuler"), QDialogButtonBox::RejectRole)->setObjectName(QStringLiteral("btnAnnuler"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    // Copies are a printer's: the PDF document is one.
    const auto copies_for = [this] { m_copies->setEnabled(m_destination->currentIndex() > 0); };
    connect(m_destination, &QComboBox::currentIndexChanged, this, copies_for);
    // The first entry was selected before the connection existed, so this call sets the initial
    // state: index 0, copies disabled.
    copies_for();
}

QString PrintDialog::printer() const
{
    return m_destination->currentIndex() > 0 ? m_destination->currentText() : QString();
}

int PrintDialog::copies() const
{
    return m_copies->value();
}

void print_tables_dialog(WorkingState& state, UserInterface& ui, QWidget* parent)
{
    PrintDialog dialog(parent);
    if (dialog.exec() != QDialog::Accepted)
        return;
    if (dialog.printer().isEmpty()) {
        // The returned path is not needed: write_pdf reports its own failures and sets its own
        // BusyGuard.
        write_pdf(state, ui, true);
        return;
    }
    BusyGuard busy(ui);
    QPrinter printer(QPrinterInfo::printerInfo(dialog.printer()), QPrinter::HighResolution);
    printer.setCopyCount(dialog.copies());
    printer.setDocName(state.title_line());
    // The rows are read as the pages are printed.
    bool empty = false;
    std::optional<int> printed;
    // A failed read or an empty list has already been reported, so both return without a second
    // message.
    if (!run_db_action(
            ui,
            [&] {
        const QList<StreamedTable> tables = handed_tables(state, ui);
        empty = tables.isEmpty();
        if (!empty)
            printed = print_tables(printer, tables);
            })
        || empty)
        return;
    // Reached only when there were tables to print; the printer's state is checked too, as
    // print_tables may return a value although the printer ended in error.
    if (!printed || printer.printerState() == QPrinter::Error)
        ui.report_failure(QStringLiteral("Impression impossible sur %1.").arg(dialog.printer()));
}

} // namespace tolka
