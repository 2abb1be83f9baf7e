// Whole roads through the application, as a user lives them: the main window's menu, the
// windows it opens (modal ones found as the active modal widget), what they store and the
// files the tables and staff commands write.

#include "app/main_window.h"
#include "core/backups.h"
#include "core/generated_files.h"
#include "core/numbers.h"
#include "entry/gui_fixture.h"
#include "setup/config_window.h"
#include "tables/rendering.h"
#include "tables/tables_window.h"

#include <QAction>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTableView>
#include <QTreeWidget>

#include <algorithm>

using namespace tolka;
using namespace tolka::test;

namespace {

// The application as the user sees it: a working folder, the main window and what it showed.
struct App {
    Workspace ws;
    MainWindow window{ws.state, ws.ui};

    App() { show_active(&window); }

    // Chooses the menu item; `step` runs in the modal window it opens, which is closed
    // afterwards if `step` left it open. False when no modal window opened.
    bool choose(const char* item, std::function<void(QWidget*)> step)
    {
        return into_modal(
            &window, [this, item] { window.item(QString::fromLatin1(item))->trigger(); }, std::move(step));
    }

    // Runs `act` (which opens a modal window over `opener`) and `step` in that window.
    static bool into_modal(QWidget* opener, const std::function<void()>& act, std::function<void(QWidget*)> step)
    {
        bool ran = false;
        auto* timer = new QTimer;
        timer->setInterval(5);
        QObject::connect(timer, &QTimer::timeout, [&, timer] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal || modal == opener)
                return;
            timer->stop();
            if (show_active(modal))
                step(modal);
            ran = true;
            if (modal->isVisible())
                if (auto* dialog = qobject_cast<QDialog*>(modal))
                    dialog->done(QDialog::Rejected);
        });
        timer->start();
        act();
        delete timer;
        // The window underneath is the active one again, as the desktop makes it.
        if (opener && opener->isVisible())
            show_active(opener);
        return ran;
    }

    QList<TablesWindow*> tables_windows() const
    {
        QList<TablesWindow*> open;
        for (TablesWindow* w : window.findChildren<TablesWindow*>())
            if (w->isVisible())
                open << w;
        return open;
    }

    // The texts shown, each with how many times it was shown in a row (a message shown twice
    // by one action reads as a repeat).
    QStringList repeated_messages() const
    {
        QStringList repeats;
        const auto& shown = ws.ui.shown();
        for (int i = 1; i < shown.size(); ++i)
            if (shown[i].text == shown[i - 1].text)
                repeats << shown[i].text;
        return repeats;
    }
};

// Replaces the box's text by typing `text`, accented letters included.
void type_text(QLineEdit* box, const QString& text)
{
    box->setFocus();
    QTRY_VERIFY(box->hasFocus());
    box->selectAll();
    for (const QChar ch : text) {
        if (ch.unicode() < 0x80)
            QTest::keyClick(box, ch.toLatin1());
        else
            QTest::sendKeyEvent(QTest::Click, box, Qt::Key_unknown, QString(ch), Qt::NoModifier);
    }
}

// The configuration window's fields filled and "Ok" pressed, answering its questions.
void save_configuration_in(QWidget* w, App& app, const QString& finess, int year, const QString& name,
                           std::initializer_list<Answer> answers)
{
    QVERIFY(w->objectName() == QLatin1String("frmconfig"));
    type_into(child<QLineEdit>(w, "txtFiness"), finess);
    type_text(child<QLineEdit>(w, "Txtlibelle"), name);
    auto* years = child<QComboBox>(w, "Cmbannee");
    years->setCurrentIndex(years->findText(QString::number(year)));
    app.ws.ui.script(answers);
    child<QPushButton>(w, "btnOK")->click();
}

// Selects the charges window's tab of section `numSI` and its entry starting with `label`.
void select_subsection(QWidget* charges, int numSI, const QString& label)
{
    auto* tabs = child<QTabBar>(charges, "TabStrip1");
    for (int i = 0; i < tabs->count(); ++i)
        if (tabs->tabText(i).endsWith(QString::number(numSI)))
            tabs->setCurrentIndex(i);
    auto* entries = child<QComboBox>(charges, "cmbChoix");
    const int index = entries->findText(label, Qt::MatchStartsWith);
    QVERIFY2(index >= 0, qPrintable(label));
    entries->setCurrentIndex(index);
}

// Types each amount into its box and leaves it with Enter, as the entry windows expect.
void type_amounts(QWidget* window, const QList<QPair<const char*, QString>>& amounts)
{
    for (const auto& [name, text] : amounts) {
        auto* box = child<QLineEdit>(window, name);
        type_into(box, text);
        QTest::keyClick(box, Qt::Key_Return);
        QTRY_VERIFY(!box->hasFocus());
    }
}

// The charges row of one sub-section of one establishment and year, column by column.
QVariant charge_of(App& app, const char* column, const QString& finess, int year, int numSSI)
{
    return app.ws.scalar(
        QStringLiteral("SELECT %1 FROM charge WHERE finess = ? AND annee = ? AND numSSI = ?").arg(QLatin1String(column)),
        {finess, year, numSSI});
}

int subsection(App& app, const QString& finess, int year, int numSI, const QString& label)
{
    return app.ws
        .scalar(QStringLiteral("SELECT numSSI FROM SSI WHERE finess = ? AND annee = ? AND numSI = ? AND libelle = ?"),
                {finess, year, numSI, label})
        .toInt();
}

