#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

namespace tolka {

struct WorkingState;
class UserInterface;

// Result codes of an export, shown as "Erreur n° <code> : <description>".
enum ExportCode : int {
    ExportOk = 0,
    ExportCancelled = 1,         // the user declined a volume
    ExportCannotCreate = 2,      // the destination (or a volume) cannot be created
    ExportWriteFailed = 3,       // writing failed: medium full or removed
    ExportFileUnreadable = 4,    // the database file could not be read (the skipped file)
    ExportNothingArchived = 5,   // no file could be archived
    ExportTooLarge = 6,          // the archive would exceed 4 Go (Zip64 is not written)
    ExportBadVolumeSize = 7,     // volume size below 64 Ko or of 4 Go and more
    ExportCannotReplace = 8,     // the existing archive or one of its volumes cannot be deleted
    ExportCompressionFailed = 9, // the compression itself failed
};

// French description of a result code.
QString export_code_description(int code);
// "Erreur n° <code> : <description>".
QString export_error_text(int code);
// The message of a file that could not be processed (its quote is left open).
QString skipped_file_text(const QString& file_name, int reason);

// The question before the first volume when each volume is asked for.
QString first_volume_question();

// The question asked when the medium cannot hold the earlier archive beside the new one
// (default Cancel: the export then fails for lack of room, the earlier archive kept).
QString make_room_question();

// Volume sizes offered by the export dialog; 0 means no split.
struct VolumeChoice {
    QString label;
    quint64 bytes;
};
QList<VolumeChoice> volume_choices();
constexpr quint64 bytes_per_mo = 1024 * 1024;
constexpr quint64 floppy_volume_size = 1457664;

// "basetolka.zip" in the user's Documents folder, or in the home folder when there is none.
QString default_export_destination();
// The destination as the archive will be named: ".zip" added when it has another ending,
// "basetolka.zip" inside a folder.
QString archive_destination(const QString& chosen);

struct ExportRequest {
    QString destination;
    quint64 volume_size = 0;      // 0: one ordinary archive
    bool ask_each_volume = false; // "Insérer la disquette N°" before each volume after the first
};

struct ExportResult {
    int code = ExportOk;
    QStringList written; // the archive's files, empty unless the export succeeded
};

// Why the destination cannot be taken as typed (the command-line tool's wrong usage): empty,
// or a folder (its final separator says so) that does not exist. An empty text when it can.
QString destination_problem(const QString& destination);

// Exports the database: a consistent snapshot (data/snapshot.h) is staged in the working
// folder, archived as the request asks, and removed; what an interrupted export left there
// and beside the destination is removed first. Shows the outcome to the user. The working
// connection stays open throughout.
ExportResult export_database(WorkingState& state, UserInterface& ui, const ExportRequest& request);

// Archives one file that nothing writes meanwhile, under `entry_name`, dated `modified`; its
// compressed data is staged beside it. An existing archive of that name and its volumes are
// replaced once the new one is complete (deleted first only when the medium cannot hold
// both and the user agrees, which the success message says); a failed or cancelled export
// leaves no file of its own behind. Shows the outcome to the user.
ExportResult archive_file(UserInterface& ui, const QString& source, const QString& entry_name, const QDateTime& modified,
                          const ExportRequest& request);

} // namespace tolka
