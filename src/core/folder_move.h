#pragma once

#include <QString>

namespace tolka {

class UserInterface;

enum class MoveOutcome {
    Moved,   // the files are in the new folder (some perhaps left, named in the message)
    Refused, // the new folder already holds another database: nothing was moved, the user was told
    Failed,  // a file could not be copied or the database is in use: nothing was removed, the failure was reported
};

// Moves what a working folder holds (the database, its backups, the generated files, every other
// file there) from `from` into `to`, once, and tells the user from where to where.
//
// Every file is copied under a temporary name, checked byte for byte against its original and
// only then given its name; the database comes last, so that a database in `to` means that
// everything else is there too. The originals are removed only after that, the database last.
// An interrupted move thus leaves the originals whole, and the next run takes it up again: a
// file already in `to` with the same bytes counts as moved. A file of `to` that holds other
// bytes is never replaced: its original stays in `from` and the message names it. A database in
// `to` that differs from the one in `from` refuses the whole move (Refused, a warning naming
// both). A database open in another window of the program is not moved (Failed).
MoveOutcome move_working_files(const QString& from, const QString& to, UserInterface& ui);

} // namespace tolka
