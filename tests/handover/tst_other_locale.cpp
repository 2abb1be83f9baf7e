// Tables generated under French settings and handed on under English ones (a scheduled job,
// a login over ssh), and the reverse: every output reads the stored numbers whichever decimal
// mark they hold, and is the same as when the same settings generated and handed them on.
#include "handover/handover.h"
#include "handover_fixture.h"
#include "tables/rendering.h"

#include <QFile>
#include <QRegularExpression>

using namespace tolka;

namespace {

QLocale locale_named(const QString& name)
{
    return name == QLatin1String("fr") ? test::french() : test::english();
}

QByteArray file_bytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// What each output holds: every page and CSV file, the workbook's sheets, the
// PDF document's text.
QMap<QString, QByteArray> outputs(test::Workspace& ws)
{
    QMap<QString, QByteArray> out;
    for (const StoredTable& t : stored_tables())
        for (const QString& path : write_table_files(ws.state, ws.ui, t, false))
            out.insert(path.section(QLatin1Char('/'), -1), file_bytes(path));
    const std::optional<QString> workbook = write_workbook(ws.state, ws.ui, false);
    const std::optional<QString> pdf = write_pdf(ws.state, ws.ui, false);
    if (!workbook || !pdf)
        return {};
    for (int sheet = 1; sheet <= 8; ++sheet) {
        const QString entry = QStringLiteral("xl/worksheets/sheet%1.xml").arg(sheet);
        out.insert(entry, test::run_tool(QStringLiteral("unzip"), {QStringLiteral("-p"), *workbook, entry}));
    }
    out.insert(QStringLiteral("pdf"), test::run_tool(QStringLiteral("pdftotext"), {*pdf, QStringLiteral("-")}));
    return out;
}

QMap<QString, QByteArray> generated_then_handed_on(const QLocale& generating, const QLocale& handing)
{
    test::Workspace ws;
    QMap<QString, QByteArray> out;
    {
        const test::LocaleGuard guard(generating);
        ws.configure();
        test::compute_every_table(ws);
    }
    const test::LocaleGuard guard(handing);
    out = outputs(ws);
    if (!ws.ui.shown().isEmpty())
        qWarning("%s", qPrintable(ws.ui.texts().join(QLatin1Char('|'))));
    return out;
}

} // namespace

class OtherLocaleTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void outputs_do_not_depend_on_the_generating_locale_data();
    void outputs_do_not_depend_on_the_generating_locale();
};

void OtherLocaleTest::outputs_do_not_depend_on_the_generating_locale_data()
{
    QTest::addColumn<QString>("generating");
    QTest::addColumn<QString>("handing");
    QTest::addColumn<QString>("number");
    // Groupe 2 of the first clinical sub-section, as the page and its CSV file show it.
    QTest::newRow("French cells, English run") << "fr"
                                               << "en"
                                               << "1200.5";
    QTest::newRow("English cells, French run") << "en"
                                               << "fr"
                                               << "1200,5";
}

void OtherLocaleTest::outputs_do_not_depend_on_the_generating_locale()
{
    QFETCH(QString, generating);
    QFETCH(QString, handing);
    QFETCH(QString, number);
    const QMap<QString, QByteArray> mixed = generated_then_handed_on(locale_named(generating), locale_named(handing));
    const QMap<QString, QByteArray> same = generated_then_handed_on(locale_named(handing), locale_named(handing));
    QVERIFY(!same.isEmpty());
    QCOMPARE(mixed.keys(), same.keys());
    for (auto it = same.cbegin(); it != same.cend(); ++it)
        QVERIFY2(mixed.value(it.key()) == it.value(), qPrintable(it.key()));
    // The CSV file writes the numbers with this run's decimal mark.
    QVERIFY(QString::fromLatin1(mixed.value(QStringLiteral("750000001.2024.tableau1.csv")))
                .contains(QStringLiteral(";") + number + QStringLiteral(";")));
    // The workbook holds it as a number.
    QVERIFY(QString::fromLatin1(mixed.value(QStringLiteral("xl/worksheets/sheet1.xml")))
                .contains(QRegularExpression(QStringLiteral("<c r=\"B7\" s=\"\\d+\"><v>1200.5</v></c>"))));
}

QTEST_MAIN(OtherLocaleTest)
#include "tst_other_locale.moc"