// The fields of a CSV file written by the application, line by line.
QList<QStringList> read_csv(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QList<QStringList> rows;
    const QStringList lines = decode_windows1252(file.readAll()).split(QStringLiteral("\r\n"));
    for (const QString& line : lines) {
        if (line.isEmpty())
            continue;
        QStringList fields = line.split(QLatin1Char(';'));
        fields.removeLast(); // every field is followed by ";"
        rows << fields;
    }
    return rows;
}

// The column of a table whose cells of the first rows hold `label`, or -1.
int column_of(const QList<QStringList>& table, const QString& label)
{
    for (int r = 0; r < std::min<qsizetype>(3, table.size()); ++r) {
        const int c = table[r].indexOf(label);
        if (c >= 0)
            return c;
    }
    return -1;
}

// The row of a table whose first cell is `label`, or -1.
int row_of(const QList<QStringList>& table, const QString& label)
{
    for (int r = 0; r < table.size(); ++r)
        if (!table[r].isEmpty() && table[r].first() == label)
            return r;
    return -1;
}

// The first sub-section of a section, as the charges window lists it first.
QString first_label(App& app, int numSI)
{
    return app.ws
        .scalar(QStringLiteral("SELECT libelle FROM SSI WHERE finess = ? AND annee = ? AND numSI = ? ORDER BY numSSI"),
                {app.ws.state.finess_courant, app.ws.state.annee_courante, numSI})
        .toString();
}

// "Saisie compta. retraitée": one sub-section's "Groupe 2" typed and confirmed with OK. The
// window's title line and the amount it showed before typing are handed back.
struct ChargesVisit {
    QString title;
    QString shown_before;
};
ChargesVisit enter_groupe2(App& app, int numSI, const QString& label, const QString& amount)
{
    ChargesVisit visit;
    const bool opened = app.choose("mnusais", [&](QWidget* w) {
        visit.title = child<QLabel>(w, "lblTitre")->text();
        select_subsection(w, numSI, label);
        visit.shown_before = child<QLineEdit>(w, "TxtGroupe2")->text();
        type_amounts(w, {{"TxtGroupe2", amount}});
        child<QPushButton>(w, "Command1")->click();
        child<QPushButton>(w, "btnquit")->click();
        QVERIFY(!w->isVisible());
    });
    if (!opened)
        qWarning("the charges window did not open");
    return visit;
}

// "Configuration générale" saved with these settings and answers.
void reconfigure(App& app, const QString& finess, int year, const QString& name, std::initializer_list<Answer> answers)
{
    const bool opened = app.choose("mnucfgg", [&](QWidget* w) {
        save_configuration_in(w, app, finess, year, name, answers);
        QVERIFY(!w->isVisible());
    });
    if (!opened)
        qWarning("the configuration window did not open");
    QCOMPARE(app.ws.ui.last_text(), QStringLiteral("Configuration réalisée."));
}

int cells(App& app, const QString& finess, int year)
{
    return app.ws.count(QStringLiteral("tableaux WHERE finess = ? AND annee = ?"), {finess, year});
}

} // namespace

class RoadsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void first_use_to_the_tables_data();
    void first_use_to_the_tables();
    void a_new_year_moves_every_window();
    void two_establishments_stay_apart();
    void entering_goes_on_after_an_export();
    void distributed_work_units_reach_their_table();
    void a_deleted_subsection_leaves_every_table();
    void a_year_only_picked_is_not_worked_on();
    void names_show_as_typed_in_every_window();
    void a_backup_restored_while_windows_are_open();
    void a_second_window_on_one_database_is_told();
};

void RoadsTest::first_use_to_the_tables_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::newRow("French") << french();
    QTest::newRow("English") << english();
}

