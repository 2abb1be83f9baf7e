/*
 * Opens a working folder through the application's own start_up and keeps the state, scripted UI
 * and result for the test. Both restart and relaunch go through forget, so the reopened
 * application must find its configuration again from the folder. configure drives
 * save_configuration with answers queued beforehand.
 */
#include "support/workspace.h"

#include "core/startup.h"
#include "setup/configuration.h"

#include <QTest>

namespace tolka::test {

Workspace::Workspace()
{
    started = start_up(state, ui, m_dir.path());
}

Workspace::Workspace(const QString& existing_dir)
{
    started = start_up(state, ui, existing_dir);
}

namespace {

// The working state as a new start of the application finds it; returns its working folder.
QString forget(WorkingState& state)
{
    const QString folder = state.working_dir;
    state.base.close();
    state.finess_courant.clear();
    state.libelle_etab.clear();
    state.annee_courante = 0;
    return folder;
}

} // namespace

StartupResult Workspace::restart()
{
    // The argument is evaluated before start_up is entered, so the old database is closed before
    // the new start begins.
    started = start_up(state, ui, forget(state));
    return started;
}

Launch Workspace::relaunch(const std::function<bool()>& configure)
{
    return launch(state, ui, forget(state), configure);
}

void Workspace::configure(const QString& finess, int year, const QString& name, bool copy)
{
    ui.clear();
    ui.script({Answer::Ok, copy ? Answer::Yes : Answer::No});
    const SaveOutcome outcome = save_configuration(state, ui, finess, year, name);
    // Aborts here, with the texts shown so far, because a test without its configuration would
    // fail later for a misleading reason.
    if (outcome != SaveOutcome::Saved)
        qFatal("configuration failed: %s", qPrintable(ui.texts().join(QStringLiteral(" | "))));
    ui.clear();
}

QVariant Workspace::scalar(const QString& sql, const QVariantList& values)
{
    return state.base.scalar(sql, values);
}

int Workspace::count(const QString& table_and_condition, const QVariantList& values)
{
    // The first argument is pasted after FROM, as in "recollement WHERE finess = ? AND annee = ?";
    // values fill its placeholders.
    return scalar(QStringLiteral("SELECT count(*) FROM ") + table_and_condition, values).toInt();
}

} // namespace tolka::test
