/*
 * Builds a workspace with two configured years of one establishment and lets a test spoil them one
 * short text at a time. apply() splits the text, picks a branch by its operation and writes to the
 * tables, through set() for amounts and through the referential's own load and store functions for
 * its rows. Labels are turned into numbers by numSSI() at each call, so a sub-section must be
 * addressed by the label it has at that moment. Changes pile up in the same workspace.
 */
#pragma once

// A year that passes every control (2024, with its previous year 2023 holding the same
// amounts), and the changes that give it one fault at a time.

#include "review/referential.h"
#include "support/workspace.h"

#include <QStringList>
#include <QTest>

namespace tolka::test {

inline const QString k_controls_finess = QStringLiteral("750000001");

struct ControlsYear {
    ControlsYear()
    {
        // 2024 is configured last, and it is the year whose files the tests expect from ws.state
        // and the command. Both years hold 1000, a variation of 0 %.
        ws.configure(k_controls_finess, 2023);
        set(2023, QStringLiteral("Médecine"), QStringLiteral("groupe2"), 1000);
        ws.configure(k_controls_finess, 2024, QStringLiteral("Centre hospitalier de test"), true);
        set(2024, QStringLiteral("Médecine"), QStringLiteral("groupe2"), 1000);
    }

    int numSSI(int year, const QString& label)
    {
        return ws
            .scalar(QStringLiteral("SELECT numSSI FROM SSI WHERE finess = ? AND annee = ? AND libelle = ?"),
                    {k_controls_finess, year, label})
            .toInt();
    }

    // The column name is pasted into the SQL, since only values can be bound, and must be a real
    // column of charge. The WHERE has no year: the number found for that year's label confines the
    // change. Without a charge row, as after nocharge, nothing is updated.
    void set(int year, const QString& label, const QString& column, const QVariant& value)
    {
        ws.db().exec(QStringLiteral("UPDATE charge SET %1 = ? WHERE numSSI = ?").arg(column), {value, numSSI(year, label)});
    }

    // One change, written "OPERATION:LABEL:COLUMN=VALUE" (2024 unless the operation says 2023):
    //   charge:Médecine:groupe2=1000 (a value that is no number is stored as a text, an empty
    //   one as NULL), charge2023:..., effmed:Structure:ph=2,
    //   effnonmed:Structure:sgn=1 (category 2), repuo:Laboratoires:Médecine=90,
    //   nocharge:Structure, noclinical, norecollement,
    //   referentiel:Laboratoires:B=10 (a row of the referential: activity, nature, bas = value,
    //   médian = 2 × value, haut = 3 × value; an empty activity or nature is written "-").
    void apply(const QString& change)
    {
        // value() gives an empty string for a missing part, so "norecollement" needs no colons.
        const QStringList parts = change.split(QLatin1Char(':'));
        const QString op = parts.value(0);
        const QString label = parts.value(1);
        const QStringList assignment = parts.value(2).split(QLatin1Char('='));
        const QString column = assignment.value(0);
        bool number = false;
        const double value = assignment.value(1).toDouble(&number);
        Database& db = ws.db();
        if (op == QLatin1String("charge") || op == QLatin1String("charge2023")) {
            set(op == QLatin1String("charge") ? 2024 : 2023, label, column,
                number                          ? QVariant(value)
                : assignment.value(1).isEmpty() ? QVariant()
                                                : QVariant(assignment.value(1)));
        } else if (op == QLatin1String("effmed")) {
            // The row starts with zeros, then the one named column is set.
            db.exec(QStringLiteral("INSERT INTO effmed (finess, annee, numSSI, ph, internes, assist, nbvac, HospitaloU) "
                                   "VALUES (?, 2024, ?, 0, 0, 0, 0, 0)"),
                    {k_controls_finess, numSSI(2024, label)});
            db.exec(QStringLiteral("UPDATE effmed SET %1 = ? WHERE numSSI = ?").arg(column), {value, numSSI(2024, label)});
        } else if (op == QLatin1String("effnonmed")) {
            db.exec(QStringLiteral("INSERT INTO effnonmed (finess, annee, numSSI, numcatpers, adm, sgn, reed, medt, ouvr, "
                                   "ces) VALUES (?, 2024, ?, 2, 0, 0, 0, 0, 0, 0)"),
                    {k_controls_finess, numSSI(2024, label)});
            db.exec(QStringLiteral("UPDATE effnonmed SET %1 = ? WHERE numSSI = ?").arg(column),
                    {value, numSSI(2024, label)});
        } else if (op == QLatin1String("repuo")) {
            // Here the word before "=" is the label of the receiving sub-section, not a column.
            db.exec(QStringLiteral("INSERT INTO ssi_repuo (finess, annee, nssi1, nssi2, nbuo) VALUES (?, 2024, ?, ?, ?)"),
                    {k_controls_finess, numSSI(2024, label), numSSI(2024, column), value});
        } else if (op == QLatin1String("nocharge")) {
            db.exec(QStringLiteral("DELETE FROM charge WHERE numSSI = ?"), {numSSI(2024, label)});
        } else if (op == QLatin1String("noclinical")) {
            // Charges go first, so that none is left without its sub-section.
            db.exec(QStringLiteral("DELETE FROM charge WHERE annee = 2024 AND numSI IN (1, 2)"));
            db.exec(QStringLiteral("DELETE FROM SSI WHERE annee = 2024 AND numSI IN (1, 2)"));
        } else if (op == QLatin1String("referentiel")) {
            const auto dash = [](const QString& text) { return text == QLatin1String("-") ? QString() : text; };
            // The list is stored as a whole, so the rows already there are read back first; two
            // such changes in one test both count.
            QList<ReferentialRow> rows = load_referential(db).rows();
            rows << ReferentialRow{dash(label), dash(column), value, 2 * value, 3 * value};
            store_referential(db, rows);
        } else if (op == QLatin1String("norecollement")) {
            db.exec(QStringLiteral("DELETE FROM recollement WHERE annee = 2024"));
        } else {
            // QFAIL records the failure and leaves apply() only: the calling test goes on.
            QFAIL(qPrintable(QStringLiteral("unknown change ") + change));
        }
    }

    Workspace ws;
};

} // namespace tolka::test