// First start: configuration, a sub-section added, its charges, group-1 detail and staff
// typed (the "." key giving the locale's separator), the tables built and every one of them
// rendered.
void RoadsTest::first_use_to_the_tables()
{
    QFETCH(QLocale, locale);
    const LocaleGuard guard(locale);
    App app;
    QCOMPARE(app.ws.started, StartupResult::NotConfigured);
    // The application's start: without a configuration, its window comes before the main window.
    Launch launched = Launch::Failed;
    const auto start = [&] { launched = app.ws.relaunch([&] { return configure_at_start_up(app.ws.state, app.ws.ui); }); };
    QVERIFY(App::into_modal(nullptr, start, [&](QWidget* w) {
        save_configuration_in(w, app, QStringLiteral("750000001"), 2024, QStringLiteral("CH d'Aix"), {Answer::Ok});
    }));
    QCOMPARE(launched, Launch::Run);
    QCOMPARE(app.ws.state.title_line(), QStringLiteral("750000001 : CH d'Aix - Année : 2024"));
    for (const char* name :
         {"mnusais", "mnudr", "mnumktab", "mnueffmed", "mnueffnmed", "mnucfgg", "mnudecoup", "mnuexp", "mnuq"})
        QVERIFY2(app.window.item(QString::fromLatin1(name))->isEnabled(), name);
    app.ws.ui.clear();

    // Nothing entered yet: the run stops with one message, the pointer back, no window.
    app.window.item(QStringLiteral("mnumktab"))->trigger();
    QCOMPARE(app.ws.ui.texts(),
             QStringList{QStringLiteral(
                 "Retraitements non encore saisis. Veuillez terminer avant de lancer la réalisation des tableaux.")});
    QVERIFY(!app.ws.ui.busy());
    QVERIFY(app.tables_windows().isEmpty());
    app.ws.ui.clear();

    QVERIFY(app.choose("mnudecoup", [&](QWidget* w) {
        QCOMPARE(child<QLabel>(w, "lblTitre")->text(), app.ws.state.title_line());
        child<QComboBox>(w, "CmbSI")->setCurrentIndex(0);
        type_text(child<QLineEdit>(w, "txtlibel"), QStringLiteral("Médecine B"));
        child<QPushButton>(w, "BtnAjout")->click();
        const auto* grid = child<QTableView>(w, "DBGridSSI");
        QVERIFY(grid->model()->match(grid->model()->index(0, 1), Qt::DisplayRole, QStringLiteral("Médecine B")).size() == 1);
        child<QPushButton>(w, "Command1")->click();
        QCOMPARE(app.ws.ui.opened(), QStringList{app.ws.state.output_path(QStringLiteral(".decoupage.htm"))});
        child<QPushButton>(w, "quitter")->click();
    }));
    const int added = subsection(app, QStringLiteral("750000001"), 2024, 1, QStringLiteral("Médecine B"));
    QVERIFY(added > 0);

    QVERIFY(app.choose("mnusais", [&](QWidget* w) {
        QCOMPARE(child<QLabel>(w, "lblTitre")->text(), app.ws.state.title_line());
        select_subsection(w, 1, QStringLiteral("Médecine B"));
        type_amounts(w, {{"TxtGroupe2", QStringLiteral("1000")},
                         {"TxtGroupe3", QStringLiteral("250.4")},
                         {"TxtNbUO", QStringLiteral("20")}});
        child<QPushButton>(w, "Command1")->click();

        QVERIFY(App::into_modal(
            w, [&] { child<QPushButton>(w, "Command2")->click(); },
            [&](QWidget* g) {
            QCOMPARE(g->objectName(), QStringLiteral("frmchgpe1"));
            QVERIFY(child<QLabel>(g, "Lbltitre2")->text().contains(QStringLiteral(" - Médecine B")));
            type_amounts(g, {{"txt_persmed_b", QStringLiteral("300")}, {"txt_persnonmed_b", QStringLiteral("200")}});
            child<QPushButton>(g, "Command1")->click();
            QVERIFY(!g->isVisible());
            }));
        QCOMPARE(child<QLineEdit>(w, "TxtGroupe1")->text(), locale.toString(500.0, 'f', 2));

        QVERIFY(App::into_modal(
            w, [&] { child<QPushButton>(w, "btnEff")->click(); },
            [&](QWidget* s) {
            QCOMPARE(s->objectName(), QStringLiteral("frmetp2"));
            type_amounts(s, {{"Txtph", QStringLiteral("2")}, {"Txtsgn", QStringLiteral("3.5")}});
            child<QPushButton>(s, "Command1")->click();
            }));
        child<QPushButton>(w, "Command1")->click();
        child<QPushButton>(w, "btnquit")->click();
        QVERIFY(!w->isVisible());
    }));
    const QString finess = QStringLiteral("750000001");
    QCOMPARE(charge_of(app, "groupe1", finess, 2024, added).toInt(), 500);
    QCOMPARE(charge_of(app, "groupe2", finess, 2024, added).toInt(), 1000);
    QCOMPARE(charge_of(app, "groupe3", finess, 2024, added).toDouble(), 250.4);
    QCOMPARE(charge_of(app, "nbuo", finess, 2024, added).toInt(), 20);
    QCOMPARE(charge_of(app, "persmed_b", finess, 2024, added).toInt(), 300);
    QCOMPARE(app.ws.count("effmed WHERE finess = ? AND annee = 2024 AND numSSI = ?", {finess, added}), 1);
    QVERIFY2(app.ws.ui.shown().isEmpty(), qPrintable(app.ws.ui.texts().join(" | ")));

    app.window.item(QStringLiteral("mnumktab"))->trigger();
    QVERIFY2(app.repeated_messages().isEmpty(), qPrintable(app.repeated_messages().join(" | ")));
    QVERIFY(!app.ws.ui.busy());
    QCOMPARE(app.tables_windows().size(), 1);
    TablesWindow* tables = app.tables_windows().first();
    QCOMPARE(child<QLabel>(tables, "lblTitre")->text(), app.ws.state.title_line());
    // The main window stays usable beside it; a second run brings the same window back.
    QVERIFY(!tables->isModal());
    app.window.item(QStringLiteral("mnumktab"))->trigger();
    QCOMPARE(app.tables_windows().size(), 1);
    QCOMPARE(app.tables_windows().first(), tables);

    app.ws.ui.clear();
    int index = 0;
    for (const StoredTable& table : stored_tables()) {
        child<QPushButton>(tables, QStringLiteral("Command%1").arg(++index).toLatin1().constData())->click();
        const QList<QStringList> csv = read_csv(app.ws.state.output_path(table.csv_ending()));
        QVERIFY2(csv.size() > 1, qPrintable(table.title));
        for (const QStringList& row : csv)
            QCOMPARE(row.size(), csv.first().size());
        QVERIFY(QFile(app.ws.state.output_path(table.html_ending())).size() > 0);
    }
    QVERIFY2(app.ws.ui.shown().isEmpty(), qPrintable(app.ws.ui.texts().join(" | ")));
    QCOMPARE(app.ws.ui.opened().size(), stored_tables().size());

    // What was typed is what the tables show.
    const QList<QStringList> t1 = read_csv(app.ws.state.output_path(QStringLiteral(".tableau1.csv")));
    const int c = column_of(t1, QStringLiteral("Médecine B"));
    QVERIFY(c > 0);
    QCOMPARE(t1[row_of(t1, QStringLiteral("Groupe 1"))][c], QStringLiteral("500"));
    QCOMPARE(t1[row_of(t1, QStringLiteral("Groupe 2"))][c], QStringLiteral("1000"));
    QCOMPARE(t1[row_of(t1, QStringLiteral("Groupe 3"))][c], locale.toString(250.4));
    const QList<QStringList> t1b = read_csv(app.ws.state.output_path(QStringLiteral(".tableau1b.csv")));
    QVERIFY(column_of(t1b, QStringLiteral("Médecine B")) > 0);

    tables->close();
    QTRY_COMPARE(app.tables_windows().size(), 0);

    // The staff tables show the counts typed, under the sub-section's name.
    app.ws.ui.clear();
    app.window.item(QStringLiteral("mnueffmed"))->trigger();
    app.window.item(QStringLiteral("mnueffnmed"))->trigger();
    QVERIFY2(app.ws.ui.shown().isEmpty(), qPrintable(app.ws.ui.texts().join(" | ")));
    QVERIFY(!app.ws.ui.busy());
    QCOMPARE(app.ws.ui.opened().size(), 2);
    const QList<QStringList> med = read_csv(app.ws.state.output_path(QStringLiteral(".tabeffmed.csv")));
    const int mc = column_of(med, QStringLiteral("Médecine B"));
    QVERIFY(mc > 0);
    QVERIFY(
        std::any_of(med.begin(), med.end(), [&](const QStringList& row) { return row.value(mc) == QStringLiteral("2"); }));
    const QList<QStringList> nonmed = read_csv(app.ws.state.output_path(QStringLiteral(".tabeffnmed.csv")));
    const QString half = locale.toString(3.5, 'f', 2);
    QVERIFY(std::any_of(nonmed.begin(), nonmed.end(), [&](const QStringList& row) { return row.contains(half); }));
}

