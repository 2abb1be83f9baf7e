// How every front end starts: the start-up sequence, then the configuration offered only when
// there is none, and what the program does next.

#include "core/startup.h"
#include "support/workspace.h"

#include <QFile>
#include <QTest>

using namespace tolka;
using tolka::test::Workspace;

class StartupTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void configuration_is_offered_only_when_missing_data();
    void configuration_is_offered_only_when_missing();
};

void StartupTest::configuration_is_offered_only_when_missing_data()
{
    QTest::addColumn<QString>("database");
    QTest::addColumn<bool>("configuration_made");
    QTest::addColumn<int>("offers");
    QTest::addColumn<Launch>("expected");
    QTest::addColumn<QStringList>("shown");
    const QString missing = QStringLiteral("Configuration non réalisée");
    QTest::newRow("configured") << "configured" << false << 0 << Launch::Run << QStringList{};
    QTest::newRow("configuration made") << "new" << true << 1 << Launch::Run << QStringList{missing};
    QTest::newRow("no configuration made") << "new" << false << 1 << Launch::Quit << QStringList{missing};
    QTest::newRow("not a database") << "garbage" << true << 0 << Launch::Failed << QStringList{};
}

void StartupTest::configuration_is_offered_only_when_missing()
{
    QFETCH(QString, database);
    QFETCH(bool, configuration_made);
    QFETCH(int, offers);
    QFETCH(Launch, expected);
    QFETCH(QStringList, shown);
    Workspace w;
    if (database == QLatin1String("configured"))
        w.configure();
    if (database == QLatin1String("garbage")) {
        w.state.base.close();
        QFile file(w.path(database_file_name()));
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("not a database");
    }
    w.ui.clear();
    int offered = 0;
    const Launch launched = w.relaunch([&] {
        ++offered;
        return configuration_made;
    });
    QCOMPARE(launched, expected);
    QCOMPARE(offered, offers);
    if (expected == Launch::Failed) {
        QCOMPARE(w.ui.failures(), 1);
    } else {
        QCOMPARE(w.ui.texts(), shown);
    }
    if (database == QLatin1String("configured"))
        QCOMPARE(w.state.finess_courant, QStringLiteral("750000001"));
}

QTEST_MAIN(StartupTest)
#include "tst_startup.moc"
