#include "cli/commands.h"

namespace tolka {

void add_tables_commands(QList<CliCommand>& commands)
{
    (void)commands;
}

} // namespace tolka
