// The real message boxes: what they show (French buttons, plain text, icon, title, the button
// Enter presses) and how the button pressed becomes the answer.

#include "app/qt_ui.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include <algorithm>

using namespace tolka;

// Registering the enums with the meta-type system lets them serve as test data columns and be
// fetched back.
Q_DECLARE_METATYPE(tolka::Buttons)
Q_DECLARE_METATYPE(tolka::Answer)
Q_DECLARE_METATYPE(tolka::Icon)

namespace {

// What a box showed when it was run.
struct Seen {
    QString text;
    QString title;
    // Starts at a value other than the plain text the tests expect, so a box that never ran cannot
    // pass for a correct one.
    Qt::TextFormat format = Qt::AutoText;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    // Sorted by text, not in the order shown on screen.
    QStringList buttons;
    QString default_button;
};

// Must be called before a button is pressed, so that it records the box as it was first presented.
Seen look_at(QMessageBox& box)
{
    Seen seen{box.text(), box.windowTitle(), box.textFormat(), box.icon(), {}, {}};
    for (const QAbstractButton* b : box.buttons())
        seen.buttons << b->text();
    // The order of the buttons in a message box depends on the platform, so sorting makes the
    // comparison stable. The ampersand sorts before letters, which puts "&Annuler" ahead of "OK".
    std::sort(seen.buttons.begin(), seen.buttons.end());
    // A box without a default button leaves this text empty.
    if (const QPushButton* d = box.defaultButton())
        seen.default_button = d->text();
    return seen;
}

// Presses what `press` names: a button by its text, a key of the shown box, or nothing ("leave").
void press_in(QMessageBox& box, const QString& press)
{
    if (press == QLatin1String("leave")) {
        // Closes the box with no button clicked, which is the case where the answer cannot come
        // from a button.
        box.reject();
        return;
    }
    const struct {
        const char* name;
        Qt::Key key;
    } keys[] = {{"Enter", Qt::Key_Return}, {"Escape", Qt::Key_Escape}, {"N", Qt::Key_N}, {"O", Qt::Key_O}};
    for (const auto& k : keys) {
        if (press != QLatin1String(k.name))
            continue;
        // Key presses need a window that is really on screen, whereas clicking a button from code
        // does not.
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        QTest::keyClick(&box, k.key);
        // A mnemonic's press is animated: it lands a moment later.
        QTRY_VERIFY(box.clickedButton());
        return;
    }
    // The text must match exactly, including the mnemonic ampersand: "&Non" finds the button,
    // while "N" was already taken as a key above.
    for (QAbstractButton* b : box.buttons())
        if (b->text() == press) {
            b->click();
            return;
        }
    QFAIL(qPrintable(QStringLiteral("no button ") + press));
}

} // namespace

class QtUiTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void questions_data();
    void questions();
    void messages_data();
    void messages();
};

// Each row gives its values in the order the columns are declared, and the fetches in questions()
// use the same names and types. The rows cross the set of buttons, the starting answer and the way
// the box is left.
void QtUiTest::questions_data()
{
    QTest::addColumn<Buttons>("buttons");
    QTest::addColumn<Answer>("start");
    QTest::addColumn<Icon>("icon");
    QTest::addColumn<QString>("press");
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<QString>("default_text");
    QTest::addColumn<int>("box_icon");
    QTest::addColumn<Answer>("answer");

    // The expected texts are written in sorted order, to match what look_at() records.
    const QStringList ok_cancel{"&Annuler", "OK"};
    const QStringList yes_no{"&Non", "&Oui"};
    const QStringList yes_no_cancel{"&Annuler", "&Non", "&Oui"};
    QTest::newRow("OK clicked") << Buttons::OkCancel << Answer::Ok << Icon::None << "OK" << ok_cancel << "OK"
                                << int(QMessageBox::NoIcon) << Answer::Ok;
    QTest::newRow("Annuler clicked") << Buttons::OkCancel << Answer::Ok << Icon::Exclamation << "&Annuler" << ok_cancel
                                     << "OK" << int(QMessageBox::Warning) << Answer::Cancel;
    QTest::newRow("Enter on OK") << Buttons::OkCancel << Answer::Ok << Icon::None << "Enter" << ok_cancel << "OK"
                                 << int(QMessageBox::NoIcon) << Answer::Ok;
    // Escape gives Cancel although the box starts on OK, so the starting answer is not what
    // decides here.
    QTest::newRow("Escape with Annuler") << Buttons::OkCancel << Answer::Ok << Icon::None << "Escape" << ok_cancel << "OK"
                                         << int(QMessageBox::NoIcon) << Answer::Cancel;
    QTest::newRow("Oui clicked") << Buttons::YesNoCancel << Answer::Yes << Icon::Question << "&Oui" << yes_no_cancel
                                 << "&Oui" << int(QMessageBox::Question) << Answer::Yes;
    QTest::newRow("Non clicked") << Buttons::YesNoCancel << Answer::Yes << Icon::None << "&Non" << yes_no_cancel << "&Oui"
                                 << int(QMessageBox::NoIcon) << Answer::No;
    QTest::newRow("N typed") << Buttons::YesNoCancel << Answer::Yes << Icon::None << "N" << yes_no_cancel << "&Oui"
                             << int(QMessageBox::NoIcon) << Answer::No;
    // Enter follows the starting answer: the default button is "&Annuler", so the result is Cancel
    // and not Yes.
    QTest::newRow("Enter on a box starting on Annuler")
        << Buttons::YesNoCancel << Answer::Cancel << Icon::Exclamation << "Enter" << yes_no_cancel << "&Annuler"
        << int(QMessageBox::Warning) << Answer::Cancel;
    QTest::newRow("Annuler clicked among three") << Buttons::YesNoCancel << Answer::Yes << Icon::None << "&Annuler"
                                                 << yes_no_cancel << "&Oui" << int(QMessageBox::NoIcon) << Answer::Cancel;
    // The box starts on "&Non", so a Yes answer can only come from the O key reaching the mnemonic
    // of "&Oui".
    QTest::newRow("O typed") << Buttons::YesNo << Answer::No << Icon::Question << "O" << yes_no << "&Non"
                             << int(QMessageBox::Question) << Answer::Yes;
    QTest::newRow("Enter on a box starting on Non") << Buttons::YesNo << Answer::No << Icon::Critical << "Enter" << yes_no
                                                    << "&Non" << int(QMessageBox::Critical) << Answer::No;
    // With no Cancel button, Escape must answer No even though the default button is "&Oui".
    QTest::newRow("Escape without Annuler") << Buttons::YesNo << Answer::Yes << Icon::Question << "Escape" << yes_no
                                            << "&Oui" << int(QMessageBox::Question) << Answer::No;
    QTest::newRow("OK alone") << Buttons::Ok << Answer::Ok << Icon::Information << "Enter" << QStringList{"OK"} << "OK"
                              << int(QMessageBox::Information) << Answer::Ok;
    // Rejecting the box without a click must read as Cancel, not as the Yes it starts on.
    QTest::newRow("left without a button") << Buttons::YesNoCancel << Answer::Yes << Icon::None << "leave" << yes_no_cancel
                                           << "&Oui" << int(QMessageBox::NoIcon) << Answer::Cancel;
}

