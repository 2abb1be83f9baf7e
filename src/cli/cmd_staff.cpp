#include "cli/commands.h"

namespace tolka {

void add_staff_commands(QList<CliCommand>& commands)
{
    (void)commands;
}

} // namespace tolka
