// The configuration window and the main window, driven offscreen.

#include "app/main_window.h"
#include "setup/config_window.h"
#include "support/widgets.h"
#include "support/workspace.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>

using namespace tolka;
using tolka::test::child;
using tolka::test::Workspace;

// Each test has its own Workspace, and those that call configure() start from a stored
// configuration while the others start without one. A slot ending in _data feeds the slot of the
// same name, which runs once for each row.
class ConfigWindowTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void first_use_through_the_window();
    void opening_shows_the_stored_configuration();
    void typed_finess_brings_its_own_name_data();
    void typed_finess_brings_its_own_name();
    void picked_year_waits_for_the_save_data();
    void picked_year_waits_for_the_save();
    void wrong_finess_keeps_the_window_open_with_focus();
    void quitter_without_configuration_ends_the_application();
    void stored_year_not_listed();
    void main_window_shows_title_version_and_menu();
};

void ConfigWindowTest::first_use_through_the_window()
{
    Workspace w;
    // Drops messages recorded while the workspace was set up, so the checks see only those of the
    // window.
    w.ui.clear();
    ConfigWindow dialog(w.state, w.ui);
    QCOMPARE(dialog.windowTitle(), QString("Configuration générale"));
    auto* year = child<QComboBox>(dialog, "Cmbannee");
    // With nothing stored, the current year is proposed and the number is left empty.
    QCOMPARE(year->currentText(), QString::number(QDate::currentDate().year()));
    QVERIFY(child<QLineEdit>(dialog, "txtFiness")->text().isEmpty());

    QTest::keyClicks(child<QLineEdit>(dialog, "txtFiness"), "750000001");
    QTest::keyClicks(child<QLineEdit>(dialog, "Txtlibelle"), "CH d'Aix");
    year->setCurrentIndex(year->findText("2024"));
    // Saving asks a question first; its answer must be ready before Enter is pressed, since it is
    // asked while the key is handled.
    w.ui.script({Answer::Ok});
    // Ok is the default button: Enter in a field saves.
    dialog.show();
    QTest::keyClick(child<QLineEdit>(dialog, "Txtlibelle"), Qt::Key_Return);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(w.ui.last_text(), QString("Configuration réalisée."));
    // The three columns are joined so that one comparison covers them. The apostrophe in the name
    // also checks that it reaches the database unchanged.
    QCOMPARE(w.scalar("SELECT finess || '|' || annee || '|' || libelle FROM config").toString(),
             QString("750000001|2024|CH d'Aix"));
    // The first save of a year creates its sub-sections, one for each type.
    QCOMPARE(w.count("SSI WHERE annee = 2024"), w.count("typeSSI"));
}

void ConfigWindowTest::opening_shows_the_stored_configuration()
{
    Workspace w;
    // A year other than the one proposed on first use, so the list must have been set from the
    // stored value.
    w.configure("750000001", 2021, "Hôpital Nord");
    ConfigWindow dialog(w.state, w.ui);
    QCOMPARE(child<QLineEdit>(dialog, "txtFiness")->text(), QString("750000001"));
    QCOMPARE(child<QLineEdit>(dialog, "Txtlibelle")->text(), QString("Hôpital Nord"));
    QCOMPARE(child<QComboBox>(dialog, "Cmbannee")->currentText(), QString("2021"));
    QVERIFY(w.ui.shown().isEmpty());
}

void ConfigWindowTest::typed_finess_brings_its_own_name_data()
{
    QTest::addColumn<QString>("finess");
    QTest::addColumn<QString>("name");
    QTest::newRow("another known establishment") << "690000002"
                                                 << "Clinique du Lac";
    QTest::newRow("the configured one again") << "750000001"
                                              << "Hôpital Nord";
    // An unknown number must empty the name box; keeping "Hôpital Nord" there would save it under
    // the wrong establishment.
    QTest::newRow("an unknown establishment") << "130000003"
                                              << "";
}

