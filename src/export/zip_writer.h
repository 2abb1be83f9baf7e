#pragma once

// volume_path, which names the volumes the writer writes and the reader reads.
#include "core/zip_reader.h"

#include <QDateTime>
#include <QIODevice>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace tolka::zip {

// Smallest volume of a split archive, and the largest size any record field can hold
// without the Zip64 extensions (which this writer does not write).
constexpr quint64 min_volume_size = 64 * 1024;
constexpr quint64 max_plain_size = 0xFFFFFFFEull;

// What a raw deflate of one file gave.
struct Deflated {
    quint32 crc = 0;
    quint64 size = 0;            // bytes read
    quint64 compressed_size = 0; // bytes written
};

enum class DeflateFailure { None, Read, Write, Compression };

// Compresses `in` to `out` as a raw deflate stream (no zlib header), computing the CRC-32
// of what was read. On failure returns the reason and leaves `out` partly written.
DeflateFailure deflate_stream(QIODevice& in, QIODevice& out, Deflated& result);

// One file of the archive, already deflated: `data` holds the compressed bytes, read from
// its current position.
struct Entry {
    QString name;
    QDateTime modified;
    Deflated deflated;
    QIODevice* data = nullptr;
};

enum class Failure {
    None,
    VolumeSize,    // a volume size below min_volume_size or above the 32-bit range
    TooLarge,      // the archive would need Zip64 (a size or offset of 4 GiB or more)
    CannotCreate,  // a volume file could not be created
    WriteFailed,   // writing a volume failed (medium full or removed)
    CannotReplace, // a name the archive needs is held by something that is not a file
    ReadFailed,    // the compressed data could not be read back
    Cancelled,     // the user declined the next volume
};

struct Volumes {
    // 0: one ordinary archive. Otherwise no volume is larger than this; an archive that fits
    // in one volume is written as an ordinary archive.
    quint64 size = 0;
    // Asked before each volume after the first with its number (2, 3, ...); false cancels.
    std::function<bool(int number)> before_volume;
};

struct Result {
    Failure failure = Failure::None;
    QString path;         // the file concerned by a failure
    QStringList written;  // the files of the archive, last volume last (empty on failure)
    bool no_room = false; // a write failed because the medium was full
};

// Whether the archive can be written as asked: Failure::None, VolumeSize or TooLarge. Run
// by write_archive before it creates any file, and by callers before they clear the way.
Failure check_archive(const QList<Entry>& entries, const Volumes& volumes);

// Size of the archive as write_archive writes it, volumes together.
quint64 archive_size(const QList<Entry>& entries, const Volumes& volumes);

// Whether `size` bytes of `in`, from its current position, inflate to what `expected` says
// (size and CRC-32): the compressed data of an entry checked before anything depends on it.
bool verify_deflated(QIODevice& in, const Deflated& expected);

// Writes the archive. A split archive follows the split form: the spanning signature opens
// the first volume, every record stays whole within one volume, disk numbers count from 0
// and offsets are taken within each volume; volumes are name.z01, name.z02, ... and the last
// is zip_path. Every file is written under a temporary name beside its own and, once all are
// complete, renamed over what bore its name (volumes asked for one by one: each once it is
// complete), the last volume last; so an interruption while writing leaves the earlier
// archive of that name as it was. Earlier volumes that the new archive does not replace are
// left for the caller. On failure every temporary file is removed.
Result write_archive(const QString& zip_path, const QList<Entry>& entries, const Volumes& volumes);

} // namespace tolka::zip
