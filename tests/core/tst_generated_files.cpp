// The writers shared by every generated page and CSV file.

#include "core/csv_writer.h"
#include "core/generated_files.h"
#include "core/scripted_ui.h"
#include "support/files.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace tolka;

using test::read_all;
using test::write_raw;

// Checks the bytes that the page and CSV writers put on disk, and the messages shown when a write
// or an opening fails. Each slot ending in _data fills a table, and QtTest runs the slot of the
// same name without that ending once per row. QFETCH finds a column by its name and type, so both
// slots of a pair must change together. Tests that touch the disk make their own QTemporaryDir and
// ScriptedUi, so no file or recorded message passes from one to the next.
class TstGeneratedFiles : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void encoding_data();
    void encoding();
    void lines_end_with_cr_lf();
    void replaces_whole_file();
    void failure_names_the_file_data();
    void failure_names_the_file();
    void csv_quoting_data();
    void csv_quoting();
    void csv_formulas_data();
    void csv_formulas();
    void csv_labels_outside_windows1252_data();
    void csv_labels_outside_windows1252();
    void html_escaping_data();
    void html_escaping();
    void page_head();
    void opening_data();
    void opening();
};

void TstGeneratedFiles::encoding_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("ascii") << QStringLiteral("SI 1 <a>;") << QByteArray("SI 1 <a>;");
    // The byte literal is split after \xE9 because a hex escape takes in the hex digits that
    // follow it: the "e" of "Année" would otherwise become part of the escape.
    QTest::newRow("latin-1 letters") << QStringLiteral("Année é à ç ÿ")
                                     << QByteArray("Ann\xE9"
                                                   "e \xE9 \xE0 \xE7 \xFF");
    // Windows-1252 differs from Latin-1 between 0x80 and 0x9F. The euro sign, U+20AC, must become
    // the single byte 0x80, which a plain Latin-1 conversion would not give.
    QTest::newRow("euro") << QStringLiteral("12 €") << QByteArray("12 \x80");
    QTest::newRow("ligature and quotes") << QStringLiteral("Œuvre ’ “x” – Ÿ")
                                         << QByteArray("\x8Cuvre \x92 \x93x\x94 \x96 \x9F");
    QTest::newRow("outside the code page") << QStringLiteral("Ω ł") << QByteArray("? ?");
    QTest::newRow("outside the BMP, one question mark") << QStringLiteral("a\U0001F600b") << QByteArray("a?b");
    // Windows-1252 assigns no character to 0x81, so U+0081 is replaced and not passed through as
    // the same byte.
    QTest::newRow("C1 control") << QString(QChar(0x81)) << QByteArray("?");
}

void TstGeneratedFiles::encoding()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    QCOMPARE(encode_windows1252(text), bytes);
    // The way back is checked where nothing was replaced: "? ?" no longer tells that it was "Ω ł".
    if (!bytes.contains('?'))
        QCOMPARE(decode_windows1252(bytes), text);
}

void TstGeneratedFiles::lines_end_with_cr_lf()
{
    QTemporaryDir dir;
    ScriptedUi ui;
    const QString path = dir.filePath(QStringLiteral("page.htm"));
    // The empty QString stands for an empty line and must give a bare CR LF. The last line is
    // ended like the others, and the Ω is replaced without a message from this writer.
    QVERIFY(write_text_file(ui, path, {QStringLiteral("<tr>"), QStringLiteral("é€Ω"), QString(), QStringLiteral("fin")}));
    QCOMPARE(read_all(path), QByteArray("<tr>\r\n\xE9\x80?\r\n\r\nfin\r\n"));
    QVERIFY(ui.shown().isEmpty());

    // The path still holds the four lines written above, so this also checks that an empty list
    // empties an existing file. No lone CR LF is written.
    QVERIFY(write_text_file(ui, path, {}));
    QCOMPARE(read_all(path), QByteArray());
}

