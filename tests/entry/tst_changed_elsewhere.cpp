// Two programs on one database: a record another program changed since a window showed it is
// not overwritten silently. Each entry window's save checks the stored record; when it
// changed, the user chooses (Non, the default, shows the other program's values instead).

#include "core/numbers.h"
#include "core/scripted_ui.h"
#include "entry/charges_window.h"
#include "entry/complementary_window.h"
#include "entry/entry_widgets.h"
#include "entry/staff_counts.h"
#include "gui_fixture.h"
#include "support/other_program.h"

#include <QPushButton>
#include <QTabBar>
#include <QTest>

using namespace tolka;
using test::child;

namespace {

const QString k_question = QStringLiteral(
    "Cette sous-section a été modifiée par un autre programme depuis son affichage. Remplacer ses valeurs par les vôtres ?");

// How a window is reached and saved, and what the other program writes meanwhile.
struct Road {
    int section = 1;               // tab of the charges window
    const char* opener = nullptr;  // button of the charges window that opens it; none: itself
    const char* field = nullptr;   // the box whose value the other program changes
    const char* confirm = nullptr; // its OK button
    const char* column = nullptr;  // table.column the other program writes 500000 into
    double before = 0;             // what the box shows at opening
};

Road road(const QString& name)
{
    if (name == QLatin1String("charges"))
        return {1, nullptr, "TxtGroupe3", "Command1", "charge.groupe3", 456789.1};
    if (name == QLatin1String("group 1"))
        return {1, "Command2", "txt_ces", "Command1", "charge.ces", 0};
    if (name == QLatin1String("staff counts"))
        return {1, "btnEff", "Txtph", "Command1", "effmed.ph", 0};
    return {4, "BtnRepuo", "Text1_1", "btnOK", "ssi_repuo.nbuo", 0};
}

} // namespace

class TestChangedElsewhere : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void ok_without_a_change_data();
    void ok_without_a_change();
    void complementary_data_changed_elsewhere();
    void save_unchanged_asks_nothing();
};

void TestChangedElsewhere::ok_without_a_change_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<Answer>("answer");
    for (const char* window : {"charges", "group 1", "staff counts", "distribution"}) {
        QTest::newRow(QByteArray(QByteArray(window) + ", Non").constData()) << QString::fromLatin1(window) << Answer::No;
        QTest::newRow(QByteArray(QByteArray(window) + ", Oui").constData()) << QString::fromLatin1(window) << Answer::Yes;
    }
}

// The window shows the sub-section; another program stores 500000 there; OK without a change
// asks first. Non keeps the other program's value and shows it; Oui writes the window's.
void TestChangedElsewhere::ok_without_a_change()
{
    QFETCH(QString, window);
    QFETCH(Answer, answer);
    const test::LocaleGuard locale(test::french());
    test::Workspace ws;
    ws.configure();
    ws.state.separateur_decimal = QLatin1Char(',');
    const Road r = road(window);
    const int numSSI = ws.scalar(QStringLiteral("SELECT min(numSSI) FROM SSI WHERE numSI = ?"), {r.section}).toInt();
    const int receiver = ws.scalar(QStringLiteral("SELECT min(numSSI) FROM SSI WHERE numSI = 1")).toInt();
    ws.db().exec(QStringLiteral("UPDATE charge SET groupe3 = 456789.1 WHERE numSSI = ?"), {numSSI});
    ensure_staff_rows(ws.db(), SubsectionKey{ws.state.finess_courant, ws.state.annee_courante, numSSI});
    const QString table = QString::fromLatin1(r.column).section(QLatin1Char('.'), 0, 0);
    const QString column = QString::fromLatin1(r.column).section(QLatin1Char('.'), 1);
    const QString key = table == QLatin1String("ssi_repuo")
                            ? QStringLiteral("nssi1 = %1 AND nssi2 = %2").arg(numSSI).arg(receiver)
                            : QStringLiteral("numSSI = %1").arg(numSSI);
    const auto stored = [&] {
        return ws.scalar(QStringLiteral("SELECT %1 FROM %2 WHERE %3").arg(column, table, key)).toDouble();
    };

    ChargesWindow charges(ws.state, ws.ui);
    QVERIFY(test::show_active(&charges));
    child<QTabBar>(charges, "TabStrip1")->setCurrentIndex(r.section - 1);
    const auto step = [&](QWidget* w) {
        auto* box = child<QLineEdit>(w, r.field);
        QVERIFY2(same_value(field_text(box), plain_text(r.before)), qPrintable(field_text(box)));
        const QString error = test::sqlite3_exec(
            ws.state.chemin_base, QStringLiteral("UPDATE %1 SET %2 = 500000 WHERE %3;").arg(table, column, key));
        QVERIFY2(error.isEmpty(), qPrintable(error));
        ws.ui.clear();
        ws.ui.script({answer});
        child<QPushButton>(w, r.confirm)->click();
        QVERIFY(!ws.ui.texts().isEmpty());
        QCOMPARE(ws.ui.texts().first(), k_question);
        QCOMPARE(ws.ui.shown().first().default_button, Answer::No);
        if (answer == Answer::No) {
            QCOMPARE(stored(), 500000.0);
            QVERIFY2(same_value(field_text(box), QStringLiteral("500000")), qPrintable(field_text(box)));
        } else {
            QCOMPARE(stored(), r.before);
        }
    };
    if (!r.opener) {
        child<QComboBox>(charges, "cmbChoix")->setCurrentIndex(0);
        step(&charges);
    } else {
        if (table == QLatin1String("ssi_repuo"))
            child<AmountField>(&charges, "TxtNbUO")->set_value_text(QStringLiteral("0"));
        QVERIFY(test::click_into_modal(&charges, child<QPushButton>(&charges, r.opener), step));
    }
}

