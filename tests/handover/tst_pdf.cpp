// The PDF document of every table, read back with poppler-utils: titles and numbers in its
// text, landscape A4 pages, wide and long tables continued on further pages, a page drawn.
#include "core/pdf_update.h"
#include "handover/handover.h"
#include "handover_fixture.h"
#include "setup/charge_rows.h"
#include "tables/cell_store.h"

#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>

using namespace tolka;

namespace {

// The text of pages first..last (all when 0), laid out.
QString pdf_text(const QString& pdf, int first = 0, int last = 0)
{
    QStringList args{QStringLiteral("-layout")};
    if (first > 0)
        args << QStringLiteral("-f") << QString::number(first) << QStringLiteral("-l") << QString::number(last);
    // Compatibility forms: no-break spaces as spaces, the typeface's ligatures ("ﬀ") as letters.
    return QString::fromUtf8(test::run_tool(QStringLiteral("pdftotext"), args << pdf << QStringLiteral("-")))
        .normalized(QString::NormalizationForm_KC);
}

int pdf_pages(const QString& pdf, QString* info = nullptr)
{
    const QString text = QString::fromUtf8(test::run_tool(QStringLiteral("pdfinfo"), {pdf}));
    if (info)
        *info = text;
    return QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(text).captured(1).toInt();
}

int occurrences(const QString& text, const QString& pattern)
{
    return static_cast<int>(text.count(QRegularExpression(pattern)));
}

} // namespace

class PdfTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void every_table_with_its_numbers_unbroken();
    void table_continued_over_pages_data();
    void table_continued_over_pages();
    void long_texts_whole_where_the_page_has_room_data();
    void long_texts_whole_where_the_page_has_room();
    void page_is_drawn();
    void control_characters_written_as_spaces();
    void year_of_40_sub_sections_packed_with_its_outline();
    void file_that_is_no_pdf_left_as_it_is();
};

void PdfTest::initTestCase()
{
    for (const char* tool : {"pdftotext", "pdfinfo", "pdftoppm"})
        QVERIFY2(test::have_tool(QString::fromLatin1(tool)),
                 qPrintable(QStringLiteral("%1 (poppler-utils) is missing: scripts/setup.sh installs it").arg(tool)));
}

// Every table's title once at least, on landscape A4 pages numbered "Page n / N"; numbers
// grouped by a space stay in one piece, and the staff tables come last.
void PdfTest::every_table_with_its_numbers_unbroken()
{
    const test::LocaleGuard guard(test::french());
    test::Workspace ws;
    ws.configure();
    test::compute_every_table(ws);
    const std::optional<QString> path = write_pdf(ws.state, ws.ui, true);
    QVERIFY2(path, qPrintable(ws.ui.texts().join(QLatin1Char('|'))));
    QCOMPARE(*path, ws.path(QStringLiteral("750000001.2024.tableaux.pdf")));
    QCOMPARE(ws.ui.opened(), QStringList{*path});
    QString info;
    const int pages = pdf_pages(*path, &info);
    QVERIFY2(info.contains(QRegularExpression(QStringLiteral("Page size:\\s+842 x 595 pts \\(A4\\)"))), qPrintable(info));
    const QString text = pdf_text(*path);
    int at = -1;
    for (const char* title : {"Tableau 1\n", "Tableau 1B : Répartition de la logistique médicale", "Tableau 2\n",
                              "Tableau de synthèse", "Tableau Final", "Répartition des UO", "Tableau Effectifs médicaux",
                              "Effectifs non médicaux", "Tableau Effectifs non médicaux Catégorie A"}) {
        const qsizetype found = text.indexOf(QString::fromUtf8(title), at + 1);
        QVERIFY2(found > at, title);
        at = static_cast<int>(found);
    }
    QVERIFY(text.contains(QStringLiteral("750000001 : Centre hospitalier de test - Année : 2024")));
    for (int p = 1; p <= pages; ++p)
        QVERIFY2(text.contains(QStringLiteral("Page %1 / %2").arg(p).arg(pages)), qPrintable(QString::number(p)));
    // Table 1's group 1 and subtotals, its cost per work unit, the staff table's FTE.
    for (const char* number : {" 5 000 ", " 6 201 ", " 1 550,00", " 1 237,50"})
        QVERIFY2(text.contains(QString::fromUtf8(number)), number);
    QVERIFY(ws.ui.shown().isEmpty());
}