void TstGeneratedFiles::replaces_whole_file()
{
    QTemporaryDir dir;
    ScriptedUi ui;
    const QString path = dir.filePath(QStringLiteral("750000001.2024.decoupage.htm"));
    // The old content is longer than the new one, so a write that did not cut the file would leave
    // a tail after "new".
    write_raw(path, QByteArray("a much longer previous content\r\nwith a second line\r\n"));
    QVERIFY(write_text_file(ui, path, {QStringLiteral("new")}));
    QCOMPARE(read_all(path), QByteArray("new\r\n"));
    // No temporary file is left beside it.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System),
             QStringList{QStringLiteral("750000001.2024.decoupage.htm")});
}

void TstGeneratedFiles::failure_names_the_file_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("target_is_folder");
    // The parent folder does not exist. The writer must fail and not create it, which the empty
    // listing at the end of the test confirms.
    QTest::newRow("missing folder") << QStringLiteral("missing/page.htm") << false;
    QTest::newRow("target is a folder") << QStringLiteral("page.htm") << true;
}

void TstGeneratedFiles::failure_names_the_file()
{
    QFETCH(QString, name);
    QFETCH(bool, target_is_folder);
    QTemporaryDir dir;
    ScriptedUi ui;
    const QString path = dir.filePath(name);
    // The folder gets a file of its own, so the last check can tell that the failed write left its
    // content alone.
    if (target_is_folder) {
        QVERIFY(QDir(dir.path()).mkdir(name));
        write_raw(dir.filePath(name + QStringLiteral("/kept.txt")), "kept");
    }
    QVERIFY(!write_text_file(ui, path, {QStringLiteral("line")}));
    // The count of failures is checked apart from the messages, because a message can be shown
    // without a failure: opening() expects one message and a count of 0.
    QCOMPARE(ui.failures(), 1);
    QCOMPARE(ui.shown().size(), 1);
    QCOMPARE(ui.shown().first().icon, Icon::Critical);
    // The message shows the path with the separators of the platform, so the expected path is
    // converted before the search.
    QVERIFY2(ui.last_text().contains(QDir::toNativeSeparators(path)), qPrintable(ui.last_text()));
    // Nothing half-written is left: the folder holds what it held before.
    const QStringList expected = target_is_folder ? QStringList{name} : QStringList{};
    // AllEntries would also list "." and "..", hence NoDotAndDotDot.
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), expected);
    if (target_is_folder)
        QCOMPARE(read_all(dir.filePath(name + QStringLiteral("/kept.txt"))), QByteArray("kept"));
}

void TstGeneratedFiles::csv_quoting_data()
{
    QTest::addColumn<QString>("text");
    // The expected field includes its closing semicolon, so a line is made by joining fields and
    // ends with a semicolon too.
    QTest::addColumn<QString>("field");
    QTest::newRow("plain") << QStringLiteral("Groupe 1") << QStringLiteral("Groupe 1;");
    QTest::newRow("empty") << QString() << QStringLiteral(";");
    QTest::newRow("decimal comma stays") << QStringLiteral("1234,5") << QStringLiteral("1234,5;");
    QTest::newRow("apostrophe stays") << QStringLiteral("L'unité") << QStringLiteral("L'unité;");
    QTest::newRow("semicolon") << QStringLiteral("a;b") << QStringLiteral("\"a;b\";");
    // Each inner quote is doubled and the whole is put in quotes: Bloc "A" becomes "Bloc ""A""",
    // followed by the semicolon outside the quotes.
    QTest::newRow("double quote doubled") << QStringLiteral("Bloc \"A\"") << QStringLiteral("\"Bloc \"\"A\"\"\";");
    // A control character never cuts the line: it becomes a space.
    QTest::newRow("line feed") << QStringLiteral("a\nb") << QStringLiteral("a b;");
    // Characters are replaced one for one, so CR LF leaves two spaces.
    QTest::newRow("carriage return and line feed") << QStringLiteral("a\r\nb") << QStringLiteral("a  b;");
    QTest::newRow("tab") << QStringLiteral("a\tb") << QStringLiteral("a b;");
    QTest::newRow("nul") << QString(QStringLiteral("a") + QChar(0) + QStringLiteral("b")) << QStringLiteral("a b;");
    // DEL is 0x7F, above the printable ASCII characters, so a check for codes below 0x20 would
    // miss it. The literal is split because "b" is a hex digit and would join the escape.
    QTest::newRow("del") << QStringLiteral("a\x7f"
                                           "b")
                         << QStringLiteral("a b;");
    // Replacing the line feed does not settle the quoting: the semicolon that remains still calls
    // for quotes.
    QTest::newRow("control and semicolon") << QStringLiteral("a\n;b") << QStringLiteral("\"a ;b\";");
}

