#pragma once

#include "review/referential.h"
#include "staff/staff_fixture.h"

namespace tolka::test {

// The same kind of two years, stored: "Médecine" up from 1 200 to 1 250 (a positive exceptional
// credit is a deduction, as in the charges window), its cost per work unit down from 12 to 10;
// "Pédiatrie" without charges in 2023; in section 4 "Bloc" new in 2024 with a referential's
// range and "Radiologie" removed.
struct StoredYears : StaffFixture {
    StoredYears()
    {
        for (const char* table : {"SSI", "charge", "effmed", "effnonmed"})
            w.db().exec(QStringLiteral("DELETE FROM ") + QLatin1String(table));
        int s = add_subsection(1, 1, QStringLiteral("Médecine"), 2023);
        set_charge(s, QStringLiteral("groupe1"), 1000);
        set_charge(s, QStringLiteral("groupe2"), 200);
        set_charge(s, QStringLiteral("nbuo"), 100);
        add_subsection(1, 1, QStringLiteral("Pédiatrie"), 2023);
        s = add_subsection(4, 2, QStringLiteral("Radiologie"), 2023);
        set_charge(s, QStringLiteral("groupe3"), 300);
        set_charge(s, QStringLiteral("nbuo"), 30);

        s = add_subsection(1, 1, QStringLiteral("Médecine"));
        set_charge(s, QStringLiteral("groupe1"), 1100);
        set_charge(s, QStringLiteral("groupe2"), 200);
        set_charge(s, QStringLiteral("credexc"), 50);
        set_charge(s, QStringLiteral("nbuo"), 125);
        s = add_subsection(1, 1, QStringLiteral("Pédiatrie"));
        set_charge(s, QStringLiteral("groupe4"), 100.4);
        set_charge(s, QStringLiteral("nbuo"), 3);
        s = add_subsection(4, 1, QStringLiteral("Bloc"));
        set_charge(s, QStringLiteral("groupe2"), 500);
        set_charge(s, QStringLiteral("groupe3"), 100.5);
        set_charge(s, QStringLiteral("nbuo"), 50);
        store_referential(w.db(), {{QStringLiteral("Bloc"), QString(), 8, 11, 15}});
    }
};

} // namespace tolka::test