// The year changed in the configuration window: every window opened afterwards, and the
// tables window already open, work on the new year; the old year keeps its data.
void RoadsTest::a_new_year_moves_every_window()
{
    const LocaleGuard locale(french());
    App app;
    const QString finess = QStringLiteral("750000001");
    app.ws.configure(finess, 2024, QStringLiteral("CH d'Aix"));
    const QString label = first_label(app, 1);
    const int old_ssi = subsection(app, finess, 2024, 1, label);
    enter_groupe2(app, 1, label, QStringLiteral("1000"));
    app.window.item(QStringLiteral("mnumktab"))->trigger();
    QCOMPARE(app.tables_windows().size(), 1);
    const int old_cells = cells(app, finess, 2024);
    QVERIFY(old_cells > 0);

    // A new year, its breakdown copied from 2024.
    reconfigure(app, finess, 2025, QStringLiteral("CH d'Aix"), {Answer::Ok, Answer::Yes});
    QCOMPARE(app.ws.state.annee_courante, qint16(2025));
    const QString title = QStringLiteral("750000001 : CH d'Aix - Année : 2025");
    const int new_ssi = subsection(app, finess, 2025, 1, label);
    QVERIFY(new_ssi > 0 && new_ssi != old_ssi);
    // Back in the open tables window, before any new run: its title names the year whose
    // tables its buttons render, none yet for 2025.
    app.ws.ui.clear();
    child<QPushButton>(app.tables_windows().first(), "Command1")->click();
    QCOMPARE(child<QLabel>(app.tables_windows().first(), "lblTitre")->text(), title);
    // Said once, and no page (of 2024 or missing) opened.
    QCOMPARE(app.ws.ui.texts(), QStringList{QStringLiteral("Le tableau n'a pas encore été élaboré pour cet exercice : "
                                                           "lancez « Elaboration des tableaux ».")});
    QVERIFY(app.ws.ui.opened().isEmpty());

    const ChargesVisit visit = enter_groupe2(app, 1, label, QStringLiteral("777"));
    QCOMPARE(visit.title, title);
    QCOMPARE(visit.shown_before, QStringLiteral("0,00"));
    QCOMPARE(charge_of(app, "groupe2", finess, 2025, new_ssi).toInt(), 777);
    QCOMPARE(charge_of(app, "groupe2", finess, 2024, old_ssi).toInt(), 1000);

    QVERIFY(app.choose("mnudecoup", [&](QWidget* w) { QCOMPARE(child<QLabel>(w, "lblTitre")->text(), title); }));
    app.ws.ui.clear();
    QVERIFY(app.choose("mnudr", [&](QWidget* w) {
        QCOMPARE(child<QLabel>(w, "lblTitre")->text(), title);
        type_amounts(w, {{"Text1", QStringLiteral("603")}});
        child<QPushButton>(w, "Command1")->click();
    }));
    QCOMPARE(app.ws.ui.texts(), QStringList{QStringLiteral("Données enregistrées")});
    QCOMPARE(app.ws.scalar("SELECT compte603 FROM recollement WHERE finess = ? AND annee = 2025", {finess}).toInt(), 603);
    QCOMPARE(app.ws.scalar("SELECT compte603 FROM recollement WHERE finess = ? AND annee = 2024", {finess}).toInt(), 0);

    // The run brings back the open tables window, which now renders 2025.
    app.ws.ui.clear();
    app.window.item(QStringLiteral("mnumktab"))->trigger();
    QVERIFY2(app.ws.ui.shown().isEmpty(), qPrintable(app.ws.ui.texts().join(" | ")));
    QCOMPARE(app.tables_windows().size(), 1);
    TablesWindow* tables = app.tables_windows().first();
    QCOMPARE(child<QLabel>(tables, "lblTitre")->text(), title);
    child<QPushButton>(tables, "Command1")->click();
    const QList<QStringList> t1 = read_csv(app.ws.dir() + QStringLiteral("/750000001.2025.tableau1.csv"));
    const int c = column_of(t1, label);
    QVERIFY(c > 0);
    QCOMPARE(t1[row_of(t1, QStringLiteral("Groupe 2"))][c], QStringLiteral("777"));
    QCOMPARE(cells(app, finess, 2024), old_cells);

    app.window.item(QStringLiteral("mnueffmed"))->trigger();
    QVERIFY(QFile::exists(app.ws.dir() + QStringLiteral("/750000001.2025.tableffmed.htm")));
    QVERIFY(!QFile::exists(app.ws.dir() + QStringLiteral("/750000001.2024.tableffmed.htm")));

    // Back to 2024: no question, its data as they were.
    app.ws.ui.clear();
    reconfigure(app, finess, 2024, QStringLiteral("CH d'Aix"), {});
    QCOMPARE(app.ws.ui.shown().size(), 1);
    QCOMPARE(enter_groupe2(app, 1, label, QStringLiteral("1000")).shown_before, QLocale().toString(1000.0, 'f', 2));
    QCOMPARE(charge_of(app, "groupe2", finess, 2025, new_ssi).toInt(), 777);
    tables->close();
}

