#pragma once

#include "core/scripted_ui.h"
#include "core/startup.h"
#include "core/working_state.h"

#include <QLocale>
#include <QTemporaryDir>

namespace tolka::test {

// A fresh working folder with its database, opened by the real start-up sequence, and the
// scripted user interface that records what was shown.
class Workspace {
    QTemporaryDir m_dir;

public:
    Workspace();
    explicit Workspace(const QString& existing_dir);

    // Configures an establishment and year through the configuration window's logic
    // (answering the first question OK and the second as `copy`), leaving the UI cleared.
    void configure(const QString& finess = QStringLiteral("750000001"), int year = 2024,
                   const QString& name = QStringLiteral("Centre hospitalier de test"), bool copy = false);

    QString dir() const { return m_dir.path(); }
    QString path(const QString& name) const { return m_dir.filePath(name); }
    Database& db() { return state.base; }
    // Reopens the database (as a new start of the application).
    StartupResult restart();
    // Reopens the database through the front ends' start, `configure` called when there is
    // no configuration.
    Launch relaunch(const std::function<bool()>& configure);

    // Convenience queries for assertions.
    QVariant scalar(const QString& sql, const QVariantList& values = {});
    int count(const QString& table_and_condition, const QVariantList& values = {});

    WorkingState state;
    ScriptedUi ui;
    StartupResult started;
};

// Sets the default locale for the test's lifetime (QLocale() is what the code reads).
class LocaleGuard {
public:
    explicit LocaleGuard(const QLocale& locale) : m_previous(QLocale()) { QLocale::setDefault(locale); }
    ~LocaleGuard() { QLocale::setDefault(m_previous); }

private:
    QLocale m_previous;
};

inline QLocale french()
{
    return QLocale(QLocale::French, QLocale::France);
}
inline QLocale english()
{
    return QLocale(QLocale::English, QLocale::UnitedStates);
}

} // namespace tolka::test
