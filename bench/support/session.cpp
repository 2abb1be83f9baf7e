/*
 * Prepares a Session in a fixed order, repeat count, folder, then configuration, because
 * configure() needs the folder; the first failure ends it.
 */
#include "support/session.h"

#include "support/measure.h"
#include "support/years.h"

namespace tolka::bench {

bool open_session(Session& session, const QStringList& args, const QString& finess, qint16 annee, QTextStream& out)
{
    session.repeat = number_option(args, QStringLiteral("--repeat"), 3, 1);
    session.dir = working_folder(option_value(args, QStringLiteral("--dir")), session.temporary);
    // working_folder() has already printed the reason, so nothing is added here.
    if (session.dir.isEmpty())
        return false;
    QString error;
    if (!configure(session.state, session.ui, session.dir, finess, annee, &error)) {
        out << error << Qt::endl;
        return false;
    }
    return true;
}

} // namespace tolka::bench