// The name belongs to its FINESS: typing another number shows that establishment's name (none
// for an unknown one), and Ok saves that name, never the previous establishment's.
void ConfigWindowTest::typed_finess_brings_its_own_name()
{
    QFETCH(QString, finess);
    QFETCH(QString, name);
    Workspace w;
    // Configured first and then replaced, so this establishment is known but is no longer the
    // current one.
    w.configure("690000002", 2024, "Clinique du Lac");
    w.configure("750000001", 2024, "Hôpital Nord");
    ConfigWindow dialog(w.state, w.ui);
    auto* box = child<QLineEdit>(dialog, "txtFiness");
    // Selected so that the first key replaces the old number; typed after it, the digits would not
    // form the new one.
    box->selectAll();
    QTest::keyClicks(box, finess);
    QCOMPARE(child<QLineEdit>(dialog, "Txtlibelle")->text(), name);
    w.ui.script({Answer::Ok});
    child<QPushButton>(dialog, "btnOK")->click();
    QCOMPARE(w.ui.last_text(), QString("Configuration réalisée."));
    // Checks the number and the name together, so a right number saved with the previous name
    // fails.
    QCOMPARE(w.scalar("SELECT finess || '|' || libelle FROM config").toString(), finess + "|" + name);
    // The shared state must follow the database, since the other windows are built on it.
    QCOMPARE(w.state.libelle_etab, name);
}

void ConfigWindowTest::picked_year_waits_for_the_save_data()
{
    // Three ways to leave without saving, each of which must have the same result.
    QTest::addColumn<QString>("leave");
    QTest::newRow("Quitter") << "Quitter";
    QTest::newRow("Escape") << "Escape";
    QTest::newRow("close box") << "close box";
}

void ConfigWindowTest::picked_year_waits_for_the_save()
{
    QFETCH(QString, leave);
    Workspace w;
    w.configure("750000001", 2021, "Hôpital Nord");
    ConfigWindow dialog(w.state, w.ui);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    auto* year = child<QComboBox>(dialog, "Cmbannee");
    // Picked with the keyboard, as a user would: each move is a pick.
    QTest::keyClick(year, Qt::Key_Up);
    QCOMPARE(year->currentText(), QString("2020"));
    QCOMPARE(w.state.annee_courante, qint16(2021));
    // A change made from code, after one made with the keyboard: neither may touch the shared
    // year.
    year->setCurrentIndex(year->findText("2019"));
    QCOMPARE(w.state.annee_courante, qint16(2021));
    // A refused "Ok" (the question cancelled) leaves the picked year in the window, open.
    w.ui.script({Answer::Cancel});
    QTest::mouseClick(child<QPushButton>(dialog, "btnOK"), Qt::LeftButton);
    QVERIFY(dialog.isVisible());
    QCOMPARE(year->currentText(), QString("2019"));
    QCOMPARE(w.state.annee_courante, qint16(2021));
    // Removes the cancelled question, so the check after leaving shows that leaving itself raises
    // no message.
    w.ui.clear();

    if (leave == "Quitter")
        QTest::mouseClick(child<QPushButton>(dialog, "btncancel"), Qt::LeftButton);
    else if (leave == "Escape")
        QTest::keyClick(&dialog, Qt::Key_Escape);
    else
        dialog.close();
    QVERIFY(!dialog.isVisible());
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    // A configuration is stored, so leaving only closes the window. Without one, the same button
    // asks for the application to end, as quitter_without_configuration_ends_the_application
    // shows.
    QVERIFY(!dialog.exit_requested());
    QVERIFY(w.ui.shown().isEmpty());
    // Left without saving: every window goes on with 2021.
    QCOMPARE(w.scalar("SELECT annee FROM config").toInt(), 2021);
    QCOMPARE(w.state.annee_courante, qint16(2021));
    // No sub-sections were created for the year that was only picked.
    QCOMPARE(w.count("SSI WHERE annee = 2019"), 0);
}

void ConfigWindowTest::wrong_finess_keeps_the_window_open_with_focus()
{
    Workspace w;
    w.ui.clear();
    ConfigWindow dialog(w.state, w.ui);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QApplication::setActiveWindow(&dialog);
    // Eight digits, one short of the nine required.
    QTest::keyClicks(child<QLineEdit>(dialog, "txtFiness"), "75000001");
    // Moved to the other field first, so that finding the focus back in the number box proves the
    // refusal put it there.
    child<QLineEdit>(dialog, "Txtlibelle")->setFocus();
    QTest::mouseClick(child<QPushButton>(dialog, "btnOK"), Qt::LeftButton);
    QCOMPARE(w.ui.texts(), QStringList{"Le numéro Finess doit comporter 9 caractères"});
    QVERIFY(dialog.isVisible());
    QCOMPARE(dialog.focusWidget(), child<QLineEdit>(dialog, "txtFiness"));
    // The refusal comes before anything is written.
    QCOMPARE(w.count("config"), 0);
}