// A second establishment in the same database: its own breakdown, entries and cells, and the
// first one's untouched, then found again as it was.
void RoadsTest::two_establishments_stay_apart()
{
    const LocaleGuard locale(french());
    App app;
    const QString first = QStringLiteral("750000001");
    const QString second = QStringLiteral("130000002");
    app.ws.configure(first, 2024, QStringLiteral("CH d'Aix"));
    const QString label = first_label(app, 1);
    enter_groupe2(app, 1, label, QStringLiteral("1000"));
    app.window.item(QStringLiteral("mnumktab"))->trigger();
    const int first_cells = cells(app, first, 2024);
    const int first_rows = app.ws.count(QStringLiteral("charge WHERE finess = ?"), {first});

    // A new establishment: one question only, a default breakdown of its own.
    app.ws.ui.clear();
    reconfigure(app, second, 2024, QStringLiteral("CH de Marseille"), {Answer::Ok});
    QCOMPARE(app.ws.ui.shown().size(), 2);
    QCOMPARE(app.ws.count(QStringLiteral("SSI WHERE finess = ? AND annee = 2024"), {second}), app.ws.count("typeSSI"));
    const ChargesVisit visit = enter_groupe2(app, 1, label, QStringLiteral("42"));
    QCOMPARE(visit.title, QStringLiteral("130000002 : CH de Marseille - Année : 2024"));
    QCOMPARE(visit.shown_before, QStringLiteral("0,00"));
    app.window.item(QStringLiteral("mnumktab"))->trigger();
    QVERIFY(cells(app, second, 2024) > 0);
    QCOMPARE(cells(app, first, 2024), first_cells);
    QCOMPARE(app.ws.count(QStringLiteral("charge WHERE finess = ?"), {first}), first_rows);
    QCOMPARE(charge_of(app, "groupe2", first, 2024, subsection(app, first, 2024, 1, label)).toInt(), 1000);
    QCOMPARE(charge_of(app, "groupe2", second, 2024, subsection(app, second, 2024, 1, label)).toInt(), 42);
    TablesWindow* tables = app.tables_windows().value(0);
    QVERIFY(tables);
    QCOMPARE(child<QLabel>(tables, "lblTitre")->text(), QStringLiteral("130000002 : CH de Marseille - Année : 2024"));
    child<QPushButton>(tables, "Command1")->click();
    QVERIFY(QFile::exists(app.ws.dir() + QStringLiteral("/130000002.2024.tableau1.csv")));

    // The first establishment again: found as it was, no question.
    app.ws.ui.clear();
    reconfigure(app, first, 2024, QStringLiteral("CH d'Aix"), {});
    QCOMPARE(app.ws.ui.shown().size(), 1);
    QCOMPARE(enter_groupe2(app, 1, label, QStringLiteral("1000")).shown_before, QLocale().toString(1000.0, 'f', 2));
    tables->close();
}

// "Exporter la base" closes and reopens the database; what is typed afterwards is stored in
// the file and the archive holds what was typed before.
void RoadsTest::entering_goes_on_after_an_export()
{
    const LocaleGuard locale(french());
    App app;
    const QString finess = QStringLiteral("750000001");
    app.ws.configure(finess, 2024, QStringLiteral("CH d'Aix"));
    const QString label = first_label(app, 1);
    const int ssi = subsection(app, finess, 2024, 1, label);
    enter_groupe2(app, 1, label, QStringLiteral("1000"));

    app.window.item(QStringLiteral("mnumktab"))->trigger();
    QCOMPARE(app.tables_windows().size(), 1);
    const QString archive = app.ws.path(QStringLiteral("sauvegarde.zip"));
    QVERIFY(app.choose("mnuexp", [&](QWidget* w) {
        child<QLineEdit>(w, "txtDestination")->setText(archive);
        child<QPushButton>(w, "btnOK")->click();
    }));
    QVERIFY2(QFile(archive).size() > 0, qPrintable(app.ws.ui.texts().join(" | ")));
    QCOMPARE(app.ws.ui.failures(), 0);
    QVERIFY(!app.ws.ui.busy());
    QVERIFY(app.ws.state.base.is_open());
    // The tables window left open renders from the database opened again.
    app.ws.ui.clear();
    child<QPushButton>(app.tables_windows().first(), "Command1")->click();
    QVERIFY2(app.ws.ui.shown().isEmpty(), qPrintable(app.ws.ui.texts().join(" | ")));
    QCOMPARE(app.ws.ui.opened().size(), 1);

    app.ws.ui.clear();
    QCOMPARE(enter_groupe2(app, 1, label, QStringLiteral("2000")).shown_before, QLocale().toString(1000.0, 'f', 2));
    QVERIFY2(app.ws.ui.shown().isEmpty(), qPrintable(app.ws.ui.texts().join(" | ")));
    app.window.item(QStringLiteral("mnumktab"))->trigger();
    QCOMPARE(app.tables_windows().size(), 1);
    // Stored in the file itself: a new start of the application reads it back.
    app.tables_windows().first()->close();
    QCOMPARE(app.ws.restart(), StartupResult::Ready);
    QCOMPARE(charge_of(app, "groupe2", finess, 2024, ssi).toInt(), 2000);
}

