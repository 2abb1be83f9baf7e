// tolka_bench_balance [--repeat N] [--dir FOLDER]
//
// Builds a year of 1 500 sub-sections (the default breakdown and more in every section), maps
// 2 000 functional units onto them, and writes a balance of 200 000 lines over 600 accounts
// (French amounts, debit and credit columns, a label). Then prints, as medians of N runs (3 by
// default), wall-clock and processor time of:
//   (a) reading the file, mapping its lines, planning what the import writes and making the
//       review's tables;
//   (b) a plain parse of the same file into (account, UF, amount) triples, and (a)/(b)
//       (target: (a) under 2 s, at most 3 times (b));
//   (c) applying it: the backup, the plan again and the writes, in one transaction (target under
//       1 s more);
// and the peak resident memory (target under 150 MB).

#include "support/establishment.h"
#include "support/measure.h"
#include "support/years.h"

#include "balance/balance_file.h"
#include "balance/balance_import.h"
#include "balance/balance_review.h"
#include "balance/uf_map.h"
#include "core/scripted_ui.h"
#include "core/working_state.h"
#include "data/database.h"
#include "setup/charge_rows.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>

#include <clocale>
#include <vector>

using namespace tolka;
using namespace tolka::bench;

namespace {

const QString k_finess = QStringLiteral("750000097");
constexpr qint16 k_year = 2024;
constexpr int k_subsections = 1500;
constexpr int k_ufs = 2000;
constexpr int k_accounts = 600;
constexpr int k_lines = 200000;

// Sub-sections added to the default breakdown, per section (none of section 2 shows "SMUR").
void add_subsections(Database& db, int count)
{
    Transaction tx(db);
    Query insert(db, QStringLiteral("INSERT INTO SSI (finess, annee, numSI, typeSSI, libelle) VALUES (?, ?, ?, ?, ?)"));
    const int sections[] = {1, 1, 1, 2, 4, 4, 6, 5, 3, 1};
    for (int i = 0; i < count; ++i) {
        const int numSI = sections[i % 10];
        insert.bind(k_finess).bind(k_year).bind(numSI).bind(1).bind(QStringLiteral("Sous-section %1").arg(i)).exec();
        insert_charge_row(db, k_finess, k_year, numSI, insert.last_insert_id().toInt());
    }
    tx.commit();
}

// 600 accounts under the default rules' prefixes (a few left out of the restatement).
QStringList accounts()
{
    const char* prefixes[] = {"6421", "6452", "64111", "6451", "621",  "6311", "60211", "6066", "6111", "6063",
                              "6132", "6262", "6611",  "6811", "6712", "7087", "7471",  "7718", "111",  "70611"};
    QStringList list;
    for (int i = 0; i < k_accounts; ++i)
        list << QString::fromLatin1(prefixes[i % 20]) + QString::number(i / 20).rightJustified(2, QLatin1Char('0'));
    return list;
}

QString french_amount(qint64 cents)
{
    QString units = QString::number(cents / 100);
    for (qsizetype at = units.size() - 3; at > 0; at -= 3)
        units.insert(at, QChar(0x00A0));
    return units + QLatin1Char(',') + QString::number(cents % 100).rightJustified(2, QLatin1Char('0'));
}

bool write_balance(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    const QStringList list = accounts();
    QString text = QStringLiteral("Compte;Libellé;UF;Débit;Crédit\r\n");
    for (int i = 0; i < k_lines; ++i) {
        const QString& account = list[int((qint64(i) * 7919) % k_accounts)];
        const qint64 cents = qint64(amount(i, 3) * 100) % 10000000;
        const bool credit = account.startsWith(QLatin1Char('7')) || account.startsWith(QLatin1String("111"));
        text += account + QStringLiteral(";Ligne de balance;UF") + QString::number((qint64(i) * 104729) % k_ufs)
                + QLatin1Char(';') + (credit ? QString() : french_amount(cents)) + QLatin1Char(';')
                + (credit ? french_amount(cents) : QString()) + QStringLiteral("\r\n");
    }
    return f.write(text.toUtf8()) > 0;
}

// The plain way: every line split on ";", the amount read as a number.
struct Triple {
    QString account;
    QString uf;
    double amount;
};

std::vector<Triple> plain_parse(const QString& path)
{
    std::vector<Triple> triples;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return triples;
    const QString text = QString::fromUtf8(f.readAll());
    const QStringList lines = text.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    triples.reserve(size_t(lines.size()));
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QStringList fields = lines[i].split(QLatin1Char(';'));
        const auto number = [](QString s) {
            s.remove(QChar(0x00A0));
            s.replace(QLatin1Char(','), QLatin1Char('.'));
            return s.toDouble();
        };
        triples.push_back({fields[0], fields[2], number(fields[3]) - number(fields[4])});
    }
    return triples;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    QTextStream out(stdout);
    QStringList args = app.arguments().mid(1);
    int repeat = 3;
    QString dir;
    for (qsizetype i = 0; i + 1 < args.size(); ++i) {
        if (args[i] == QLatin1String("--repeat"))
            repeat = qMax(1, args[i + 1].toInt());
        else if (args[i] == QLatin1String("--dir"))
            dir = args[i + 1];
    }
    QTemporaryDir temporary;
    if (dir.isEmpty())
        dir = temporary.path();

