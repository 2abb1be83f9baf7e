// The workbook and the PDF document of a large table hold a row at a time (the PDF document the
// packed texts of the table being printed), not every cell of the year: the memory they take
// while writing stays far below what the table's cells would take held one by one.
#include "core/table_printer.h"
#include "handover/handover.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace tolka;

namespace {

constexpr int k_rows = 2000;
constexpr int k_columns = 300;

// A table of 600 000 numbers made as they are walked, never held.
StreamedTable large_table()
{
    StreamedBlock block{QString(), 1, 1, [](const std::function<void(const ShownRow&)>& take) {
                            ShownRow row;
                            for (int r = 0; r < k_rows; ++r) {
                                row.clear();
                                for (int c = 0; c < k_columns; ++c) {
                                    ShownCell cell;
                                    if (r == 0 || c == 0) {
                                        cell.text = cell.shown = QStringLiteral("Libellé %1").arg(r + c);
                                        cell.kind = r == 0 ? CellKind::Header : CellKind::Text;
                                    } else {
                                        cell.number = r * 1000.0 + c + 0.25;
                                        cell.text = QString::number(*cell.number);
                                        cell.shown = QStringLiteral("%1 %2").arg(r).arg(c, 3, 10, QLatin1Char('0'));
                                        cell.kind = CellKind::Whole;
                                    }
                                    row << cell;
                                }
                                take(row);
                            }
                        }};
    return StreamedTable{QStringLiteral("Tableau 2"), QStringLiteral("Tableau 2"), QStringLiteral("Titre"), {block}};
}

qint64 status_kb(const char* field)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(qstrlen(field)).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

// The peak resident memory that `write` adds to what the process holds, in MB.
template <typename Write>
double added_peak_mb(Write write)
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (!clear.open(QIODevice::WriteOnly) || clear.write("5") != 1)
        return -1;
    clear.close();
    const qint64 before = status_kb("VmRSS:");
    write();
    return (status_kb("VmHWM:") - before) / 1024.0;
}

} // namespace

class HandoverMemoryTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void written_a_row_at_a_time_data();
    void written_a_row_at_a_time();
};

void HandoverMemoryTest::initTestCase()
{
#if defined(__SANITIZE_ADDRESS__)
    QSKIP("the address sanitizer keeps freed memory aside: the figures mean nothing here");
#endif
}

void HandoverMemoryTest::written_a_row_at_a_time_data()
{
    QTest::addColumn<bool>("pdf");
    QTest::addColumn<double>("limit_mb");
    // 600 000 cells held one by one take well over 100 MB (their texts alone 40 MB).
    QTest::newRow("workbook") << false << 20.0;
    QTest::newRow("PDF document") << true << 30.0;
}

void HandoverMemoryTest::written_a_row_at_a_time()
{
    QFETCH(bool, pdf);
    QFETCH(double, limit_mb);
    QTemporaryDir dir;
    const QList<StreamedTable> tables{large_table()};
    const QString path = dir.filePath(pdf ? QStringLiteral("t.pdf") : QStringLiteral("t.xlsx"));
    std::optional<QString> problem = QStringLiteral("not written");
    const double mb = added_peak_mb([&] {
        problem = pdf ? write_pdf_file(tables, {QStringLiteral("Titre"), {}, {}}, path) : write_workbook_file(tables, path);
    });
    if (mb < 0)
        QSKIP("the kernel refused to reset the peak memory figure");
    QVERIFY2(!problem, qPrintable(problem.value_or(QString())));
    QVERIFY(QFile(path).size() > 100000);
    QVERIFY2(mb < limit_mb, qPrintable(QStringLiteral("%1 MB").arg(mb)));
}

QTEST_MAIN(HandoverMemoryTest)
#include "tst_handover_memory.moc"