// A medico-technical sub-section's work units, declared in the charges window and
// distributed from it, as the work-unit table shows them.
void RoadsTest::distributed_work_units_reach_their_table()
{
    const LocaleGuard locale(french());
    App app;
    const QString finess = QStringLiteral("750000001");
    app.ws.configure(finess, 2024, QStringLiteral("CH d'Aix"));
    enter_groupe2(app, 1, first_label(app, 1), QStringLiteral("1000"));
    const QString giver = first_label(app, 4);
    const QString receiver = first_label(app, 1);
    QVERIFY(app.choose("mnusais", [&](QWidget* w) {
        select_subsection(w, 4, giver);
        auto* repuo = child<QPushButton>(w, "BtnRepuo");
        QVERIFY(repuo->isVisible());
        type_amounts(w, {{"TxtGroupe2", QStringLiteral("300")}, {"TxtNbUO", QStringLiteral("10")}});
        child<QPushButton>(w, "Command1")->click();
        QVERIFY(App::into_modal(
            w, [&] { repuo->click(); },
            [&](QWidget* d) {
            QCOMPARE(d->objectName(), QStringLiteral("frmrepuoact"));
            QCOMPARE(child<QLabel>(d, "lblTitre")->text(), app.ws.state.title_line());
            QCOMPARE(child<QLabel>(d, "Label1_1")->text(), receiver);
            type_amounts(d, {{"Text1_1", QStringLiteral("10")}});
            child<QPushButton>(d, "btnOK")->click();
            child<QPushButton>(d, "btnQuit")->click();
            }));
        child<QPushButton>(w, "btnquit")->click();
    }));
    QCOMPARE(app.ws.ui.texts(), QStringList{QStringLiteral("Données enregistrées")});
    const int nssi1 = subsection(app, finess, 2024, 4, giver);
    QCOMPARE(
        app.ws.scalar("SELECT sum(nbuo) FROM ssi_repuo WHERE finess = ? AND annee = 2024 AND nssi1 = ?", {finess, nssi1})
            .toInt(),
        10);

    app.window.item(QStringLiteral("mnumktab"))->trigger();
    QCOMPARE(app.tables_windows().size(), 1);
    child<QPushButton>(app.tables_windows().first(), "Command6")->click();
    const QList<QStringList> t1c = read_csv(app.ws.state.output_path(QStringLiteral(".tableau1c.csv")));
    const int r = row_of(t1c, giver);
    QVERIFY(r > 0);
    QCOMPARE(t1c[r][1], QStringLiteral("Journées"));
    QCOMPARE(t1c[r][column_of(t1c, receiver)], QStringLiteral("10"));
    QCOMPARE(t1c[r].last(), QStringLiteral("10"));
    app.tables_windows().first()->close();
}

