#pragma once

#include <QHash>
#include <QList>
#include <QStringList>
#include <QTextStream>

#include <optional>

namespace tolka {

struct WorkingState;
class CliUi;

// Exit statuses of tolka-cli.
enum CliStatus { CliOk = 0, CliUsage = 1, CliProblem = 2, CliFailure = 3 };

// An option of a command: a flag (`--open`) or an option with a value (`--volume-size OCTETS`,
// `--breakdown default|copy`). Given as `--name VALUE` or `--name=VALUE`, anywhere after the
// command's name.
struct CliOption {
    QString name{};        // without the leading "--"
    QString value{};       // the value's name in the usage; empty for a flag (unless choices are given)
    QStringList choices{}; // the only values allowed, when only some are; shown as the value's name
    QString help{};
};

// A word of the command line after the command's name.
struct CliArgument {
    QString name{};        // as the usage shows it: FICHIER, SECTION
    bool optional = false; // shown in brackets; only the last arguments may be optional
    QStringList choices{}; // the only words allowed, when only some are; shown as the name
};

// When a command runs, and on what.
enum class CliStart {
    Configured,    // after start-up, which needs a configuration ("Configuration non réalisée", exit 2)
    Unconfigured,  // after start-up, with or without a configuration
    NewFolder,     // as Unconfigured, in a working folder that --dir may name before it exists
    BeforeStartUp, // instead of start-up, with only the working folder known (it converts what
                   // start-up would refuse)
};

struct CliContext;

// One command of tolka-cli: everything the help, the usage line and the checks of its
// arguments are made from. A command with sub-commands (`ssi list`, `ssi add`...) declares
// them, each with its own arguments, options, start and run; its own are then unused.
struct CliCommand {
    QString name{};
    QList<CliArgument> arguments{};
    QList<CliOption> options{};
    QString help{}; // what it does, on its line of `tolka-cli --help`
    // The forms its usage shows, each after the command's path, when only some combinations of
    // its arguments and options are allowed (`{"", "UF NUMSSI", "UF --remove"}`); the words
    // given are still read against `arguments` and `options`, and `run` refuses the others.
    QStringList forms{};
    int (*run)(CliContext& context) = nullptr;
    CliStart start = CliStart::Configured;
    // The start, when it depends on the arguments given (import-access with or without FICHIER).
    CliStart (*start_for)(const QStringList& arguments) = nullptr;
    bool needs_gui = false; // lays out documents with Qt's GUI part (fonts, painter): the PDF
    QList<CliCommand> subcommands{};
};

// What a command receives: the working state after start-up, the user interface (messages
// to standard error), standard output, and what the command line gave it, already checked
// against its declaration.
struct CliContext {
    WorkingState& state;
    CliUi& ui;
    QTextStream& out;
    QTextStream& err;
    QStringList args;                // the arguments, as many as the declaration allows
    QHash<QString, QString> options; // the options given, by name; a flag's value is empty
    QString usage_line;              // "Usage : tolka-cli ..." of the command run

    bool flag(const QString& name) const { return options.contains(name); }
    std::optional<QString> option(const QString& name) const
    {
        const auto it = options.constFind(name);
        return it == options.cend() ? std::nullopt : std::optional<QString>(*it);
    }
    // Wrong usage found by the command itself (a number that is not one): prints the usage
    // line on standard error and returns CliUsage.
    int usage() const;
};

// Each cmd_*.cpp declares its commands with one registration at namespace scope, named after
// its file (the files may be compiled in one batch):
//     const CliRegistration setup_commands{10, {CliCommand{...}, CliCommand{...}}};
// `tolka-cli --help` lists the commands by that order, then in their order within a registration.
struct CliRegistration {
    CliRegistration(int order, QList<CliCommand> commands);
};

// Every command declared, in the help's order.
QList<CliCommand> registered_commands();

} // namespace tolka