void TstGeneratedFiles::csv_quoting()
{
    QFETCH(QString, text);
    QFETCH(QString, field);
    QCOMPARE(csv_field(text), field);
    // The same text is put between two plain cells of a one-row table, to check that csv_lines
    // joins the fields of csv_field unchanged. For "a;b" the line is x;"a;b";y; and the list holds
    // this one line.
    ShownTable table;
    table.blocks << ShownBlock{};
    table.blocks.first().rows << ShownRow(3);
    table.blocks.first().rows.first()[0].text = QStringLiteral("x");
    table.blocks.first().rows.first()[1].text = text;
    table.blocks.first().rows.first()[2].text = QStringLiteral("y");
    QCOMPARE(csv_lines(table), QStringList{QStringLiteral("x;") + field + QStringLiteral("y;")});
}

void TstGeneratedFiles::csv_labels_outside_windows1252_data()
{
    QTest::addColumn<QStringList>("labels");
    QTest::addColumn<QStringList>("listed");
    // Œ, the en dash and the euro sign are outside Latin-1 but have a place in Windows-1252, so
    // they must not be reported.
    QTest::newRow("all held") << QStringList{QStringLiteral("Œuvres sociales"), QStringLiteral("Café – 10 €")}
                              << QStringList{};
    // "Unité Ω" comes twice and is listed once, at its first place. The other labels keep the
    // order of the table, and "Réanimation" is left out because its é can be encoded.
    QTest::newRow("Greek, a heart, an emoji, each once")
        << QStringList{QStringLiteral("Unité Ω"), QStringLiteral("Réanimation"), QStringLiteral("Soins ♥"),
                       QStringLiteral("Unité Ω"), QStringLiteral("Accueil \U0001F600")}
        << QStringList{QStringLiteral("Unité Ω"), QStringLiteral("Soins ♥"), QStringLiteral("Accueil \U0001F600")};
}

// A label that Windows-1252 cannot hold is written with "?" for what it lacks, and named once
// in a warning after the file is written; numbers are never named.
void TstGeneratedFiles::csv_labels_outside_windows1252()
{
    QFETCH(QStringList, labels);
    QFETCH(QStringList, listed);
    ShownTable table;
    table.blocks << ShownBlock{};
    for (const QString& label : labels) {
        ShownRow row(2);
        row[0].text = label;
        row[1].text = QStringLiteral("12,5");
        // Setting number is what makes the cell a number; its text alone would leave it a label.
        row[1].number = 12.5;
        table.blocks.first().rows << row;
    }
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("x.tableau1.csv"));
    ScriptedUi ui;
    // Characters that had to be replaced do not make the write fail: the result is true and the
    // loss is told by the message.
    QVERIFY(write_csv_file(ui, path, table));
    // Neither the labels nor the numbers hold a "?" of their own, so each one counted in the file
    // is a replacement.
    QCOMPARE(read_all(path).count('?'), listed.isEmpty() ? 0 : 4); // Ω twice, ♥, and the emoji as one
    if (listed.isEmpty()) {
        QVERIFY(ui.shown().isEmpty());
        return;
    }
    QCOMPARE(ui.shown().size(), 1);
    QCOMPARE(ui.shown().first().icon, Icon::Exclamation);
    QCOMPARE(ui.shown().first().text, outside_windows1252_message(path, listed));
    // The comparison above uses the function that builds the message, so it would pass whatever
    // the wording. The checks from here on look at the text itself: path and "« ? »" on the first
    // line, then one label a line.
    const QStringList message = ui.shown().first().text.split(QLatin1Char('\n'));
    QVERIFY2(message.first().contains(QDir::toNativeSeparators(path)) && message.first().contains(QStringLiteral("« ? »")),
             qPrintable(message.first()));
    QStringList named = message.mid(1);
    // Each label line starts with two characters that are not part of the label; they are cut
    // before the comparison.
    for (QString& line : named)
        line.remove(0, 2);
    QCOMPARE(named, listed);
}

