#pragma once

#include <QList>
#include <QString>

namespace tolka {
class Database;
}

namespace tolka::bench {

struct Shape {
    int clinical = 0; // sections 1 and 2
    int medico = 0;   // sections 4 and 6
    int section6 = 0;
    int charge_rows = 0;
};

// How many sub-sections each section gets, and how many clinical sub-sections each
// medico-technical one gives work units to (0: every one).
struct Sizes {
    int section[6] = {200, 200, 10, 75, 30, 75};
    int receivers = 0;
};

// The benchmark establishment for one year: by default 400 sub-sections in sections 1 and 2,
// 150 in sections 4 and 6, 30 in section 5, 10 in section 3, every amount filled, every one of
// the 60 000 pairs of work units. Replaces the year's sub-sections, charges and pairs, and
// fills its reconciliation row when there is one. One transaction.
Shape build_establishment(Database& db, const QString& finess, qint16 year, const Sizes& sizes = Sizes());

// 1 500 sub-sections in the proportions of a large establishment (500 in each clinical
// section, 200 in each medico-technical one, 75 in logistics, 25 in the structure), each
// clinical one receiving the work units of 20: the year of the review benchmarks.
Sizes review_sizes();

// A deterministic spread of amounts with cents.
double amount(int seed, int k);

QString fixed(double value, int decimals);
QString whole_text(qint64 value);

// Peak resident memory in kB since the last reset (VmHWM); the reset may be refused.
qint64 peak_kb();
bool reset_peak();
double median(QList<double> v);

} // namespace tolka::bench
