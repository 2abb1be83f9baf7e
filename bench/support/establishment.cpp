/*
 * Fills one establishment-year with synthetic rows and holds the number, memory and median helpers
 * shared by the benchmarks. build_establishment() clears the year, inserts each sub-section with
 * its charge row, and only then pairs sub-sections of sections 4 and 6 with those of sections 1
 * and 2, because the pairing needs both complete lists of ids. Amounts come from amount() and a
 * running seed, so equal sizes give equal figures on every build.
 */
#include "support/establishment.h"

#include "data/database.h"

#include <QFile>
#include <QLocale>

#include <algorithm>

namespace tolka::bench {

// The C locale keeps a point as decimal separator and no digit grouping whatever the user's
// settings: 1234.5 with 2 decimals gives "1234.50".
QString fixed(double value, int decimals)
{
    return QLocale::c().toString(value, 'f', decimals);
}

QString whole_text(qint64 value)
{
    return QLocale::c().toString(value);
}

// A deterministic spread of amounts with cents.
double amount(int seed, int k)
{
    // The remainder scatters neighbouring seeds: seed 1 and k 2 give 217377 % 100003 = 17371,
    // hence 17371 * 1.37 + 0.71 = 23798.98. For non-negative arguments the result is never
    // negative and stays below 123300; the products must fit in an int.
    const int x = (seed * 7919 + k * 104729) % 100003;
    return (x % 90000) * 1.37 + (x % 100) / 100.0;
}

Shape build_establishment(Database& db, const QString& finess, qint16 year, const Sizes& sizes)
{
    Transaction tx(db);
    // The year starts empty: the sub-sections below replace the default breakdown.
    db.exec(QStringLiteral("DELETE FROM SSI WHERE finess = ? AND annee = ?"), {finess, year});
    db.exec(QStringLiteral("DELETE FROM charge WHERE finess = ? AND annee = ?"), {finess, year});
    db.exec(QStringLiteral("DELETE FROM ssi_repuo WHERE finess = ? AND annee = ?"), {finess, year});
    db.exec(QStringLiteral("UPDATE recollement SET compte603 = 125000.5, compte672 = 3400, compte675 = 780.25, "
                           "medgratuit = 1500, autres_dep = 2200.75 WHERE finess = ? AND annee = ?"),
            {finess, year});

    struct Group {
        int numSI;
        QList<int> types;
        int count;
        QString name;
    };
    const QList<Group> groups = {
        {1, {1, 2, 3, 4}, sizes.section[0], QStringLiteral("Clinique MCO")},
        {2, {1, 2}, sizes.section[1], QStringLiteral("Clinique")},
        {3, {1}, sizes.section[2], QStringLiteral("Structure")},
        {4, {1, 2, 3, 4}, sizes.section[3], QStringLiteral("Médico-technique")},
        {5, {1, 2}, sizes.section[4], QStringLiteral("Logistique")},
        {6, {1, 2}, sizes.section[5], QStringLiteral("Spécifique")},
    };
    Query insert_ssi(db, QStringLiteral("INSERT INTO SSI (finess, annee, numSI, typeSSI, libelle) VALUES (?, ?, ?, ?, ?)"));
    Query insert_charge(
        db, QStringLiteral("INSERT INTO charge (finess, annee, numSI, numSSI, groupe1, groupe2, groupe3, groupe4, credexc, "
                           "recsubs, recsubs_smur, repr111, recsubs_aut, nbuo, ces, persmed, UO, persmed_b, med_ded_mad, "
                           "med_suppl_mad, reconst_hono, recsubs_pmed, persnonmed, persnonmed_b, nmed_ded_mad, "
                           "nmed_suppl_mad, recsubs_pnmed) "
                           "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    QList<int> distributing;
    QList<int> receiving;
    Shape shape;
    int seed = 1;
    for (const Group& g : groups) {
        // The seed runs on across the groups while i restarts at 1 in each, so sub-sections with
        // the same number in different sections still get different amounts.
        for (int i = 1; i <= g.count; ++i, ++seed) {
            // As i starts at 1, the second type comes first: with four types the order is 2, 3, 4,
            // 1, then round again.
            const int type = g.types.at(i % g.types.size());
            insert_ssi.bind(finess)
                .bind(year)
                .bind(g.numSI)
                .bind(type)
                .bind(QStringLiteral("%1 n°%2").arg(g.name).arg(i))
                .exec();
            // The id given by the database links the charge row and the work-unit pairs to this
            // sub-section, so its insertion has to come first.
            const int numSSI = insert_ssi.last_insert_id().toInt();
            // These three are negative, and their sum is bound as recsubs, so that the total
            // agrees with its parts; groupe1 is likewise persmed plus persnonmed.
            const double smur = -amount(seed, 7) / 50, repr = -amount(seed, 8) / 40, aut = -amount(seed, 9) / 30;
            const double persmed = amount(seed, 10), persnonmed = amount(seed, 11);
            insert_charge.bind(finess).bind(year).bind(g.numSI).bind(numSSI);
            insert_charge.bind(persmed + persnonmed).bind(amount(seed, 2)).bind(amount(seed, 3)).bind(amount(seed, 4));
            insert_charge.bind(-amount(seed, 5) / 20).bind(smur + repr + aut).bind(smur).bind(repr).bind(aut);
            insert_charge.bind(1000 + seed % 977).bind(amount(seed, 12) / 10).bind(persmed).bind(QStringLiteral("Journées"));
            insert_charge.bind(qRound(persmed))
                .bind(0)
                .bind(0)
                .bind(0)
                .bind(0)
                .bind(persnonmed)
                .bind(qRound(persnonmed))
                .bind(0)
                .bind(0)
                .bind(0)
                .exec();
            ++shape.charge_rows;
            if (g.numSI == 1 || g.numSI == 2) {
                receiving << numSSI;
                ++shape.clinical;
            } else if (g.numSI == 4 || g.numSI == 6) {
                distributing << numSSI;
                ++shape.medico;
                if (g.numSI == 6)
                    ++shape.section6;
            }
        }
    }
    Query insert_pair(db,
                      QStringLiteral("INSERT INTO ssi_repuo (finess, annee, nssi1, nssi2, nbuo) VALUES (?, ?, ?, ?, ?)"));
    int k = 0;
    // Capped at the number of receivers, so no distributor is paired twice with the same one. With
    // no receiver at all this is 0 and the inner loop, with its remainder by the list size, never
    // runs.
    const qsizetype receivers = sizes.receivers > 0 ? std::min<qsizetype>(sizes.receivers, receiving.size())
                                                    : receiving.size();
    // With 400 distributors, 1000 receivers and 20 each, distributor 0 takes positions 0 to 19 and
    // distributor 1 takes 20 to 39; the list is gone round 8 times.
    for (qsizetype i = 0; i < distributing.size(); ++i)
        for (qsizetype j = 0; j < receivers; ++j) {
            // Each distributor's receivers start further along the list, so that all receive.
            const int to = receiving.at((i * receivers + j) % receiving.size());
            // The units cycle from 0.5 up to 26, then 0 on each 53rd pair.
            insert_pair.bind(finess).bind(year).bind(distributing.at(i)).bind(to).bind((++k % 53) * 0.5).exec();
        }
    tx.commit();
    return shape;
}

// Peak resident memory in kB since the last reset (VmHWM); the reset may be refused.
qint64 peak_kb()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    // Files under /proc report a size of 0, so the text is read whole rather than until atEnd(). A
    // line such as "VmHWM:   5120 kB" yields 5120.
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

// Call it just before the work to be measured, and peak_kb() just after.
bool reset_peak()
{
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    return f.open(QIODevice::WriteOnly) && f.write("5") == 1;
}

// Sorts its own copy, so the caller's list keeps its order. An even count gives the upper middle
// value: 1, 2, 3, 4 gives 3.
double median(QList<double> v)
{
    std::sort(v.begin(), v.end());
    return v.isEmpty() ? 0.0 : v.at(v.size() / 2);
}

Sizes review_sizes()
{
    Sizes sizes;
    const int shares[6] = {500, 500, 25, 200, 75, 200};
    std::copy(std::begin(shares), std::end(shares), std::begin(sizes.section));
    sizes.receivers = 20;
    return sizes;
}

} // namespace tolka::bench