void PdfTest::table_continued_over_pages_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("columns");
    QTest::addColumn<bool>("shared"); // slices sharing pages
    QTest::newRow("wide Table 2") << 4 << 80 << true;
    QTest::newRow("wide Table 2 of slices over half a page") << 30 << 80 << false;
    QTest::newRow("long Table 2") << 150 << 4 << false;
}

// A table wider than a page goes on in slices of its columns, each under its label column,
// as many on a page as fit whole; one longer than a page goes on under its header row. Every
// cell is printed once.
void PdfTest::table_continued_over_pages()
{
    QFETCH(int, rows);
    QFETCH(int, columns);
    QFETCH(bool, shared);
    test::Workspace ws;
    ws.configure();
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) {
            const QString text = r == 0   ? QStringLiteral("Col%1").arg(c)
                                 : c == 0 ? QStringLiteral("Ligne%1").arg(r)
                                          : QString::number(1000000 * r + c);
            test::insert_cell(ws.db(), ws.state.finess_courant, ws.state.annee_courante, Table2, r, c, text);
        }
    const std::optional<QString> path = write_pdf(ws.state, ws.ui, false);
    QVERIFY(path);
    const int pages = pdf_pages(*path);
    const QString all = pdf_text(*path);
    for (int r = 1; r < rows; ++r)
        for (int c = 1; c < columns; ++c) {
            const QString shown = QStringLiteral("%1 000 %2").arg(r).arg(c, 3, 10, QLatin1Char('0'));
            QVERIFY2(occurrences(all, QStringLiteral("(?<!\\d)") + shown + QStringLiteral("(?!\\d)")) == 1,
                     qPrintable(shown));
        }
    // Table 2's pages, then the year's controls, on the last one.
    QVERIFY(pdf_text(*path, pages, pages).contains(QStringLiteral("CLES_1B_NULLES")));
    int table_pages = 0;
    for (int p = 1; p <= pages; ++p) {
        const QString page = pdf_text(*path, p, p);
        QVERIFY2(page.contains(QStringLiteral("Page %1 / %2").arg(p).arg(pages)), qPrintable(page));
        if (!page.contains(QStringLiteral("Col")))
            continue;
        ++table_pages;
        // The label column and the header row on every page of the table.
        QVERIFY2(page.contains(QStringLiteral("Tableau 2")) && page.contains(QStringLiteral("Col0"))
                     && page.contains(QStringLiteral("Ligne")),
                 qPrintable(page));
    }
    // Each slice (or part of a slice on a page) starts with the label column's header.
    const int slices = occurrences(all, QStringLiteral("\\bCol0\\b"));
    QVERIFY2(slices >= 3 && (shared ? table_pages < slices : table_pages == slices),
             qPrintable(QStringLiteral("%1 pages, %2 slices").arg(table_pages).arg(slices)));
    for (int c = 1; c < columns; ++c)
        QCOMPARE(occurrences(all, QStringLiteral("\\bCol%1\\b").arg(c)), columns > rows ? 1 : table_pages);
    for (int r = 1; r < rows; ++r)
        QCOMPARE(occurrences(all, QStringLiteral("\\bLigne%1\\b").arg(r)), columns > rows ? slices : 1);
}

void PdfTest::long_texts_whole_where_the_page_has_room_data()
{
    QTest::addColumn<int>("columns");
    QTest::addColumn<bool>("whole"); // the long texts printed whole, else cut with "…"
    QTest::newRow("three columns: room for both") << 3 << true;
    QTest::newRow("80 columns: in slices, cut") << 80 << false;
}

