#pragma once

#include <QList>
#include <QStringList>
#include <QTextStream>

#include <optional>

namespace tolka {

struct WorkingState;
class CliUi;

// What a command receives: the working state after start-up, the user interface (messages
// to standard error), standard output, and the words that follow the command's name.
struct CliContext {
    WorkingState& state;
    CliUi& ui;
    QTextStream& out;
    QTextStream& err;
    QStringList args;
};

// Exit statuses of tolka-cli.
enum CliStatus { CliOk = 0, CliUsage = 1, CliProblem = 2, CliFailure = 3 };

struct CliCommand {
    QString name;
    QString usage;            // shown by --help
    bool needs_configuration; // every command but config needs a configuration row
    int (*run)(CliContext& context);
    // A command that, with some arguments, works on the working folder before the start-up
    // sequence (which would refuse what it converts): the context's state then only knows
    // its working folder.
    bool (*runs_before_startup)(const QStringList& args) = nullptr;
    int (*before_startup)(CliContext& context) = nullptr;
};

// Each area adds its commands.
void add_setup_commands(QList<CliCommand>& commands);     // cmd_setup.cpp: info, config
void add_breakdown_commands(QList<CliCommand>& commands); // cmd_breakdown.cpp: ssi, breakdown
void add_tables_commands(QList<CliCommand>& commands);    // cmd_tables.cpp: generate, render
void add_staff_commands(QList<CliCommand>& commands);     // cmd_staff.cpp: staff
void add_export_commands(QList<CliCommand>& commands);    // cmd_export.cpp: export
void add_legacy_commands(QList<CliCommand>& commands);    // cmd_legacy.cpp: import-access
void add_handover_commands(QList<CliCommand>& commands);  // cmd_handover.cpp: workbook, pdf
void add_balance_commands(QList<CliCommand>& commands);   // cmd_balance.cpp: balance

// Removes every `name` from args; returns whether it was there.
bool take_flag(QStringList& args, const QString& name);
// Removes `name` and the value after it from args and returns that value; nullopt when `name`
// is not there, or when nothing follows it (then *missing_value is set, when given).
std::optional<QString> take_option(QStringList& args, const QString& name, bool* missing_value);

} // namespace tolka