// A clinical sub-section with charges, staff and received work units, deleted in the
// breakdown editor: it leaves the charges window and every table, which stay whole.
void RoadsTest::a_deleted_subsection_leaves_every_table()
{
    const LocaleGuard locale(french());
    App app;
    const QString finess = QStringLiteral("750000001");
    app.ws.configure(finess, 2024, QStringLiteral("CH d'Aix"));
    const QString extra = QStringLiteral("Médecine B");
    QVERIFY(app.choose("mnudecoup", [&](QWidget* w) {
        child<QComboBox>(w, "CmbSI")->setCurrentIndex(0);
        type_text(child<QLineEdit>(w, "txtlibel"), extra);
        child<QPushButton>(w, "BtnAjout")->click();
    }));
    enter_groupe2(app, 1, first_label(app, 1), QStringLiteral("1000"));
    enter_groupe2(app, 1, extra, QStringLiteral("500"));
    const QString giver = first_label(app, 4);
    QVERIFY(app.choose("mnusais", [&](QWidget* w) {
        select_subsection(w, 1, extra);
        QVERIFY(App::into_modal(
            w, [&] { child<QPushButton>(w, "btnEff")->click(); },
            [&](QWidget* s) {
            type_amounts(s, {{"Txtph", QStringLiteral("2")}});
            child<QPushButton>(s, "Command1")->click();
            }));
        select_subsection(w, 4, giver);
        type_amounts(w, {{"TxtGroupe2", QStringLiteral("300")}, {"TxtNbUO", QStringLiteral("10")}});
        child<QPushButton>(w, "Command1")->click();
        QVERIFY(App::into_modal(
            w, [&] { child<QPushButton>(w, "BtnRepuo")->click(); },
            [&](QWidget* d) {
            for (int i = 1; d->findChild<QLabel*>(QStringLiteral("Label1_%1").arg(i)); ++i) {
                if (child<QLabel>(d, QStringLiteral("Label1_%1").arg(i).toLatin1().constData())->text() == extra)
                    type_amounts(d, {{QStringLiteral("Text1_%1").arg(i).toLatin1().constData(), QStringLiteral("10")}});
            }
            child<QPushButton>(d, "btnOK")->click();
            }));
        child<QPushButton>(w, "btnquit")->click();
    }));
    const int deleted = subsection(app, finess, 2024, 1, extra);
    QCOMPARE(app.ws.count("ssi_repuo WHERE nssi2 = ? AND nbuo = 10", {deleted}), 1);

    app.ws.ui.clear();
    QVERIFY(app.choose("mnudecoup", [&](QWidget* w) {
        auto* grid = child<QTableView>(w, "DBGridSSI");
        const QModelIndexList found = grid->model()->match(grid->model()->index(0, 1), Qt::DisplayRole, extra);
        QCOMPARE(found.size(), 1);
        grid->setCurrentIndex(found.first());
        QCOMPARE(child<QLineEdit>(w, "txtlibel")->text(), extra);
        app.ws.ui.script({Answer::Ok});
        child<QPushButton>(w, "BtnSuppr")->click();
    }));
    QCOMPARE(app.ws.count("SSI WHERE numSSI = ?", {deleted}), 0);
    QCOMPARE(app.ws.count("charge WHERE numSSI = ?", {deleted}) + app.ws.count("effmed WHERE numSSI = ?", {deleted}), 0);
    // The work units it received go with it.
    QCOMPARE(app.ws.count("ssi_repuo WHERE nssi2 = ?", {deleted}), 0);
    QVERIFY(app.choose("mnusais", [&](QWidget* w) {
        child<QTabBar>(w, "TabStrip1")->setCurrentIndex(0);
        QCOMPARE(child<QComboBox>(w, "cmbChoix")->findText(extra, Qt::MatchStartsWith), -1);
    }));

    app.ws.ui.clear();
    app.window.item(QStringLiteral("mnumktab"))->trigger();
    QCOMPARE(app.tables_windows().size(), 1);
    int index = 0;
    for (const StoredTable& table : stored_tables()) {
        child<QPushButton>(app.tables_windows().first(), QStringLiteral("Command%1").arg(++index).toLatin1().constData())
            ->click();
        const QList<QStringList> csv = read_csv(app.ws.state.output_path(table.csv_ending()));
        QVERIFY2(csv.size() > 1, qPrintable(table.title));
        for (const QStringList& row : csv) {
            QCOMPARE(row.size(), csv.first().size());
            QVERIFY2(!row.contains(extra), qPrintable(table.title));
        }
    }
    // The giver's 300 went to the deleted sub-section: Table 2 lacks them, and the run says why.
    QCOMPARE(app.ws.ui.texts(), QStringList{QStringLiteral("Le total du tableau 2 (") + format_amount(1000)
                                            + QStringLiteral(") diffère du total des charges nettes du tableau 1 (")
                                            + format_amount(1300) + QStringLiteral(") de ") + format_amount(-300)
                                            + QStringLiteral(". Sous-sections dont les UO ne sont pas toutes réparties : ")
                                            + giver + QStringLiteral(" (0 UO réparties sur 10 produites).")});
    QCOMPARE(app.ws.ui.shown().first().icon, Icon::Exclamation);
    const QList<QStringList> t1c = read_csv(app.ws.state.output_path(QStringLiteral(".tableau1c.csv")));
    // The giver's production stays its declared total; no column is left for the deleted one.
    const int r = row_of(t1c, giver);
    QCOMPARE(t1c[r].last(), QStringLiteral("10"));
    QCOMPARE(t1c[r].mid(2, t1c[r].size() - 3), QStringList(t1c[r].size() - 3, QStringLiteral("0")));
    app.tables_windows().first()->close();
}

// A year picked in the configuration window and left with "Quitter": nothing was saved, so
// the windows go on with the configured year, and no sub-section is added to a year that was
// never initialised (which would then never get its breakdown and reconciliation row).
void RoadsTest::a_year_only_picked_is_not_worked_on()
{
    const LocaleGuard locale(french());
    App app;
    const QString finess = QStringLiteral("750000001");
    app.ws.configure(finess, 2024, QStringLiteral("CH d'Aix"));
    QVERIFY(app.choose("mnucfgg", [&](QWidget* w) {
        auto* years = child<QComboBox>(w, "Cmbannee");
        years->setCurrentIndex(years->findText(QStringLiteral("2025")));
        child<QPushButton>(w, "btncancel")->click();
        QVERIFY(!w->isVisible());
    }));
    QVERIFY(app.ws.ui.shown().isEmpty());
    const QString title = QStringLiteral("750000001 : CH d'Aix - Année : 2024");
    QVERIFY(app.choose("mnudecoup", [&](QWidget* w) {
        QCOMPARE(child<QLabel>(w, "lblTitre")->text(), title);
        child<QComboBox>(w, "CmbSI")->setCurrentIndex(0);
        type_text(child<QLineEdit>(w, "txtlibel"), QStringLiteral("Médecine B"));
        child<QPushButton>(w, "BtnAjout")->click();
    }));
    QCOMPARE(app.ws.count("SSI WHERE annee = 2025"), 0);
    QVERIFY(subsection(app, finess, 2024, 1, QStringLiteral("Médecine B")) > 0);
    QCOMPARE(enter_groupe2(app, 1, QStringLiteral("Médecine B"), QStringLiteral("1000")).title, title);

    // Saving 2025 later initialises it whole.
    reconfigure(app, finess, 2025, QStringLiteral("CH d'Aix"), {Answer::Ok, Answer::No});
    QCOMPARE(app.ws.count("SSI WHERE annee = 2025"), app.ws.count("typeSSI"));
    QCOMPARE(app.ws.count("recollement WHERE annee = 2025"), 1);
}