// A label and a text longer than their column's usual share of the page are printed whole
// when the table's other columns leave room for them; a table that goes on in slices cuts them.
void PdfTest::long_texts_whole_where_the_page_has_room()
{
    QFETCH(int, columns);
    QFETCH(bool, whole);
    test::Workspace ws;
    ws.configure();
    const QString label = QStringLiteral("Libellé de sous-section bien plus long que d'habitude, écrit en toutes lettres");
    const QString remark = QStringLiteral("Remarque écrite en toutes lettres qui dépasse la part d'une colonne");
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < columns; ++c) {
            const QString text = r == 0   ? QStringLiteral("Col%1").arg(c)
                                 : c == 0 ? label
                                 : c == 1 ? remark
                                          : QString::number(1000 * r + c);
            test::insert_cell(ws.db(), ws.state.finess_courant, ws.state.annee_courante, Table2, r, c, text);
        }
    const std::optional<QString> path = write_pdf(ws.state, ws.ui, false);
    QVERIFY(path);
    const QString text = pdf_text(*path);
    QCOMPARE(text.contains(label), whole);
    QCOMPARE(text.contains(remark), whole);
    // The cut label ends with "…", read in its compatibility form.
    QCOMPARE(text.contains(QRegularExpression(QStringLiteral("Libellé de sous-section [^.\\n]+\\.\\.\\."))), !whole);
}

// A page of Table 1 drawn as an image holds the grid and its texts.
void PdfTest::page_is_drawn()
{
    test::Workspace ws;
    ws.configure();
    test::compute_every_table(ws);
    const std::optional<QString> path = write_pdf(ws.state, ws.ui, false);
    QVERIFY(path);
    QTemporaryDir dir;
    test::run_tool(QStringLiteral("pdftoppm"),
                   {QStringLiteral("-r"), QStringLiteral("50"), QStringLiteral("-f"), QStringLiteral("1"),
                    QStringLiteral("-l"), QStringLiteral("1"), QStringLiteral("-png"), QStringLiteral("-singlefile"), *path,
                    dir.filePath(QStringLiteral("page"))});
    const QImage image(dir.filePath(QStringLiteral("page.png")));
    QVERIFY(!image.isNull());
    QVERIFY(image.width() > image.height()); // landscape
    int dark = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            dark += qGray(image.pixel(x, y)) < 128;
    QVERIFY2(dark > 1000 && dark < image.width() * image.height() / 4, qPrintable(QString::number(dark)));
}

// An establishment's name and a stored label holding control characters (an imported
// database) are printed, and named in the document's title, with a space for each.
void PdfTest::control_characters_written_as_spaces()
{
    test::Workspace ws;
    ws.configure();
    test::compute_every_table(ws);
    ws.state.libelle_etab = QStringLiteral("Centre\u0001hospitalier\u001fde test");
    ws.db().exec(QStringLiteral("UPDATE tableaux SET valeur = ? WHERE numero = 1 AND ligne = 2 AND colonne = 0"),
                 {QStringLiteral("Groupe\u0007un\u0085")});
    const std::optional<QString> path = write_pdf(ws.state, ws.ui, false);
    QVERIFY(path);
    const QString raw = QString::fromUtf8(test::run_tool(QStringLiteral("pdftotext"), {*path, QStringLiteral("-")}));
    QVERIFY(!raw.isEmpty());
    for (QChar c : raw)
        QVERIFY2(c.category() != QChar::Other_Control || c == QLatin1Char('\n') || c == QLatin1Char('\f'),
                 qPrintable(QString::number(c.unicode(), 16)));
    const QString text = pdf_text(*path);
    QVERIFY(text.contains(QStringLiteral("750000001 : Centre hospitalier de test - Année : 2024")));
    QVERIFY(text.contains(QStringLiteral("Groupe un")));
    QString info;
    pdf_pages(*path, &info);
    QVERIFY2(info.contains(QRegularExpression(QStringLiteral("Title:\\s+750000001 : Centre hospitalier de test - Année"))),
             qPrintable(info));
}

