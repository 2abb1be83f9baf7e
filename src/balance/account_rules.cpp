/*
 * Decides which charge column an account's amounts go to, from rules that pair a digit prefix with
 * a target. The rules live in the regle_compte table and can also be written out and read back as
 * semicolon-separated lines, which are checked before a list is handed over. balance_targets() is
 * the list a target is checked against when such text is parsed; the functions that write to the
 * database check nothing themselves. A RuleMatcher is built from a loaded list and keeps its own
 * copy, so later changes to the table need a new matcher.
 */
#include "balance/account_rules.h"

#include "data/database.h"

namespace tolka {

namespace {

// Compares with '0' to '9' rather than calling QChar::isDigit, which also accepts the digits of
// other scripts. Empty text is refused because target_of() never tries a prefix of length zero.
bool all_digits(const QString& text)
{
    if (text.isEmpty())
        return false;
    for (QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

} // namespace

const QStringList& balance_targets()
{
    static const QStringList targets = {
        QStringLiteral("persmed_b"), QStringLiteral("persnonmed_b"),
        QStringLiteral("ces"),       QStringLiteral("groupe2"),
        QStringLiteral("groupe3"),   QStringLiteral("groupe4"),
        QStringLiteral("credexc"),   QStringLiteral("recsubs_smur"),
        QStringLiteral("repr111"),   QStringLiteral("recsubs_aut"),
        left_out_target(),
    };
    return targets;
}

// A target without a caption is shown under its raw name, so a new entry in balance_targets()
// needs one here too.
QString target_caption(const QString& target)
{
    static const QHash<QString, QString> captions = {
        {QStringLiteral("persmed_b"), QStringLiteral("Personnel médical, charges brutes")},
        {QStringLiteral("persnonmed_b"), QStringLiteral("Personnel non médical, charges brutes")},
        {QStringLiteral("ces"), QStringLiteral("Total emplois aidés")},
        {QStringLiteral("groupe2"), QStringLiteral("Groupe 2")},
        {QStringLiteral("groupe3"), QStringLiteral("Groupe 3")},
        {QStringLiteral("groupe4"), QStringLiteral("Groupe 4")},
        {QStringLiteral("credexc"), QStringLiteral("Crédits Exception.")},
        {QStringLiteral("recsubs_smur"), QStringLiteral("Gr.II de SMUR")},
        {QStringLiteral("repr111"), QStringLiteral("Reprise sur compte 111")},
        {QStringLiteral("recsubs_aut"), QStringLiteral("Autre Gr.III et IV")},
        {QStringLiteral("hors"), QStringLiteral("Hors retraitement")},
    };
    return captions.value(target, target);
}

QList<AccountRule> load_account_rules(Database& db)
{
    QList<AccountRule> rules;
    Query q(db, QStringLiteral("SELECT prefixe, cible, libelle FROM regle_compte ORDER BY prefixe"));
    q.exec();
    while (q.next())
        rules << AccountRule{q.value(0).toString(), q.value(1).toString(), q.value(2).toString()};
    return rules;
}

// Between the delete and the last insert the table is incomplete; only the caller's transaction
// lets a failure in the middle restore the old rules.
void replace_account_rules(Database& db, const QList<AccountRule>& rules)
{
    db.exec(QStringLiteral("DELETE FROM regle_compte"));
    Query insert(db, QStringLiteral("INSERT INTO regle_compte (prefixe, cible, libelle) VALUES (?, ?, ?)"));
    for (const AccountRule& r : rules)
        insert.bind(r.prefixe).bind(r.cible).bind(r.libelle).exec();
}

// OR REPLACE removes a row only when it conflicts on a unique key, so replacing by prefix relies
// on prefixe being unique in the table.
void set_account_rule(Database& db, const AccountRule& rule)
{
    db.exec(QStringLiteral("INSERT OR REPLACE INTO regle_compte (prefixe, cible, libelle) VALUES (?, ?, ?)"),
            {rule.prefixe, rule.cible, rule.libelle});
}

QStringList account_rule_lines(const QList<AccountRule>& rules)
{
    QStringList lines;
    for (const AccountRule& r : rules)
        lines << r.prefixe + QLatin1Char(';') + r.cible + QLatin1Char(';') + r.libelle;
    return lines;
}

ParsedRules parse_account_rules(const QString& text)
{
    ParsedRules parsed;
    // Prefix to the line that first gave it, for the duplicate message.
    QHash<QString, int> seen;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i) {
        QString line = lines[i];
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (line.trimmed().isEmpty())
            continue;
        // The split keeps empty lines, so this number matches what an editor shows.
        const int number = i + 1;
        // Drops the rules already gathered, so a refused text never yields a partial list.
        const auto refuse = [&](const QString& reason) {
            parsed.rules.clear();
            parsed.problem = QStringLiteral("ligne %1 : %2").arg(number).arg(reason);
            return parsed;
        };
        const QStringList fields = line.split(QLatin1Char(';'));
        if (fields.size() < 2)
            return refuse(QStringLiteral("la ligne n'a pas la forme PREFIXE;CIBLE;LIBELLÉ"));
        const QString prefix = fields[0].trimmed();
        const QString target = fields[1].trimmed();
        if (!all_digits(prefix))
            return refuse(QStringLiteral("le préfixe « %1 » n'est pas fait de chiffres").arg(prefix));
        if (!balance_targets().contains(target))
            return refuse(QStringLiteral("la cible « %1 » est inconnue").arg(target));
        if (seen.contains(prefix))
            return refuse(QStringLiteral("le préfixe %1 figure déjà ligne %2").arg(prefix).arg(seen.value(prefix)));
        seen.insert(prefix, number);
        // Everything after the second semicolon is the label: "60;groupe2;a;b" gives the label
        // "a;b", and "60;groupe2" an empty one.
        parsed.rules << AccountRule{prefix, target, fields.mid(2).join(QLatin1Char(';')).trimmed()};
    }
    if (parsed.rules.isEmpty())
        parsed.problem = QStringLiteral("le fichier ne contient aucune règle");
    return parsed;
}

// When two rules share a prefix, the later one wins.
RuleMatcher::RuleMatcher(const QList<AccountRule>& rules)
{
    for (const AccountRule& r : rules) {
        m_targets.insert(r.prefixe, r.cible);
        m_longest = qMax(m_longest, r.prefixe.size());
    }
}

QString RuleMatcher::target_of(const QString& digits) const
{
    // Goes from the longest possible prefix down, so the first hit is the most specific rule. With
    // rules 64 and 6411, account 64118 starts at four digits and hits 6411, while 645 fails at
    // three digits and hits 64.
    for (qsizetype n = qMin(digits.size(), m_longest); n > 0; --n) {
        const auto found = m_targets.constFind(digits.left(n));
        if (found != m_targets.constEnd())
            return *found;
    }
    return QString();
}

} // namespace tolka
