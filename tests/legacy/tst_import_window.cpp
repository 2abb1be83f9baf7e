// "Configuration" > "Importer une base Access…": the file typed in its window is merged into the
// database, a year already there is replaced only when the user says so, Cancel does nothing.

#include "app/main_window.h"
#include "legacy/import_dialog.h"
#include "legacy_fixture.h"
#include "support/widgets.h"
#include "support/workspace.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>

using namespace tolka;
using tolka::test::legacy_file;

// Each case gets its own workspace with a MainWindow over it. The dialog is modal, so the callback
// that fills it is registered before the menu item is triggered, and the checks rely on trigger()
// returning once the dialog has closed.
class ImportWindowTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void menu_item();
    void import_from_the_menu_data();
    void import_from_the_menu();
};

void ImportWindowTest::menu_item()
{
    test::Workspace w;
    w.configure();
    MainWindow window(w.state, w.ui);
    QAction* item = window.item("mnuimport");
    QVERIFY(item && item->isEnabled());
    QCOMPARE(test::without_mnemonic(item->text()), QString("Importer une base Access…"));
    QVERIFY(window.findChild<QMenu*>("mnucnf")->actions().contains(item));
}

void ImportWindowTest::import_from_the_menu_data()
{
    QTest::addColumn<int>("year");      // the configured year
    QTest::addColumn<QString>("typed"); // the file typed; empty: Cancel
    QTest::addColumn<QList<Answer>>("answers");
    QTest::addColumn<int>("imported"); // the file's sub-sections found after the import
    QTest::addColumn<QStringList>("shown");
    const QString question = "Ces exercices existent déjà : 750000001 2003\nRemplacer ces exercices ?";
    QTest::newRow("another year") << 2002 << legacy_file("edge.mdb") << QList<Answer>{} << 8
                                  << QStringList{"Import terminé."};
    // A bare name, to be found in the workspace folder, where the test puts a copy of edge.mdb
    // under it.
    QTest::newRow("name in the working folder")
        << 2002 << "copie.mdb" << QList<Answer>{} << 8 << QStringList{"Import terminé."};
    QTest::newRow("same year, replaced") << 2003 << legacy_file("edge.mdb") << QList<Answer>{Answer::Yes} << 8
                                         << QStringList{question, "Import terminé."};
    // After No, the question stays the only text shown: there is no closing message.
    QTest::newRow("same year, kept") << 2003 << legacy_file("edge.mdb") << QList<Answer>{Answer::No} << 0
                                     << QStringList{question};
    // One bad cell turns down the whole file: no sub-section of 2003 is found afterwards.
    QTest::newRow("refused") << 2002 << legacy_file("bad-number.mdb") << QList<Answer>{} << 0
                             << QStringList{"Le fichier ne peut pas être importé : table charge, ligne 2, colonne groupe2 : "
                                            "« douze » n'est pas un nombre."};
    QTest::newRow("cancelled") << 2002 << QString() << QList<Answer>{} << 0 << QStringList{};
}

void ImportWindowTest::import_from_the_menu()
{
    QFETCH(int, year);
    QFETCH(QString, typed);
    QFETCH(QList<Answer>, answers);
    QFETCH(int, imported);
    QFETCH(QStringList, shown);
    test::Workspace w;
    w.configure("750000001", year);
    QVERIFY(tolka::test::copy_file(legacy_file("edge.mdb"), w.path("copie.mdb")));
    // Answers are queued beforehand, as the replacement question comes up inside trigger().
    for (const Answer a : answers)
        w.ui.push_answer(a);
    MainWindow window(w.state, w.ui);
    // Starts as true so that a dialog that never shows fails the check below.
    bool ok_enabled_when_empty = true;
    test::when_modal_shown<ImportAccessDialog>([&](ImportAccessDialog* dialog) {
        auto* ok = test::child<QPushButton>(dialog, "btnOK");
        ok_enabled_when_empty = ok->isEnabled();
        if (typed.isEmpty()) {
            QTest::mouseClick(test::child<QPushButton>(dialog, "btnCancel"), Qt::LeftButton);
            return;
        }
        QTest::keyClicks(test::child<QLineEdit>(dialog, "txtFichier"), typed);
        QTest::mouseClick(ok, Qt::LeftButton);
    });
    window.item("mnuimport")->trigger();

    QVERIFY(!ok_enabled_when_empty);
    QStringList texts = w.ui.texts();
    // The closing message may go on after these words; only the prefix is compared.
    if (!texts.isEmpty() && texts.last().startsWith("Import terminé."))
        texts.last() = "Import terminé.";
    QCOMPARE(texts, shown);
    // This label holds a semicolon, an ampersand and angle brackets, and must come through the
    // import unchanged.
    QCOMPARE(w.count("SSI WHERE annee = 2003 AND libelle = 'SMUR; nuit & <jour>'"), imported ? 1 : 0);
    // Rows expected for 2003: 8 once imported, otherwise 17 if 2003 is the configured year and 0
    // if that is 2002.
    QCOMPARE(w.count("SSI WHERE annee = 2003"), imported ? imported : (year == 2003 ? 17 : 0));
    // The configured year keeps its 17 sub-sections unless it is 2003 and was replaced; it then
    // has the file's 8, not 17 + 8 = 25.
    QCOMPARE(w.count("SSI WHERE annee = ?", {year}), year == 2003 && imported ? imported : 17);
}

QTEST_MAIN(ImportWindowTest)
#include "tst_import_window.moc"