// A year of 40 sub-sections: the document's information names it, its outline leads to each
// table in order, its text is plain (no ligature), and the tables' slices share pages.
void PdfTest::year_of_40_sub_sections_packed_with_its_outline()
{
    test::Workspace ws;
    ws.configure();
    const QVariantList year{ws.state.finess_courant, ws.state.annee_courante};
    const int existing = ws.count(QStringLiteral("SSI WHERE finess = ? AND annee = ?"), year);
    for (int i = existing; i < 40; ++i) {
        const int section = i % 3 == 2 ? 2 : 1;
        ws.db().exec(QStringLiteral("INSERT INTO SSI (finess, annee, numSI, typeSSI, libelle) VALUES (?, ?, ?, 1, ?)"),
                     year + QVariantList{section, QStringLiteral("Unité %1").arg(i)});
        const int numSSI = ws.scalar(QStringLiteral("SELECT max(numSSI) FROM SSI")).toInt();
        insert_charge_row(ws.db(), ws.state.finess_courant, ws.state.annee_courante, section, numSSI);
    }
    test::compute_every_table(ws);
    const std::optional<QString> path = write_pdf(ws.state, ws.ui, false);
    QVERIFY2(path, qPrintable(ws.ui.texts().join(QLatin1Char('|'))));
    QString info;
    const int pages = pdf_pages(*path, &info);
    for (const char* field :
         {"Title:\\s+750000001 : Centre hospitalier de test - Année : 2024\n", "Author:\\s+Centre hospitalier de test\n",
          "Subject:\\s+Tableaux des coûts et des effectifs - Année : 2024\n"})
        QVERIFY2(info.contains(QRegularExpression(QString::fromUtf8(field))), qPrintable(info));

    // The outline, as poppler reads it: one entry per table, in order, on pages that go on.
    const QString xml = QString::fromUtf8(
        test::run_tool(QStringLiteral("pdftohtml"), {QStringLiteral("-xml"), QStringLiteral("-i"), QStringLiteral("-q"),
                                                     QStringLiteral("-stdout"), *path}));
    const QRegularExpression item(QStringLiteral("<item page=\"(\\d+)\">([^<]*)</item>"));
    QStringList titles;
    int last_page = 0;
    for (const QRegularExpressionMatch& m : item.globalMatch(xml)) {
        titles << m.captured(2).replace(QStringLiteral("&amp;"), QStringLiteral("&"));
        QVERIFY2(m.captured(1).toInt() >= last_page && m.captured(1).toInt() <= pages, qPrintable(m.captured()));
        last_page = m.captured(1).toInt();
    }
    const QStringList expected{QStringLiteral("Tableau 1"),
                               QStringLiteral("Tableau 1B"),
                               QStringLiteral("Tableau 2"),
                               QStringLiteral("Tableau de synthèse"),
                               QStringLiteral("Tableau Final"),
                               QStringLiteral("Répartition des UO"),
                               QStringLiteral("Tableau Effectifs médicaux"),
                               QStringLiteral("Effectifs non médicaux"),
                               QStringLiteral("Contrôles")};
    QCOMPARE(titles.size(), expected.size());
    for (int i = 0; i < titles.size(); ++i)
        QVERIFY2(titles.at(i).startsWith(expected.at(i)), qPrintable(titles.join(QLatin1Char('|'))));

    const QString raw = QString::fromUtf8(test::run_tool(QStringLiteral("pdftotext"), {*path, QStringLiteral("-")}));
    QVERIFY(raw.contains(QStringLiteral("Effectifs non médicaux")));
    for (QChar c : raw)
        QVERIFY2(c.unicode() < 0xFB00 || c.unicode() > 0xFB06,
                 qPrintable(QString::number(c.unicode(), 16))); // "ﬀ" and the like

    // Every line of the text is a row, a heading or a title; a page holds at most as many as the
    // fullest one. The slices need that many pages for all their lines, and a table that does
    // not fit where the one before ends may start a page: no more.
    int lines = 0;
    int fullest = 0;
    for (int p = 1; p <= pages; ++p) {
        const int n = static_cast<int>(pdf_text(*path, p, p).split(QLatin1Char('\n'), Qt::SkipEmptyParts).size());
        lines += n;
        fullest = std::max(fullest, n);
    }
    QVERIFY2(pages <= (lines + fullest - 1) / fullest + static_cast<int>(expected.size()) - 1,
             qPrintable(QStringLiteral("%1 pages, %2 lines, %3 at most on a page").arg(pages).arg(lines).arg(fullest)));
}

// The additions read the document first: a file that is not one is reported and left as it is.
void PdfTest::file_that_is_no_pdf_left_as_it_is()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("x.pdf"));
    const QByteArray text("%PDF-1.4\nstartxref\n9\n%%EOF\n");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write(text) == text.size());
    file.close();
    QCOMPARE(append_pdf_additions(path, {QStringLiteral("A"), QStringLiteral("B"), {{QStringLiteral("T"), 0, 0}}}),
             QStringLiteral("le document écrit n'a pas pu être relu"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), text);
}

QTEST_MAIN(PdfTest)
#include "tst_pdf.moc"
