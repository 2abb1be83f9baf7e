#pragma once

#include <QList>
#include <QString>

namespace tolka {

class Database;
class UserInterface;

// One receiving clinical sub-section of a distributing sub-section (section 4 or 6).
struct DistributionLine {
    int nssi2 = -1;
    QString libelle;
    QString nbuo; // text of the work units, as the line's box holds it
};

// Brings the distributing sub-section's pairs into line with the year's clinical
// sub-sections (sections 1 and 2): a missing pair is inserted with 0, a pair whose receiver
// is no longer one of them is deleted. One transaction.
void sync_distribution_pairs(Database& db, const QString& finess, qint16 annee, int nssi1);

// The pairs with their receiver's label, in receiver number order.
QList<DistributionLine> load_distribution(Database& db, const QString& finess, qint16 annee, int nssi1);

// "Nbre total d'UO réparti : ... n'est pas égal au total déclaré : ... ."
QString distribution_mismatch_message(double distributed, const QString& declared);

// Returned by confirm_distribution when another program changed the distribution and the user
// kept its values: the window shows them again.
constexpr int k_distribution_reload = -2;

// OK: every line numeric (else its message and the index of the line), the sum equal to the
// declared number, then every line written in one transaction and "Données enregistrées".
// With `shown`, the lines are written only while the stored ones still hold what the window
// showed, else after the user's Oui (see save_unless_changed). Returns -1 when saved, the
// index of the line to give the focus to, k_distribution_reload, or lines.size() when nothing
// was saved for another reason.
int confirm_distribution(UserInterface& ui, Database& db, const QString& finess, qint16 annee, int nssi1,
                         const QList<DistributionLine>& lines, const QString& declared,
                         const QList<DistributionLine>* shown = nullptr);

} // namespace tolka
