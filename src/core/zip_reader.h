#pragma once

#include <QDateTime>
#include <QIODevice>
#include <QList>
#include <QString>

namespace tolka::zip {

// One file of an archive, as its central directory describes it.
struct ReadEntry {
    QString name;
    QDateTime modified; // local time of the entry, as the archive stores it
    quint16 method = 0; // 0 stored, 8 deflated
    quint32 crc = 0;
    quint64 compressed_size = 0;
    quint64 size = 0;
    quint32 disk = 0;   // volume holding the local header, from 0
    quint64 offset = 0; // of the local header within that volume
};

enum class ReadFailure {
    None,
    MissingVolume, // a volume of a split set is not beside the last one
    CannotRead,    // a file of the archive cannot be opened or read
    NotAnArchive,  // no end record: not a ZIP archive, or a truncated one
    Damaged,       // inconsistent records, data cut short or a CRC-32 that does not match
    Unsupported,   // Zip64, encryption or a compression method other than deflate
    WriteFailed,   // what was extracted could not be written where it goes
};

// Reads an archive as the export writes it: one ordinary file, or a split set whose last
// volume is `zip_path` and whose other volumes are beside it (name.z01, name.z02, ...).
// Entries are checked as they are extracted: their size and CRC-32 must match.
class ArchiveReader {
public:
    explicit ArchiveReader(QString zip_path);

    // Reads the end record and the central directory; checks every volume is there.
    ReadFailure open();
    const QList<ReadEntry>& entries() const { return m_entries; }
    int volume_count() const { return m_volumes; }

    // Writes the entry's content to `out`, checking size and CRC-32.
    ReadFailure extract(const ReadEntry& entry, QIODevice& out);

    // The file concerned by the last failure (a volume), or the archive itself.
    const QString& failed_path() const { return m_failed_path; }

private:
    ReadFailure fail(ReadFailure failure, const QString& path);
    QString volume(quint32 index) const;

    QString m_zip_path;
    QString m_failed_path;
    QList<ReadEntry> m_entries;
    int m_volumes = 1;
};

// The path of volume `index` (from 0) of a split archive whose last volume is `zip_path`:
// name.z01, name.z02, ... (the last volume itself is zip_path).
QString volume_path(const QString& zip_path, int index);

// French reason of a failure, naming the file concerned, for "Restauration impossible : ...".
QString read_failure_text(ReadFailure failure, const QString& path);

} // namespace tolka::zip