void ConfigWindowTest::quitter_without_configuration_ends_the_application()
{
    Workspace w;
    w.ui.clear();
    ConfigWindow dialog(w.state, w.ui);
    QTest::mouseClick(child<QPushButton>(dialog, "btncancel"), Qt::LeftButton);
    QCOMPARE(w.ui.texts(), QStringList{"Configuration non réalisée. Sortie de l'application"});
    QCOMPARE(w.ui.shown().first().icon, Icon::Information);
    // The window only reports the request; it is for the code that opened it to end the
    // application.
    QVERIFY(dialog.exit_requested());
}

void ConfigWindowTest::stored_year_not_listed()
{
    Workspace w;
    // Written straight to the table, because 1999 is a year the list doesn't offer.
    w.db().exec("INSERT INTO config (finess, annee, libelle) VALUES ('750000001', 1999, 'Vieux')");
    w.ui.clear();
    ConfigWindow dialog(w.state, w.ui);
    // The message comes while the window is being built, before it is shown.
    QCOMPARE(w.ui.texts(), QStringList{"Problème Valeur 1999 non trouvée. Contacter le service technique"});
    QCOMPARE(w.ui.shown().first().icon, Icon::Critical);
    // No entry is selected, rather than another year being put in its place; "Ok" is then refused
    // until one is chosen.
    QCOMPARE(child<QComboBox>(dialog, "Cmbannee")->currentIndex(), -1);
    w.ui.clear();
    QTest::mouseClick(child<QPushButton>(dialog, "btnOK"), Qt::LeftButton);
    QCOMPARE(w.ui.texts(), QStringList{"Veuillez choisir une année."});
}

void ConfigWindowTest::main_window_shows_title_version_and_menu()
{
    Workspace w;
    w.configure();
    MainWindow window(w.state, w.ui);
    QCOMPARE(window.windowTitle(), QString("Tolka"));
    QCOMPARE(child<QLabel>(window, "lbllabel")->text(), QString("Logiciel de Tolka"));
    QVERIFY(child<QLabel>(window, "lbllabel")->font().bold());
    QCOMPARE(child<QLabel>(window, "lblInfo")->text(), w.state.version_label);
    // A label without a picture has a null pixmap, so this fails if the image could not be loaded.
    QVERIFY(!child<QLabel>(window, "Image1")->pixmap().isNull());
    // The database used is named in the status bar.
    QCOMPARE(child<QLabel>(window, "lblBase")->text(),
             QString("Base de données : ") + QDir::toNativeSeparators(w.state.chemin_base));

    const QStringList menus = {"Traitement", "Tableaux", "Configuration", "Export", "Quitter"};
    QStringList shown;
    for (QAction* a : window.menuBar()->actions())
        shown << test::without_mnemonic(a->text());
    QCOMPARE(shown, menus);
    const QStringList items = {"mnusais",    "mnudr",        "mnut1",   "mnumktab",  "mnut2",  "mnueffmed",
                               "mnueffnmed", "mnucontroles", "mnucfgg", "mnudecoup", "mnuexp", "mnuq"};
    // The name is given as the failure message, so a missing item can be told from the others in
    // the list.
    for (const QString& name : items)
        QVERIFY2(window.item(name), qPrintable(name));
    // The text is read with its & in place, so this checks the shortcut letter as well as the
    // words.
    QCOMPARE(window.item("mnusais")->text(), QString("Saisie &compta. retraitée"));
    QVERIFY(window.item("mnut1")->isSeparator());
    QVERIFY(window.item("mnucfgg")->isEnabled());
    QVERIFY(window.item("mnuq")->isEnabled());
}

// Supplies the QApplication and runs the slots; the moc output is included below because the class
// is declared in this .cpp file.
QTEST_MAIN(ConfigWindowTest)
#include "tst_config_window.moc"