void TstGeneratedFiles::csv_formulas_data()
{
    QTest::addColumn<QString>("text");
    // Tells whether the text is passed as a number or as a label, since the same characters can
    // need a different field for each.
    QTest::addColumn<bool>("number");
    QTest::addColumn<QString>("field");
    // A spreadsheet would evaluate these labels when opening the file: each is written after a "'".
    QTest::newRow("hyperlink") << QStringLiteral("=HYPERLINK(\"http://x\";\"y\")") << false
                               << QStringLiteral("\"'=HYPERLINK(\"\"http://x\"\";\"\"y\"\")\";");
    // The added apostrophe does not call for quotes: without a semicolon or double quote the field
    // stays bare.
    QTest::newRow("command") << QStringLiteral("=cmd|' /C calc'!A0") << false << QStringLiteral("'=cmd|' /C calc'!A0;");
    QTest::newRow("plus") << QStringLiteral("+1+2") << false << QStringLiteral("'+1+2;");
    QTest::newRow("at") << QStringLiteral("@SUM(A1)") << false << QStringLiteral("'@SUM(A1);");
    QTest::newRow("minus") << QStringLiteral("-Labo") << false << QStringLiteral("'-Labo;");
    // A label is guarded even when it reads as a number. What decides is the kind of the cell, not
    // whether the text can be parsed: "-12,5" as a number stays bare below.
    QTest::newRow("label that reads as a number") << QStringLiteral("-12") << false << QStringLiteral("'-12;");
    // The tab counts as a risky first character although it is written as a space. The choice must
    // therefore be made on the text before controls are replaced: the row " =1" below starts with
    // a real space and gets no apostrophe.
    QTest::newRow("tab") << QStringLiteral("\t=1+2") << false << QStringLiteral("' =1+2;");
    QTest::newRow("carriage return") << QStringLiteral("\r=1+2") << false << QStringLiteral("' =1+2;");
    // Numbers, and texts no spreadsheet evaluates, stay as they are.
    QTest::newRow("negative number") << QStringLiteral("-12,5") << true << QStringLiteral("-12,5;");
    QTest::newRow("signed number") << QStringLiteral("+12") << true << QStringLiteral("+12;");
    // A sign with nothing after it is no formula, so the dash shown for a missing value is written
    // unchanged.
    QTest::newRow("dash placeholder") << QStringLiteral("-") << false << QStringLiteral("-;");
    QTest::newRow("lone equals sign") << QStringLiteral("=") << false << QStringLiteral("=;");
    QTest::newRow("space first") << QStringLiteral(" =1") << false << QStringLiteral(" =1;");
    QTest::newRow("sign inside") << QStringLiteral("a=b-c") << false << QStringLiteral("a=b-c;");
}

void TstGeneratedFiles::csv_formulas()
{
    QFETCH(QString, text);
    QFETCH(bool, number);
    QFETCH(QString, field);
    QCOMPARE(csv_field(text, number ? CsvValue::Number : CsvValue::Text), field);
    // The kind comes from the shown cell.
    ShownCell cell;
    cell.text = text;
    // The value 0.0 does not match the text on purpose: the presence of a number decides the kind,
    // and the field is made from the text. A test for a non-zero value would take this cell for a
    // label.
    if (number)
        cell.number = 0.0;
    QCOMPARE(csv_field(cell), field);
}