// The runner stands in for the user: it records the box, then acts on it, and ask() must turn the
// outcome into the expected answer.
void QtUiTest::questions()
{
    QFETCH(Buttons, buttons);
    QFETCH(Answer, start);
    QFETCH(Icon, icon);
    QFETCH(QString, press);
    QFETCH(QStringList, texts);
    QFETCH(QString, default_text);
    QFETCH(int, box_icon);
    QFETCH(Answer, answer);
    QtUi ui;
    // Counts the runs, so that a question asked twice or never shown is caught.
    int runs = 0;
    Seen seen;
    ui.set_box_runner([&](QMessageBox& box) {
        ++runs;
        seen = look_at(box);
        press_in(box, press);
    });
    // The tags and the ampersand would change or vanish if the box took the text as rich text.
    const QString text = QStringLiteral("Supprimer « <b>Médecine</b> & co » ?");
    QCOMPARE(ui.ask(text, buttons, icon, QStringLiteral("Titre"), start), answer);
    QCOMPARE(runs, 1);
    QCOMPARE(seen.text, text);
    QCOMPARE(seen.format, Qt::PlainText);
    QCOMPARE(seen.title, QStringLiteral("Titre"));
    QCOMPARE(seen.buttons, texts);
    QCOMPARE(seen.default_button, default_text);
    QCOMPARE(int(seen.icon), box_icon);
}

// Covers the mapping from the application's icons to those of the message box; note that
// Exclamation becomes Warning.
void QtUiTest::messages_data()
{
    QTest::addColumn<Icon>("icon");
    QTest::addColumn<int>("box_icon");
    QTest::newRow("information") << Icon::Information << int(QMessageBox::Information);
    QTest::newRow("exclamation") << Icon::Exclamation << int(QMessageBox::Warning);
    QTest::newRow("critical") << Icon::Critical << int(QMessageBox::Critical);
    QTest::newRow("none") << Icon::None << int(QMessageBox::NoIcon);
}

// A message shows the label it quotes as typed, under the application's title, with OK alone.
void QtUiTest::messages()
{
    QFETCH(Icon, icon);
    QFETCH(int, box_icon);
    QtUi ui;
    Seen seen;
    // Enter is enough to dismiss the box, which also shows that it can be closed from the
    // keyboard.
    ui.set_box_runner([&](QMessageBox& box) {
        seen = look_at(box);
        press_in(box, QStringLiteral("Enter"));
    });
    // Read as rich text, "&amp;" would appear as a bare ampersand and the tags as italics; both
    // must stay as typed.
    const QString text = QStringLiteral("Le libellé <i>Urgences</i> &amp; SMUR existe déjà");
    ui.message(text, icon);
    QCOMPARE(seen.text, text);
    QCOMPARE(seen.format, Qt::PlainText);
    QCOMPARE(seen.title, QStringLiteral("Tolka"));
    QCOMPARE(seen.buttons, QStringList{"OK"});
    QCOMPARE(int(seen.icon), box_icon);
}

// Message boxes are widgets, so the tests need the QApplication this main creates. The moc output
// is included below because the Q_OBJECT class is declared in a source file, not a header.
QTEST_MAIN(QtUiTest)
#include "tst_qt_ui.moc"