    WorkingState state;
    ScriptedUi ui;
    QString error;
    if (!configure(state, ui, dir, k_finess, k_year, &error)) {
        out << error << Qt::endl;
        return 1;
    }
    const int existing = state.base.scalar(QStringLiteral("SELECT count(*) FROM SSI")).toInt();
    add_subsections(state.base, k_subsections - existing);
    {
        Transaction tx(state.base);
        Query ssi(state.base, QStringLiteral("SELECT numSSI, numSI, libelle FROM SSI WHERE finess = ? AND annee = ? "
                                             "ORDER BY numSSI"));
        ssi.bind(k_finess).bind(k_year).exec();
        QList<int> numbers;
        while (ssi.next())
            if (!(ssi.value(1).toInt() == 2 && ssi.value(2).toString().contains(QLatin1String("SMUR"))))
                numbers << ssi.value(0).toInt();
        for (int uf = 0; uf < k_ufs; ++uf)
            map_uf(state.base, k_finess, k_year, QStringLiteral("UF%1").arg(uf), numbers[uf % numbers.size()]);
        tx.commit();
    }
    const QString path = dir + QStringLiteral("/balance.csv");
    if (!write_balance(path)) {
        out << "cannot write " << path << Qt::endl;
        return 1;
    }
    out << "balance: " << k_lines << " lines, " << QFile(path).size() / 1024 << " kB, " << k_ufs << " UFs, " << k_accounts
        << " accounts, " << state.base.scalar(QStringLiteral("SELECT count(*) FROM SSI")).toInt() << " sub-sections"
        << Qt::endl;

    reset_peak();
    Timings review, plain, apply;
    int reached = 0;
    int rows = 0;
    for (int r = 0; r < repeat; ++r) {
        measure(review, [&] {
            const BalanceReadResult read = read_balance(path);
            const BalancePlan plan = plan_balance_import(state.base, k_finess, k_year, *read.data);
            const ShownBlock amounts = review_amounts(plan);
            const ShownBlock unmapped = review_unmapped(plan);
            reached = int(plan.subsections.size());
            rows = int(amounts.rows.size() + unmapped.rows.size());
        });
        measure(plain, [&] { plain_parse(path); });
        const BalanceReadResult read = read_balance(path);
        measure(apply, [&] { apply_balance_import(state, ui, *read.data, false); });
    }
    const auto line = [&](const char* name, const Timings& t) {
        out << name << ": " << QString::number(t.wall_median(), 'f', 0) << " ms wall, "
            << QString::number(t.cpu_median(), 'f', 0) << " ms processor" << Qt::endl;
    };
    out << "sub-sections reached: " << reached << ", rows of the review: " << rows << "; last message: " << ui.last_text()
        << Qt::endl;
    line("(a) read, map, plan", review);
    line("(b) plain parse", plain);
    out << "(a)/(b): " << QString::number(review.wall_median() / plain.wall_median(), 'f', 2) << " wall, "
        << QString::number(review.cpu_median() / plain.cpu_median(), 'f', 2) << " processor" << Qt::endl;
    line("(c) apply", apply);
    out << "peak memory: " << QString::number(peak_kb() / 1024.0, 'f', 1) << " MB" << Qt::endl;
    return 0;
}
