#include "cli/commands.h"

namespace tolka {

void add_export_commands(QList<CliCommand>& commands)
{
    (void)commands;
}

} // namespace tolka