void RoadsTest::names_show_as_typed_in_every_window()
{
    const LocaleGuard locale(french());
    App app;
    const QString name = QStringLiteral("CH <b>Nord</b> & <i>Sud</i>");
    app.ws.configure(QStringLiteral("750000001"), 2024, name);
    // A label that read its text as markup would show "CH Nord & Sud" in bold and italics.
    const auto shown_as_typed = [&](QWidget* w) {
        int titles = 0;
        for (QLabel* label : w->findChildren<QLabel*>()) {
            if (!label->text().contains(QStringLiteral("<b>")))
                continue;
            ++titles;
            QVERIFY2(label->textFormat() == Qt::PlainText, qPrintable(label->objectName()));
        }
        QVERIFY2(titles > 0, qPrintable(w->objectName()));
    };
    for (const char* item : {"mnusais", "mnudr", "mnudecoup"})
        QVERIFY2(app.choose(item, shown_as_typed), item);
    shown_as_typed(show_tables_window(app.ws.state, app.ws.ui, &app.window));
}

// A bad day undone: amounts typed, a backup, a wrong amount saved, then the backup picked in
// the restore dialog while the tables window is open; the window closes and the amount
// typed first is what every window and table shows again.
void RoadsTest::a_backup_restored_while_windows_are_open()
{
    const LocaleGuard locale(french());
    App app;
    const QString finess = QStringLiteral("750000001");
    app.ws.configure(finess, 2024, QStringLiteral("CH d'Aix"));
    const QString label = first_label(app, 1);
    const int ssi = subsection(app, finess, 2024, 1, label);
    enter_groupe2(app, 1, label, QStringLiteral("1000"));
    const BackupOutcome backup = make_backup(app.ws.db(), app.ws.dir(), BackupReason::Daily,
                                             QDateTime::currentDateTime().addSecs(-60));
    QVERIFY(!backup.problem);
    enter_groupe2(app, 1, label, QStringLiteral("9999"));
    app.window.item(QStringLiteral("mnumktab"))->trigger();
    QCOMPARE(app.tables_windows().size(), 1);
    app.ws.ui.clear();

    app.ws.ui.script({Answer::Yes});
    QVERIFY(app.choose("mnurestore", [&](QWidget* w) {
        QCOMPARE(w->objectName(), QStringLiteral("frmRestore"));
        auto* list = child<QTreeWidget>(w, "lstBackups");
        auto* restore = child<QPushButton>(w, "btnRestore");
        QVERIFY(!restore->isEnabled());
        QCOMPARE(list->topLevelItemCount(), 1);
        QCOMPARE(list->topLevelItem(0)->text(list->columnCount() - 1), QDir::toNativeSeparators(backup.path));
        list->setCurrentItem(list->topLevelItem(0));
        QVERIFY(restore->isEnabled());
        restore->click();
    }));
    QCOMPARE(app.ws.ui.last_text(), QStringLiteral("Restauration réalisée avec succès"));
    QCOMPARE(app.ws.ui.failures(), 0);
    QVERIFY(app.tables_windows().isEmpty());
    QVERIFY(app.ws.state.base.is_open());
    QCOMPARE(charge_of(app, "groupe2", finess, 2024, ssi).toInt(), 1000);
    QCOMPARE(app.ws.state.title_line(), QStringLiteral("750000001 : CH d'Aix - Année : 2024"));

    // The charges window reads the restored amount; the tables are built from it.
    app.ws.ui.clear();
    QCOMPARE(enter_groupe2(app, 1, label, QStringLiteral("1000")).shown_before, QLocale().toString(1000.0, 'f', 2));
    app.window.item(QStringLiteral("mnumktab"))->trigger();
    QCOMPARE(app.tables_windows().size(), 1);
}

// Two Tolka windows on one database: the second is told, and may go on; once the first is
// closed, a new one is told nothing.
void RoadsTest::a_second_window_on_one_database_is_told()
{
    Workspace ws;
    ws.configure();
    const QString told = QStringLiteral(
        "Cette base de données est déjà ouverte dans une autre fenêtre de Tolka. Vous pouvez continuer : avant "
        "d'enregistrer une sous-section, chaque fenêtre de saisie vérifie que l'autre ne l'a pas modifiée entre-temps.");
    auto first = std::make_unique<MainWindow>(ws.state, ws.ui);
    QVERIFY(ws.ui.shown().isEmpty());
    {
        WorkingState other_state;
        ScriptedUi other_ui;
        QCOMPARE(start_up(other_state, other_ui, ws.dir()), StartupResult::Ready);
        MainWindow second(other_state, other_ui);
        QCOMPARE(other_ui.texts(), QStringList{told});
        QCOMPARE(other_ui.shown().first().icon, Icon::Information);
        QVERIFY(second.item(QStringLiteral("mnusais"))->isEnabled());
    }
    first.reset();
    MainWindow again(ws.state, ws.ui);
    QVERIFY(ws.ui.shown().isEmpty());
}

QTEST_MAIN(RoadsTest)
#include "tst_roads.moc"
