#pragma once

// What every benchmark program starts with: its --repeat and --dir options and a working
// folder configured for the benchmark's establishment and year.

#include "core/scripted_ui.h"
#include "core/working_state.h"

#include <QStringList>
#include <QTemporaryDir>
#include <QTextStream>

namespace tolka::bench {

struct Session {
    int repeat = 3;          // --repeat N, at least 1
    QTemporaryDir temporary; // the working folder unless --dir names one
    QString dir;
    WorkingState state;
    ScriptedUi ui;
};

// Reads --repeat and --dir from `args`, then starts up in the folder and saves the
// configuration of `finess` and `annee`. False, having said why on `out`, when that fails.
bool open_session(Session& session, const QStringList& args, const QString& finess, qint16 annee, QTextStream& out);

} // namespace tolka::bench
