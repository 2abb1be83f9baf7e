#pragma once

#include "cli/commands.h"

namespace tolka {

// What a command line asks of tolka-cli, read against the declared commands.
struct CommandLine {
    enum class Action {
        Run,         // run `command`
        Help,        // print the help (on standard output), exit 0
        CommandHelp, // print `text`, the command's help (on standard output), exit 0
        Version,     // print the version, exit 0
        Usage,       // print `text` on standard error, exit 1
    };
    Action action = Action::Usage;
    std::optional<QString> dir;
    const CliCommand* command = nullptr; // Run: the command (a sub-command's own declaration)
    QStringList arguments;
    QHash<QString, QString> options;
    QString usage_line; // Run: "Usage : tolka-cli ..." of the command
    QString text;
};

CommandLine read_command_line(const QStringList& words, const QList<CliCommand>& commands);

// `tolka-cli --help`.
QString help_text(const QList<CliCommand>& commands);

} // namespace tolka