void TstGeneratedFiles::html_escaping_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("escaped");
    QTest::newRow("tag and ampersand") << QStringLiteral("Bloc <A> & B") << QStringLiteral("Bloc &lt;A&gt; &amp; B");
    QTest::newRow("double quote") << QStringLiteral("\"x\"") << QStringLiteral("&quot;x&quot;");
    // The ampersand is escaped even at the start of an entity, so callers must pass raw text; text
    // already escaped would be escaped twice.
    QTest::newRow("entity is shown as typed") << QStringLiteral("&nbsp;") << QStringLiteral("&amp;nbsp;");
    QTest::newRow("apostrophe and accents stay") << QStringLiteral("L'hôpital") << QStringLiteral("L'hôpital");
    // Each control gives one space: CR LF gives two, and the final DEL leaves a space at the end.
    QTest::newRow("controls become spaces")
        << QString(QStringLiteral("a\tb\r\nc") + QChar(0) + QStringLiteral("d\x7f")) << QStringLiteral("a b  c d ");
}

void TstGeneratedFiles::html_escaping()
{
    QFETCH(QString, text);
    QFETCH(QString, escaped);
    QCOMPARE(html_escape(text), escaped);
}

void TstGeneratedFiles::page_head()
{
    // The line already in the list must stay first, which shows that entete appends to what the
    // caller has gathered.
    QStringList lines{QStringLiteral("before")};
    entete(lines, QStringLiteral("Découpage"), QStringLiteral("750000001 : CH <Nord> & Sud - Année : 2024"));
    // The charset named here must agree with the bytes of write_text_file, or a browser would show
    // accents wrongly. The title with "<Nord> & Sud" is passed raw and comes out escaped.
    const QStringList expected{
        QStringLiteral("before"),
        QStringLiteral("<html> <head><meta charset=\"windows-1252\"><title>Découpage</title>"),
        QStringLiteral("<h1>750000001 : CH &lt;Nord&gt; &amp; Sud - Année : 2024</h1>"),
        QStringLiteral("<h2>Découpage</h2><p>"),
        QStringLiteral("<body><table border=\"1\" cellpadding=\"4\">"),
    };
    QCOMPARE(lines, expected);
}

void TstGeneratedFiles::opening_data()
{
    QTest::addColumn<bool>("exists");
    QTest::addColumn<QString>("open_failure");
    // An empty start means that the opening is expected to succeed; opening() takes its branch
    // from this column.
    QTest::addColumn<QString>("message_start");
    QTest::newRow("opened") << true << QString() << QString();
    QTest::newRow("file missing") << false << QString() << QStringLiteral("Erreur n°2\nLe fichier ");
    QTest::newRow("no program") << true << QStringLiteral("Aucun navigateur.")
                                << QStringLiteral("Erreur n°31\nAucun navigateur.");
}

void TstGeneratedFiles::opening()
{
    QFETCH(bool, exists);
    QFETCH(QString, open_failure);
    QFETCH(QString, message_start);
    QTemporaryDir dir;
    ScriptedUi ui;
    const QString path = dir.filePath(QStringLiteral("750000001.2024.decoupage.htm"));
    if (exists)
        write_raw(path, "<html>");
    // The failure must be set before the call, because it applies to the next opening asked of the
    // ui.
    if (!open_failure.isEmpty())
        ui.fail_next_open(open_failure);
    QCOMPARE(ouverture_htm(ui, path), message_start.isEmpty());
    if (message_start.isEmpty()) {
        QCOMPARE(ui.opened(), QStringList{path});
        QVERIFY(ui.shown().isEmpty());
        return;
    }
    QVERIFY(ui.opened().isEmpty());
    QCOMPARE(ui.shown().size(), 1);
    // Only the start is compared; for the missing file the expected text stops in the middle of
    // the sentence, after "Le fichier ".
    QVERIFY2(ui.last_text().startsWith(message_start), qPrintable(ui.last_text()));
    QCOMPARE(ui.shown().first().icon, Icon::Exclamation);
    QCOMPARE(ui.shown().first().title, QStringLiteral("Information"));
    // Unlike a failed write, which shows Icon::Critical and counts as a failure, a page that
    // cannot be opened is told as information.
    QCOMPARE(ui.failures(), 0);
}

// The guiless main creates a QCoreApplication, so the test runs without a display. The moc file is
// included below because the Q_OBJECT class is declared in this source file.
QTEST_GUILESS_MAIN(TstGeneratedFiles)
#include "tst_generated_files.moc"
