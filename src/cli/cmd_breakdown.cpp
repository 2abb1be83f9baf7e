#include "cli/commands.h"

namespace tolka {

void add_breakdown_commands(QList<CliCommand>& commands)
{
    (void)commands;
}

} // namespace tolka
