#pragma once

#include "core/user_interface.h"

#include <QString>

#include <optional>

namespace tolka {

// The program that opens a file with the desktop's default one: xdg-open on Linux.
QString default_opener();

// Opens `path` with the desktop's default program and returns the opener's verdict. On
// Windows that is ShellExecute's result ("open", the file's folder as working folder). Elsewhere
// the opener program is started and its exit status waited for at most `wait_ms`: a failure
// within that time is reported, one still running by then has taken the file (a browser
// started in the foreground) and is left to run. nullopt on success.
std::optional<OpenFailure> open_with_desktop(const QString& path, const QString& opener = default_opener(),
                                             int wait_ms = 3000);

} // namespace tolka
