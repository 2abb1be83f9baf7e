#pragma once

#include "core/generated_files.h"
#include "data/database.h"
#include "setup/charge_rows.h"
#include "support/workspace.h"

#include <QFile>
#include <QStringList>
#include <QVariant>

namespace tolka::test {

// A configured establishment-year with helpers to add sub-sections and staff rows.
struct StaffFixture {
    Workspace w;

    StaffFixture() { w.configure(); }

    // A sub-section of the current year (or of `year`) with its charge row; returns its numSSI.
    int add_subsection(int numSI, int type, const QString& label, int year = 0)
    {
        const qint16 annee = qint16(year ? year : w.state.annee_courante);
        Query q(w.db(), QStringLiteral("INSERT INTO SSI (finess, annee, numSI, typeSSI, libelle) VALUES (?, ?, ?, ?, ?)"));
        q.bind(w.state.finess_courant).bind(annee).bind(numSI).bind(type).bind(label).exec();
        const int numSSI = q.last_insert_id().toInt();
        insert_charge_row(w.db(), w.state.finess_courant, annee, numSI, numSSI);
        return numSSI;
    }

    void set_charge(int numSSI, const QString& column, double amount)
    {
        w.db().exec(QStringLiteral("UPDATE charge SET ") + column + QStringLiteral(" = ? WHERE numSSI = ?"),
                    {amount, numSSI});
    }

    // ph, internes, assist, nbvac, HospitaloU.
    void add_effmed(int numSSI, const QVariantList& counts, int year = 0)
    {
        w.db().exec(QStringLiteral("INSERT INTO effmed (finess, annee, numSSI, ph, internes, assist, nbvac, HospitaloU) "
                                   "VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                    QVariantList{w.state.finess_courant, year ? year : w.state.annee_courante, numSSI} + counts);
    }

    // adm, sgn, reed, medt, ouvr, ces.
    void add_effnonmed(int numSSI, int numcatpers, const QVariantList& counts, int year = 0)
    {
        w.db().exec(QStringLiteral("INSERT INTO effnonmed (finess, annee, numSSI, numcatpers, adm, sgn, reed, medt, "
                                   "ouvr, ces) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                    QVariantList{w.state.finess_courant, year ? year : w.state.annee_courante, numSSI, numcatpers} + counts);
    }
};

// The lines of a generated file, which must be Windows-1252 text with CR LF after every line.
inline QStringList file_lines(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {QStringLiteral("<missing file>")};
    const QString text = decode_windows1252(file.readAll());
    if (!text.endsWith(QLatin1String("\r\n")))
        return {QStringLiteral("<no final CR LF>")};
    QStringList lines = text.split(QStringLiteral("\r\n"));
    lines.removeLast();
    return lines;
}

} // namespace tolka::test
