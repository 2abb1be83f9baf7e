/*
 * Drives two items of the main window with trigger() and checks what the scripted interface
 * recorded, along with the files and rows left behind. One item writes the comparison and opens
 * its page. The other asks for a file in a modal dialog, which a timer callback answers while
 * trigger() is still running.
 */
#include "app/main_window.h"
#include "review/referential.h"
#include "staff/staff_fixture.h"

#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QTest>
#include <QTimer>

using namespace tolka;
using namespace tolka::test;

// The two items of "Tableaux" that the comparison brings, as a user reaches them.
class TstComparisonMenu : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void comparison_item_writes_and_opens_the_page();
    void referential_item_loads_the_chosen_file_data();
    void referential_item_loads_the_chosen_file();
};

void TstComparisonMenu::comparison_item_writes_and_opens_the_page()
{
    StaffFixture f;
    MainWindow window(f.w.state, f.w.ui);
    // The configured year alone: nothing to compare with.
    window.item(QStringLiteral("mnucomparaison"))->trigger();
    QCOMPARE(f.w.ui.texts(), QStringList{QStringLiteral(
                                 "Aucune année antérieure à 2024 pour l'établissement 750000001 : rien à comparer.")});
    QVERIFY(f.w.ui.opened().isEmpty());
    f.w.ui.clear();
    // One 2023 sub-section without charges is enough to compare with. The same window must see it,
    // so the item has to look at the database at each trigger.
    f.add_subsection(1, 1, QStringLiteral("Médecine"), 2023);
    window.item(QStringLiteral("mnucomparaison"))->trigger();
    QVERIFY2(f.w.ui.texts().isEmpty(), qPrintable(f.w.ui.texts().join(QLatin1Char('|'))));
    // Of the two files written, only the page is opened.
    QCOMPARE(f.w.ui.opened(), QStringList{f.w.path(QStringLiteral("750000001.2024.comparaison.htm"))});
    QVERIFY(QFile::exists(f.w.path(QStringLiteral("750000001.2024.comparaison.csv"))));
}

void TstComparisonMenu::referential_item_loads_the_chosen_file_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("rows"); // loaded afterwards
    QTest::newRow("loaded") << QByteArray("Bloc;Minute Vol;1;2;3\n;B;0,1;0,2;0,3\n") << "Référentiel chargé : 2 lignes."
                            << 2;
    // With four fields instead of five the file is refused, and the single row stored beforehand
    // stays.
    QTest::newRow("refused, the loaded one kept")
        << QByteArray("Bloc;Minute Vol;1;2\n")
        << "Référentiel refusé. Ligne 1 du référentiel : 5 champs attendus (activité;nature de l'UO;bas;médian;haut), "
           "4 trouvés."
        << 1;
}

void TstComparisonMenu::referential_item_loads_the_chosen_file()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, message);
    QFETCH(int, rows);
    StaffFixture f;
    // With one row already stored, the count after loading tells replacing (2) from adding (3).
    store_referential(f.w.db(), {{QStringLiteral("Labo"), QString(), 1, 2, 3}});
    const QString path = f.w.path(QStringLiteral("référentiel.csv"));
    QFile out(path);
    QVERIFY(out.open(QIODevice::WriteOnly));
    out.write(file);
    // Closing flushes the contents before the item reads the file.
    out.close();
    MainWindow window(f.w.state, f.w.ui);
    bool chosen = false;
    // The dialog is modal: the file is chosen once it shows.
    QTimer::singleShot(0, [&] {
        // Without a file dialog the cast gives null and chosen stays false, so the check after
        // trigger() fails.
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        dialog->selectFile(path);
        static_cast<QDialog*>(dialog)->accept(); // QFileDialog keeps its override protected
        chosen = true;
    });
    window.item(QStringLiteral("mnureferentiel"))->trigger();
    QVERIFY(chosen);
    QCOMPARE(f.w.ui.texts(), QStringList{message});
    QCOMPARE(load_referential(f.w.db()).rows().size(), rows);
}

QTEST_MAIN(TstComparisonMenu)
#include "tst_comparison_menu.moc"
