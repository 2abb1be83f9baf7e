/*
 * Checks the account rules at three points: choosing the target of an account from its longest
 * matching prefix, reading rules from text, and storing the default rules in a database. The two
 * functions ending in _data fill a table of rows, and Qt Test runs the function of the same name
 * once for each row. The matching tests take their rules from the database of a fresh workspace,
 * so they also depend on the default rules having been stored there. The last two tests compare
 * stored rules with the text form and with the built-in list.
 */
#include "balance/account_rules.h"
#include "data/reference_data.h"
#include "support/workspace.h"

#include <QTest>

using namespace tolka;

class TestBalanceRules : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void longest_prefix_data();
    void longest_prefix();
    void rules_files_data();
    void rules_files();
    void default_rules_are_stored();
    void older_database_receives_the_default_rules();
};

void TestBalanceRules::longest_prefix_data()
{
    QTest::addColumn<QString>("account");
    QTest::addColumn<QString>("target");
    // Over the default rules of a new database.
    QTest::newRow("medical staff") << "64211"
                                   << "persmed_b";
    // The fourth digit decides here: 6452 leads to medical staff, while 6451 and 6453 below lead
    // to non-medical staff, so a rule cut to 645 could not serve all three rows.
    QTest::newRow("medical social charges") << "64521"
                                            << "persmed_b";
    QTest::newRow("non-medical social charges") << "6451"
                                                << "persnonmed_b";
    QTest::newRow("other social charges of 645") << "6453"
                                                 << "persnonmed_b";
    QTest::newRow("non-medical staff") << "64111"
                                       << "persnonmed_b";
    QTest::newRow("outside staff") << "6211"
                                   << "persnonmed_b";
    QTest::newRow("other outside services") << "6231"
                                            << "groupe3";
    QTest::newRow("medical purchases") << "60211"
                                       << "groupe2";
    QTest::newRow("other purchases") << "6063"
                                     << "groupe3";
    // This account and the next share the digits 61561 and part at the sixth, 1 against 2. Only a
    // prefix of at least six digits can send the first to groupe2 without taking the second along.
    QTest::newRow("medical maintenance, six digits") << "6156111"
                                                     << "groupe2";
    QTest::newRow("maintenance, five digits only") << "615612"
                                                   << "groupe3";
    QTest::newRow("financial charges") << "6611"
                                       << "groupe4";
    QTest::newRow("account 111") << "1110"
                                 << "repr111";
    QTest::newRow("other class 1") << "1021"
                                   << "hors";
    QTest::newRow("class 4") << "4011"
                             << "hors";
    QTest::newRow("exceptional products") << "7718"
                                          << "credexc";
    QTest::newRow("activity receipts") << "70611"
                                       << "hors";
    QTest::newRow("annex activities") << "7087"
                                      << "recsubs_aut";
    QTest::newRow("class 8, no rule") << "801"
                                      << "";
    QTest::newRow("69, no rule") << "695"
                                 << "";
    // A rule applies only when the account holds all its digits, so a bare 6 matches nothing. No
    // match gives an empty target, not an error.
    QTest::newRow("shorter than every rule") << "6"
                                             << "";
}

void TestBalanceRules::longest_prefix()
{
    QFETCH(QString, account);
    QFETCH(QString, target);
    test::Workspace ws;
    const RuleMatcher rules(load_account_rules(ws.db()));
    QCOMPARE(rules.target_of(account), target);
}

void TestBalanceRules::rules_files_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("problem");
    QTest::addColumn<int>("rules");
    // The literal is cut after \xa9 because the next letter, d, is also a hexadecimal digit and
    // would be read as part of the escape. The label holds a semicolon on purpose: only the first
    // two separate fields.
    QTest::newRow("good, blank lines and CR LF") << "6;groupe3;tout\r\n\r\n642;persmed_b;m\xc3\xa9"
                                                    "d;ecins\r\n"
                                                 << "" << 2;
    QTest::newRow("unknown target") << "6;groupe3;x\n7;recettes;y\n"
                                    << QString::fromUtf8("ligne 2 : la cible « recettes » est inconnue") << 0;
    QTest::newRow("prefix with a letter") << "6A;groupe3;x\n"
                                          << QString::fromUtf8("ligne 1 : le préfixe « 6A » n'est pas fait de chiffres")
                                          << 0;
    QTest::newRow("empty prefix") << ";groupe3;x\n"
                                  << QString::fromUtf8("ligne 1 : le préfixe «  » n'est pas fait de chiffres") << 0;
    QTest::newRow("prefix twice") << "6;groupe3\n\n6;groupe4\n"
                                  << QString::fromUtf8("ligne 3 : le préfixe 6 figure déjà ligne 1") << 0;
    QTest::newRow("one field") << "6\n"
                               << QString::fromUtf8("ligne 1 : la ligne n'a pas la forme PREFIXE;CIBLE;LIBELLÉ") << 0;
    QTest::newRow("no rule") << "\n\n"
                             << "le fichier ne contient aucune règle" << 0;
}

void TestBalanceRules::rules_files()
{
    QFETCH(QString, text);
    QFETCH(QString, problem);
    QFETCH(int, rules);
    const ParsedRules parsed = parse_account_rules(text);
    QCOMPARE(parsed.problem, problem);
    QCOMPARE(parsed.rules.size(), rules);
    // Only the good row expects two rules, so the count is enough to single it out for the label
    // check.
    if (rules == 2)
        QCOMPARE(parsed.rules.last().libelle, QString::fromUtf8("méd;ecins"));
}

void TestBalanceRules::default_rules_are_stored()
{
    // Every default rule names a known target and says where it comes from; what is written
    // out reads back the same.
    test::Workspace ws;
    const QList<AccountRule> rules = load_account_rules(ws.db());
    QVERIFY(rules.size() > 30);
    for (const AccountRule& r : rules) {
        QVERIFY2(balance_targets().contains(r.cible), qPrintable(r.prefixe));
        QVERIFY2(!r.libelle.isEmpty(), qPrintable(r.prefixe));
    }
    // The rules go out to text and back in, then both sides are compared as lines, which covers
    // prefix, target and label together.
    const ParsedRules again = parse_account_rules(account_rule_lines(rules).join(QLatin1Char('\n')));
    QVERIFY(again.problem.isEmpty());
    QCOMPARE(account_rule_lines(again.rules), account_rule_lines(rules));
}

void TestBalanceRules::older_database_receives_the_default_rules()
{
    // A database of the version before the balance import: its next start adds the two
    // tables, the default rules in the first.
    test::Workspace ws;
    // The workspace starts with the current tables, so an older database is imitated by dropping
    // both and lowering user_version; restart() then has to bring them back.
    ws.db().exec("DROP TABLE regle_compte");
    ws.db().exec("DROP TABLE uf_ssi");
    ws.db().exec("PRAGMA user_version = 3");
    ws.restart();
    QCOMPARE(load_account_rules(ws.db()).size(), default_account_rules().size());
    QCOMPARE(ws.count("uf_ssi"), 0);
}

QTEST_GUILESS_MAIN(TestBalanceRules)
#include "tst_balance_rules.moc"
