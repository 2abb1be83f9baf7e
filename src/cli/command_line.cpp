/*
 * Collects the commands declared elsewhere and reads the words of a command line against them.
 * Registrations fill one list, registered_commands() puts it in order, and read_command_line()
 * finds the command and leaves its words to read_arguments(). The outcome is a CommandLine whose
 * action says what to do next; wrong words give a text to print, not an exception. Usage and help
 * are built from the same declarations that the words are checked against, so they change
 * together.
 */
#include "cli/command_line.h"

#include "core/startup.h"

#include <algorithm>

namespace tolka {

namespace {

// One registration: its commands stay together, and order places the group among the others.
struct Registered {
    int order;
    QList<CliCommand> commands;
};

// Filled by the registrations of the cmd_*.cpp files before main() starts, read only after.
QList<Registered>& registry()
{
    // A static inside the function is built at the first call, so a registration finds the list
    // ready whichever file is initialised first.
    static QList<Registered> registered;
    return registered;
}

const QString k_usage_start = QStringLiteral("Usage : tolka-cli ");

// "render 1|1b|2|3|4|1c|all [--open]": the usage of one command, its path first.
QString usage_of(const QString& path, const CliCommand& command)
{
    // Sub-commands come before forms, and forms before arguments and options: the first kind
    // present decides the whole text. Two sub-commands a and b of x give "x a | x b".
    if (!command.subcommands.isEmpty()) {
        QStringList each;
        for (const CliCommand& sub : command.subcommands)
            each << usage_of(path + QLatin1Char(' ') + sub.name, sub);
        return each.join(QStringLiteral(" | "));
    }
    if (!command.forms.isEmpty()) {
        QStringList each;
        for (const QString& form : command.forms)
            each << (form.isEmpty() ? path : path + QLatin1Char(' ') + form);
        return each.join(QStringLiteral(" | "));
    }
    QStringList words{path};
    for (const CliArgument& a : command.arguments) {
        // Choices replace the name, as in med|nonmed for TABLEAU; an optional argument gets
        // brackets, as in [ANNEE].
        const QString name = a.choices.isEmpty() ? a.name : a.choices.join(QLatin1Char('|'));
        words << (a.optional ? QLatin1Char('[') + name + QLatin1Char(']') : name);
    }
    for (const CliOption& o : command.options) {
        const QString value = o.choices.isEmpty() ? o.value : o.choices.join(QLatin1Char('|'));
        words << QLatin1Char('[') + QStringLiteral("--") + o.name + (value.isEmpty() ? QString() : QLatin1Char(' ') + value)
                     + QLatin1Char(']');
    }
    return words.join(QLatin1Char(' '));
}

// One line of a list: the words, then what they do from the 30th column (or three spaces on).
QString help_line(const QString& words, const QString& help)
{
    // "--version" is padded to 27, which puts its help at column 30 after the two leading spaces.
    // Words of 26 characters are padded to 29 instead, so three spaces always remain.
    return QStringLiteral("  ") + words.leftJustified(std::max<qsizetype>(27, words.size() + 3)) + help;
}

// The lines of a command in the help: one per sub-command.
QStringList command_lines(const QString& path, const CliCommand& command)
{
    if (command.subcommands.isEmpty())
        return {help_line(usage_of(path, command), command.help)};
    QStringList lines;
    for (const CliCommand& sub : command.subcommands)
        lines << command_lines(path + QLatin1Char(' ') + sub.name, sub);
    return lines;
}

// A command with sub-commands shows one line for each of them in place of its own help; the
// options listed are those declared on the command itself.
QString command_help(const QString& path, const CliCommand& command)
{
    QStringList lines{k_usage_start + usage_of(path, command)};
    if (command.subcommands.isEmpty())
        lines << command.help;
    else
        lines << command_lines(path, command);
    if (!command.options.isEmpty()) {
        lines << QStringLiteral("Options :");
        for (const CliOption& o : command.options) {
            const QString value = o.choices.isEmpty() ? o.value : o.choices.join(QLatin1Char('|'));
            lines << help_line(QStringLiteral("--") + o.name + (value.isEmpty() ? QString() : QLatin1Char(' ') + value),
                               o.help);
        }
    }
    return lines.join(QLatin1Char('\n'));
}

// The line is taken by value and handed back, so what was read before the error, such as dir, is
// kept.
CommandLine wrong_usage(CommandLine line, const QString& text)
{
    line.action = CommandLine::Action::Usage;
    line.text = text;
    return line;
}

bool is_help(const QString& word)
{
    return word == QLatin1String("--help") || word == QLatin1String("-h");
}

// The words after a command's name, against its declaration.
CommandLine read_arguments(CommandLine line, const QString& path, const CliCommand& command, const QStringList& words)
{
    const QString usage = k_usage_start + usage_of(path, command);
    // Index of the first "--", or -1. The words behind it are arguments even when they begin with
    // dashes.
    const qsizetype end = words.indexOf(QStringLiteral("--"));
    const QStringList before_end = end < 0 ? words : words.first(end);
    // Help is looked for before the checks, so it works while required arguments are missing.
    // Behind "--" the same word is a plain argument.
    if (std::any_of(before_end.cbegin(), before_end.cend(), is_help)) {
        line.action = CommandLine::Action::CommandHelp;
        line.text = command_help(path, command);
        return line;
    }
    for (qsizetype i = 0; i < words.size(); ++i) {
        const QString& word = words.at(i);
        if (i == end)
            continue;
        // Only two dashes make an option: -5 is an argument. In "restore -- --a.zip", end is 0 and
        // the word at index 1 is taken as the archive.
        if ((end >= 0 && i > end) || !word.startsWith(QLatin1String("--"))) {
            line.arguments << word;
            continue;
        }
        QString name = word.mid(2);
        std::optional<QString> value;
        // --volume-size=65536 splits into volume-size and 65536. The cut is at the first equals
        // sign, so later ones stay in the value.
        if (const qsizetype equals = name.indexOf(QLatin1Char('=')); equals >= 0) {
            value = name.mid(equals + 1);
            name.truncate(equals);
        }
        const auto option = std::find_if(command.options.cbegin(), command.options.cend(),
                                         [&](const CliOption& o) { return o.name == name; });
        if (option == command.options.cend())
            return wrong_usage(line, QStringLiteral("Option inconnue : --%1\n").arg(name) + usage);
        const bool takes_value = !option->value.isEmpty() || !option->choices.isEmpty();
        if (!takes_value) {
            // An option declared without value or choices is a flag, so --open=1 is refused.
            if (value)
                return wrong_usage(line, usage);
            line.options.insert(name, QString());
            continue;
        }
        if (!value) {
            // The value may be the next word, but not the "--" that ends the options. The
            // increment below keeps the loop from reading that word twice.
            if (i + 1 >= words.size() || i + 1 == end)
                return wrong_usage(line, usage);
            value = words.at(++i);
        }
        if (!option->choices.isEmpty() && !option->choices.contains(*value))
            return wrong_usage(line, usage);
        // Inserting replaces an earlier entry, so the last of two equal options counts.
        line.options.insert(name, *value);
    }
    // For config this gives 2 required out of 3 declared: one word or four words end in the usage
    // line.
    const qsizetype required = std::count_if(command.arguments.cbegin(), command.arguments.cend(),
                                             [](const CliArgument& a) { return !a.optional; });
    if (line.arguments.size() < required || line.arguments.size() > command.arguments.size())
        return wrong_usage(line, usage);
    // Arguments are matched by position, so an optional one has to be declared after the required
    // ones.
    for (qsizetype i = 0; i < line.arguments.size(); ++i) {
        const QStringList& choices = command.arguments.at(i).choices;
        if (!choices.isEmpty() && !choices.contains(line.arguments.at(i)))
            return wrong_usage(line, usage);
    }
    line.action = CommandLine::Action::Run;
    line.command = &command;
    line.usage_line = usage;
    return line;
}

const CliCommand* find_command(const QList<CliCommand>& commands, const QString& name)
{
    const auto it = std::find_if(commands.cbegin(), commands.cend(), [&](const CliCommand& c) { return c.name == name; });
    // The pointer leads into the caller's list and is valid only as long as that list exists
    // unchanged. CommandLine carries it on.
    return it == commands.cend() ? nullptr : &*it;
}

} // namespace

// The file-level registration objects exist for this side effect.
CliRegistration::CliRegistration(int order, QList<CliCommand> commands)
{
    registry() << Registered{order, std::move(commands)};
}

QList<CliCommand> registered_commands()
{
    QList<Registered> registered = registry();
    // Works on a copy, so the registry keeps its own order. Lower numbers come first: info (10)
    // before generate (30) and dashboard (95). Equal numbers stay in the order they were
    // registered.
    std::stable_sort(registered.begin(), registered.end(),
                     [](const Registered& a, const Registered& b) { return a.order < b.order; });
    QList<CliCommand> commands;
    for (const Registered& r : std::as_const(registered)) {
        for (const CliCommand& c : r.commands) {
            // Names must be unique, because find_command() returns the first match. The test runs
            // only in builds with assertions.
            Q_ASSERT_X(!find_command(commands, c.name), "registered_commands", "a command declared twice");
            commands << c;
        }
    }
    return commands;
}

// For values the declaration cannot check: the command prints the same line as read_arguments()
// and returns the matching exit code.
int CliContext::usage() const
{
    err << usage_line << Qt::endl;
    return CliUsage;
}

QString help_text(const QList<CliCommand>& commands)
{
    QStringList lines{k_usage_start + QStringLiteral("[--dir DOSSIER] COMMANDE [ARGUMENTS]"), QStringLiteral("Commandes :")};
    for (const CliCommand& c : commands)
        lines << command_lines(c.name, c);
    lines << QStringLiteral("Options :")
          << help_line(QStringLiteral("--dir DOSSIER"),
                       QStringLiteral("dossier de travail, qui doit exister (sauf pour config et import-access FICHIER)"))
          << help_line(QStringLiteral("--version"), QStringLiteral("affiche la version"))
          << help_line(QStringLiteral("COMMANDE --help"), QStringLiteral("aide d'une commande"))
          << QStringLiteral("Codes de sortie : 0 succès, 1 usage incorrect, 2 refus ou problème signalé, "
                            "3 échec de la base de données ou d'un fichier.");
    return lines.join(QLatin1Char('\n'));
}

CommandLine read_command_line(const QStringList& words, const QList<CliCommand>& commands)
{
    CommandLine line;
    QStringList rest = words;
    // The folder option is handled first, because the first word left in rest is then taken as the
    // command.
    if (const QString problem = take_dir_option(rest, line.dir); !problem.isEmpty())
        return wrong_usage(line, problem);
    // No command at all shows the same help as --help, but as wrong usage.
    if (rest.isEmpty())
        return wrong_usage(line, help_text(commands));
    const QString name = rest.takeFirst();
    if (is_help(name)) {
        line.action = CommandLine::Action::Help;
        return line;
    }
    if (name == QLatin1String("--version")) {
        line.action = CommandLine::Action::Version;
        return line;
    }
    const CliCommand* command = find_command(commands, name);
    if (!command)
        return wrong_usage(line, QStringLiteral("Commande inconnue : %1\n").arg(name) + help_text(commands));
    if (command->subcommands.isEmpty())
        return read_arguments(line, name, *command, rest);
    // Help asked right after the parent lists its sub-commands; after a sub-command,
    // read_arguments() answers for that one alone.
    if (!rest.isEmpty() && is_help(rest.first())) {
        line.action = CommandLine::Action::CommandHelp;
        line.text = command_help(name, *command);
        return line;
    }
    const CliCommand* sub = rest.isEmpty() ? nullptr : find_command(command->subcommands, rest.first());
    if (!sub)
        return wrong_usage(line, k_usage_start + usage_of(name, *command));
    rest.removeFirst();
    // The path carries both names, so usage lines show the command as it must be typed.
    return read_arguments(line, name + QLatin1Char(' ') + sub->name, *sub, rest);
}

} // namespace tolka
