#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

namespace tolka {

class Database;

// The columns of a sub-section's charge row that an account's lines may go to, and "hors"
// (left out of the restatement).
const QStringList& balance_targets();
inline QString left_out_target()
{
    return QStringLiteral("hors");
}
// The caption of a target as the entry windows show it.
QString target_caption(const QString& target);

struct AccountRule {
    QString prefixe; // digits
    QString cible;   // one of balance_targets()
    QString libelle; // where the rule comes from, or what it is for
};

// The rules, by prefix.
QList<AccountRule> load_account_rules(Database& db);
// Replaces every rule (inside the caller's transaction).
void replace_account_rules(Database& db, const QList<AccountRule>& rules);
// Adds the rule, or replaces the one of the same prefix.
void set_account_rule(Database& db, const AccountRule& rule);

// "PREFIXE;CIBLE;LIBELLÉ", one line per rule.
QStringList account_rule_lines(const QList<AccountRule>& rules);
// Reads a file of such lines, checked whole: empty lines are skipped; a bad prefix, an
// unknown target or a prefix given twice refuses it, naming the line.
struct ParsedRules {
    QList<AccountRule> rules;
    QString problem;
};
ParsedRules parse_account_rules(const QString& text);

// The target of an account: the rule with the longest prefix of its digits; empty when none.
class RuleMatcher {
public:
    explicit RuleMatcher(const QList<AccountRule>& rules);
    QString target_of(const QString& digits) const;

private:
    QHash<QString, QString> m_targets;
    qsizetype m_longest = 0;
};

} // namespace tolka