void TestChangedElsewhere::complementary_data_changed_elsewhere()
{
    const test::LocaleGuard locale(test::french());
    test::Workspace ws;
    ws.configure();
    ComplementaryWindow window(ws.state, ws.ui);
    QVERIFY(test::show_active(&window));
    QVERIFY(
        test::sqlite3_exec(ws.state.chemin_base, QStringLiteral("UPDATE recollement SET compte603 = 500000;")).isEmpty());
    ws.ui.script({Answer::No});
    child<QPushButton>(window, "Command1")->click();
    QCOMPARE(ws.ui.texts(), QStringList{QStringLiteral("Ces données ont été modifiées par un autre programme depuis leur "
                                                       "affichage. Remplacer leurs valeurs par les vôtres ?")});
    QCOMPARE(ws.scalar(QStringLiteral("SELECT compte603 FROM recollement")).toDouble(), 500000.0);
    QVERIFY(same_value(child<AmountField>(window, "Text1")->value_text(), QStringLiteral("500000")));
    // Saved again, the values now shown are written without a question.
    ws.ui.clear();
    child<QPushButton>(window, "Command1")->click();
    QCOMPARE(ws.ui.texts(), QStringList{QStringLiteral("Données enregistrées")});
}

// The window's own saves, one after the other, ask nothing: each save is what the next expects.
void TestChangedElsewhere::save_unchanged_asks_nothing()
{
    const test::LocaleGuard locale(test::french());
    test::Workspace ws;
    ws.configure();
    ChargesWindow charges(ws.state, ws.ui);
    QVERIFY(test::show_active(&charges));
    test::type_into(child<AmountField>(charges, "TxtGroupe3"), QStringLiteral("100"));
    child<QPushButton>(charges, "Command1")->click();
    test::type_into(child<AmountField>(charges, "TxtGroupe3"), QStringLiteral("200"));
    child<QPushButton>(charges, "Command1")->click();
    // The group-1 window writes the same row; its total comes back to the charges window.
    QVERIFY(test::click_into_modal(&charges, child<QPushButton>(charges, "Command2"), [&](QWidget* w) {
        test::type_into(child<AmountField>(w, "txt_persmed_b"), QStringLiteral("50"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        child<QPushButton>(w, "Command1")->click();
    }));
    QVERIFY(test::show_active(&charges));
    test::type_into(child<AmountField>(charges, "TxtGroupe3"), QStringLiteral("300"));
    child<QPushButton>(charges, "Command1")->click();
    QVERIFY2(ws.ui.shown().isEmpty(), qPrintable(ws.ui.texts().join(QStringLiteral(" | "))));
    QCOMPARE(ws.scalar(QStringLiteral("SELECT groupe3 FROM charge WHERE groupe3 <> 0")).toDouble(), 300.0);
    QCOMPARE(ws.scalar(QStringLiteral("SELECT groupe1 FROM charge WHERE groupe3 <> 0")).toDouble(), 50.0);
}

QTEST_MAIN(TestChangedElsewhere)
#include "tst_changed_elsewhere.moc"
