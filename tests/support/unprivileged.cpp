/*
 * Lets a permission test started as root run as a user whom permissions bind.
 * run_current_case_unprivileged prepares a folder holding a copy of the test program and a private
 * home, then starts that copy through setpriv with only the current case selected. In the child
 * the effective user is no longer root, so ignores_permissions answers false and the case body
 * runs instead of starting another child. The child's exit code and printed results are then
 * turned into an error text, empty for a pass.
 */
#include "support/unprivileged.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#ifdef Q_OS_LINUX
#include <unistd.h>
#endif

namespace tolka::test {

namespace {

// Used as both user id and group id, for the owner of the home folder and for setpriv.
constexpr int k_nobody = 65534;

} // namespace

bool ignores_permissions()
{
#ifdef Q_OS_LINUX
    return geteuid() == 0;
#else
    return false;
#endif
}

QString run_current_case_unprivileged(bool& skipped)
{
    skipped = false;
#ifdef Q_OS_LINUX
    const QString setpriv = QStandardPaths::findExecutable(QStringLiteral("setpriv"));
    // The returned text is empty here as it is after a pass, so callers must test skipped first.
    if (setpriv.isEmpty()) {
        skipped = true;
        return {};
    }
    // The build folder may be closed to other users (a clone in root's home): the program is
    // copied into a folder that nobody may enter, beside that user's own folder.
    QTemporaryDir root;
    if (!root.isValid())
        return QStringLiteral("no temporary folder: %1").arg(root.errorString());
    // QTemporaryDir makes a folder for its owner alone; others get read and enter, but not write.
    const QFile::Permissions enter = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup
                                     | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther;
    if (!QFile::setPermissions(root.path(), enter))
        return QStringLiteral("cannot open %1 to other users").arg(root.path());
    const QString program = root.filePath(QFileInfo(QCoreApplication::applicationFilePath()).fileName());
    if (!QFile::copy(QCoreApplication::applicationFilePath(), program))
        return QStringLiteral("cannot copy the test program to %1").arg(program);
    const QString home = root.filePath(QStringLiteral("home"));
    if (!QDir().mkdir(home) || ::chown(QFile::encodeName(home).constData(), k_nobody, k_nobody) != 0
        || !QFile::setPermissions(home, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner))
        return QStringLiteral("cannot give %1 to the user nobody").arg(home);

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The inherited values may name root's folders, which the child could not write to.
    for (const char* name : {"TMPDIR", "HOME", "XDG_RUNTIME_DIR"})
        env.insert(QString::fromLatin1(name), home);
    // With these unset, Qt's standard locations fall back to folders under the new HOME.
    for (const char* name : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"})
        env.remove(QString::fromLatin1(name));
    const QString function = QString::fromLatin1(QTest::currentTestFunction());
    const QString tag = QString::fromLatin1(QTest::currentDataTag());
    // Qt Test's own selection syntax: "function", or "function:tag" for one data row.
    const QString selected = tag.isEmpty() ? function : function + QLatin1Char(':') + tag;
    QProcess child;
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.setWorkingDirectory(home);
    child.start(setpriv, {QStringLiteral("--reuid=%1").arg(k_nobody), QStringLiteral("--regid=%1").arg(k_nobody),
                          QStringLiteral("--clear-groups"), QStringLiteral("--"), program, selected});
    const bool finished = child.waitForFinished(300000);
    const QString output = QString::fromLocal8Bit(child.readAll());
    if (!finished || child.exitStatus() != QProcess::NormalExit)
        return QStringLiteral("%1 as nobody did not finish:\n%2").arg(selected, output);
    // A pass of that one case, which neither failed nor skipped itself.
    const QString passed = QStringLiteral("::%1(%2)").arg(function, tag);
    bool ran = false;
    // Exit code 0 is not enough, because a skipped case also exits with 0, and initTestCase prints
    // a PASS line of its own; the line must therefore end with this function and tag.
    for (const QString& line : output.split(QLatin1Char('\n')))
        ran = ran || (line.startsWith(QLatin1String("PASS   : ")) && line.endsWith(passed));
    if (child.exitCode() != 0 || !ran || output.contains(QLatin1String("SKIP   : ")))
        return QStringLiteral("%1 as nobody, exit %2:\n%3").arg(selected).arg(child.exitCode()).arg(output);
    return {};
#else
    skipped = true;
    return {};
#endif
}

} // namespace tolka::test
