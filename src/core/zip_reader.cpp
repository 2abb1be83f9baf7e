/*
 * Reads ZIP archives, whole or split into volumes, from the end backwards: the end record gives
 * the number of volumes and the place of the central directory, whose headers become the list of
 * entries. Extraction then goes to an entry's disk and offset, and checks what comes out against
 * the size and CRC listed there. Both go through one stream that hides the volume boundaries.
 * open() must succeed before extract(), because it sets the volume count from which volume paths
 * are worked out.
 */
#include "core/zip_reader.h"

#include "core/zip_format.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>

#include <zlib.h>

#include <functional>
#include <memory>

namespace tolka::zip {

namespace {

using namespace format;
constexpr qint64 read_chunk = 64 * 1024;
constexpr qint64 end_size = qint64(end_record_size);

// ZIP numbers are little-endian: the bytes 34 12 give 0x1234. No bounds are checked here, so the
// caller makes sure that two bytes exist at `at`.
quint16 get16(const QByteArray& b, qsizetype at)
{
    return quint16(uchar(b[at]) | (uchar(b[at + 1]) << 8));
}

quint32 get32(const QByteArray& b, qsizetype at)
{
    return quint32(get16(b, at)) | (quint32(get16(b, at + 2)) << 16);
}

// Unpacks the DOS fields: 7 bits of years since 1980, 4 of month, 5 of day; then 5 bits of hours,
// 6 of minutes, 5 of seconds halved. The date 0x5A21 gives 45, 1 and 1, that is 1 January 2025.
// Impossible values, such as month 0, give an invalid QDateTime rather than a failure.
QDateTime from_dos(quint16 time, quint16 date)
{
    const QDate d(1980 + (date >> 9), (date >> 5) & 0x0F, date & 0x1F);
    const QTime t((time >> 11) & 0x1F, (time >> 5) & 0x3F, (time & 0x1F) * 2);
    return QDateTime(d, t);
}

// Reads the volumes of a set one after the other, as one stream: a read that reaches the
// end of a volume goes on at the start of the next.
class SpanStream {
public:
    // `last` is the index of the final volume, counted from 0. No file is open until seek()
    // succeeds, so seek() comes before any read.
    SpanStream(std::function<QString(quint32)> volume, quint32 last) : m_volume(std::move(volume)), m_last(last) { }

    bool seek(quint32 disk, quint64 offset)
    {
        // A disk number beyond the set fails without raising m_error, which lets callers tell a
        // damaged archive from an unreadable file.
        if (disk > m_last || !open(disk))
            return false;
        return m_file->seek(qint64(offset));
    }

    // Bytes read; fewer than asked at the end of the last volume or on a read error.
    qint64 read(char* data, qint64 size)
    {
        qint64 done = 0;
        while (done < size) {
            const qint64 got = m_file->read(data + done, size - done);
            if (got < 0) {
                m_error = true;
                return done;
            }
            done += got;
            // Zero bytes means the end of this volume, not of the stream. A record of 46 bytes
            // with 10 left in one volume takes these 10, then 36 from the next.
            if (got == 0) {
                if (m_disk >= m_last || !open(m_disk + 1))
                    return done;
            }
        }
        return done;
    }

    // False leaves `out` at the full size with only its beginning filled, so its content is to be
    // used only on true.
    bool read_exactly(QByteArray& out, qint64 size)
    {
        out.resize(size);
        return read(out.data(), size) == size;
    }

    // Reads the bytes instead of seeking, so that a skip can cross into the next volume like any
    // read.
    bool skip(qint64 size)
    {
        QByteArray ignored;
        return read_exactly(ignored, size);
    }

    bool error() const { return m_error; }
    QString current_path() const { return m_volume(m_disk); }

private:
    bool open(quint32 disk)
    {
        // Set before the file is opened, so that current_path() names the volume that failed.
        m_disk = disk;
        m_file = std::make_unique<QFile>(m_volume(disk));
        if (!m_file->open(QIODevice::ReadOnly)) {
            m_error = true;
            return false;
        }
        return true;
    }

    std::function<QString(quint32)> m_volume;
    quint32 m_last;
    quint32 m_disk = 0;
    std::unique_ptr<QFile> m_file;
    bool m_error = false;
};

} // namespace

ArchiveReader::ArchiveReader(QString zip_path) : m_zip_path(std::move(zip_path))
{
}

ReadFailure ArchiveReader::fail(ReadFailure failure, const QString& path)
{
    m_failed_path = path;
    return failure;
}

QString ArchiveReader::volume(quint32 index) const
{
    // The last volume bears the .zip name itself: with three volumes of "a.zip", indexes 0, 1 and
    // 2 give "a.z01", "a.z02" and "a.zip".
    return int(index) + 1 >= m_volumes ? m_zip_path : volume_path(m_zip_path, int(index));
}

// Fills m_entries and m_volumes afresh on each call. A failure midway leaves the entries read so
// far, so the list counts as complete only when None is returned.
ReadFailure ArchiveReader::open()
{
    m_entries.clear();
    // Until the end record has been read, the file is taken as the only volume.
    m_volumes = 1;
    QFile last(m_zip_path);
    if (!last.open(QIODevice::ReadOnly))
        return fail(ReadFailure::CannotRead, m_zip_path);
    const qint64 size = last.size();
    if (size < end_size)
        return fail(ReadFailure::NotAnArchive, m_zip_path);

    // The end record is the last one of the file, followed only by its comment.
    const qint64 tail_size = qMin<qint64>(size, end_size + 0xFFFF);
    if (!last.seek(size - tail_size))
        return fail(ReadFailure::CannotRead, m_zip_path);
    const QByteArray tail = last.read(tail_size);
    if (tail.size() != tail_size)
        return fail(ReadFailure::CannotRead, m_zip_path);
    qsizetype end = -1;
    // Searches backwards from the last place where a record fits. The signature alone could also
    // occur inside the comment, so the comment length must lead exactly to the end of the file: in
    // a file of 100 bytes without comment the record is at 78, as 78 + 22 + 0 = 100.
    for (qsizetype at = tail.size() - end_size; at >= 0; --at) {
        if (get32(tail, at) == end_record_signature && at + end_size + get16(tail, at + 20) == tail.size()) {
            end = at;
            break;
        }
    }
    if (end < 0)
        return fail(ReadFailure::NotAnArchive, m_zip_path);

    const quint16 this_disk = get16(tail, end + 4);
    const quint16 directory_disk = get16(tail, end + 6);
    const quint16 total = get16(tail, end + 10);
    const quint32 directory_size = get32(tail, end + 12);
    const quint32 directory_offset = get32(tail, end + 16);
    // Fields filled with ones are how ZIP64 archives say that the real value is in another record,
    // which is not read here.
    if (this_disk == 0xFFFF || total == 0xFFFF || directory_size == 0xFFFFFFFF || directory_offset == 0xFFFFFFFF)
        return fail(ReadFailure::Unsupported, m_zip_path);
    if (directory_disk > this_disk)
        return fail(ReadFailure::Damaged, m_zip_path);
    // Disks are numbered from 0, so a plain archive has this_disk 0 and one volume. volume() gives
    // the right paths only from here on.
    m_volumes = this_disk + 1;
    // Looks for every volume but the last, already open, so that a missing one is reported by name
    // before any entry is read.
    for (quint32 i = 0; i + 1 < quint32(m_volumes); ++i) {
        if (!QFileInfo(volume(i)).isFile())
            return fail(ReadFailure::MissingVolume, volume(i));
    }

    SpanStream in([this](quint32 i) { return volume(i); }, this_disk);
    // The directory may start on an earlier volume than the one holding the end record, and run on
    // across the next.
    if (!in.seek(directory_disk, directory_offset))
        return fail(in.error() ? ReadFailure::CannotRead : ReadFailure::Damaged, in.current_path());
    for (quint32 i = 0; i < total; ++i) {
        QByteArray header;
        if (!in.read_exactly(header, qint64(central_header_size)) || get32(header, 0) != central_header_signature)
            return fail(in.error() ? ReadFailure::CannotRead : ReadFailure::Damaged, in.current_path());
        ReadEntry entry;
        const quint16 flags = get16(header, 8);
        entry.method = get16(header, 10);
        entry.modified = from_dos(get16(header, 12), get16(header, 14));
        entry.crc = get32(header, 16);
        entry.compressed_size = get32(header, 20);
        entry.size = get32(header, 24);
        const quint16 name_length = get16(header, 28);
        const quint16 extra_length = get16(header, 30);
        const quint16 comment_length = get16(header, 32);
        entry.disk = get16(header, 34);
        entry.offset = get32(header, 42);
        QByteArray name;
        // The extra field and comment are not kept, but must be passed over to reach the next
        // header.
        if (!in.read_exactly(name, name_length) || !in.skip(extra_length + comment_length))
            return fail(in.error() ? ReadFailure::CannotRead : ReadFailure::Damaged, in.current_path());
        if (entry.compressed_size == 0xFFFFFFFF || entry.size == 0xFFFFFFFF || entry.offset == 0xFFFFFFFF)
            return fail(ReadFailure::Unsupported, m_zip_path);
        if ((flags & flag_encrypted) || (entry.method != method_stored && entry.method != method_deflate))
            return fail(ReadFailure::Unsupported, m_zip_path);
        // Checked now so that an entry in the list never points to a volume outside the set.
        if (entry.disk > this_disk)
            return fail(ReadFailure::Damaged, m_zip_path);
        entry.name = (flags & flag_utf8_name) ? QString::fromUtf8(name) : QString::fromLatin1(name);
        m_entries << entry;
    }
    return ReadFailure::None;
}

// Writes to `out` as it goes and checks the CRC only at the end: after any failure `out` may
// already hold part of the content, which the caller must not keep.
ReadFailure ArchiveReader::extract(const ReadEntry& entry, QIODevice& out)
{
    SpanStream in([this](quint32 i) { return volume(i); }, quint32(m_volumes - 1));
    QByteArray header;
    if (!in.seek(entry.disk, entry.offset) || !in.read_exactly(header, qint64(local_header_size)))
        return fail(in.error() ? ReadFailure::CannotRead : ReadFailure::Damaged, in.current_path());
    if (get32(header, 0) != local_header_signature)
        return fail(ReadFailure::Damaged, in.current_path());
    // The name and extra lengths come from the local header, since its extra field may differ in
    // length from the one in the central directory. The data starts right after them.
    if (!in.skip(qint64(get16(header, 26)) + get16(header, 28)))
        return fail(ReadFailure::Damaged, in.current_path());

    z_stream z{};
    const bool deflated = entry.method == method_deflate;
    // The negative window size asks zlib for raw deflate data, without the zlib header and
    // checksum that ZIP entries do not have.
    if (deflated && inflateInit2(&z, -MAX_WBITS) != Z_OK)
        return fail(ReadFailure::Damaged, m_zip_path);
    // Frees zlib's state on every return below; a stored entry never set it up, hence the flag.
    struct End {
        z_stream* z;
        bool on;
        ~End()
        {
            if (on)
                inflateEnd(z);
        }
    } end{&z, deflated};

    QByteArray input(read_chunk, Qt::Uninitialized);
    QByteArray output(read_chunk, Qt::Uninitialized);
    quint64 left = entry.compressed_size;
    quint64 written = 0;
    uLong crc = crc32(0, nullptr, 0);
    // A stored entry of zero bytes is complete before the loop. A deflated one is not: even empty
    // content needs an end-of-stream mark, so zero compressed bytes ends as Damaged.
    bool finished = !deflated && left == 0;
    // Nothing beyond the declared size is written: an entry that inflates to more is damaged
    // (or made to fill the disk), and stops there.
    bool too_long = false;
    const auto emit_bytes = [&](const char* data, qint64 size) {
        // Tested before writing: with 90 bytes written of 100 declared, a block of 20 is refused
        // whole. too_long then tells this case from a failed write, as both return false.
        if (written + quint64(size) > entry.size) {
            too_long = true;
            return false;
        }
        crc = crc32(crc, reinterpret_cast<const Bytef*>(data), uInt(size));
        written += quint64(size);
        return out.write(data, size) == size;
    };
    while (left > 0) {
        const qint64 want = qint64(qMin<quint64>(left, read_chunk));
        const qint64 got = in.read(input.data(), want);
        if (got != want)
            return fail(in.error() ? ReadFailure::CannotRead : ReadFailure::Damaged, in.current_path());
        left -= quint64(got);
        if (!deflated) {
            if (!emit_bytes(input.constData(), got))
                return fail(too_long ? ReadFailure::Damaged : ReadFailure::WriteFailed, m_zip_path);
            finished = left == 0;
            continue;
        }
        z.next_in = reinterpret_cast<Bytef*>(input.data());
        z.avail_in = uInt(got);
        // Inflates until the input is used up and the output has room to spare, which is
        // when zlib needs more input (or the stream has ended).
        do {
            z.next_out = reinterpret_cast<Bytef*>(output.data());
            z.avail_out = uInt(output.size());
            // Z_BUF_ERROR only means that no progress was possible. It comes when the round before
            // filled the output exactly and used up the input; nothing is produced then, the
            // output keeps its room and the loop ends.
            const int status = inflate(&z, Z_NO_FLUSH);
            if (status != Z_OK && status != Z_STREAM_END && status != Z_BUF_ERROR)
                return fail(ReadFailure::Damaged, m_zip_path);
            const qint64 produced = output.size() - qint64(z.avail_out);
            if (produced > 0 && !emit_bytes(output.constData(), produced))
                return fail(too_long ? ReadFailure::Damaged : ReadFailure::WriteFailed, m_zip_path);
            finished = status == Z_STREAM_END;
        } while (!finished && z.avail_out == 0);
        // The deflate stream must end exactly with the entry's compressed bytes; this also keeps
        // inflate from being called again on a finished stream.
        if (finished && (z.avail_in > 0 || left > 0))
            return fail(ReadFailure::Damaged, m_zip_path);
    }
    // Catches what the loop lets through: a stream cut before its end mark, content shorter than
    // declared, or bytes that do not match the CRC.
    if (!finished || written != entry.size || quint32(crc) != entry.crc)
        return fail(ReadFailure::Damaged, m_zip_path);
    return ReadFailure::None;
}

QString volume_path(const QString& zip_path, int index)
{
    QString base = zip_path;
    if (base.endsWith(QLatin1String(".zip"), Qt::CaseInsensitive))
        base.chop(4);
    // Index 0 gives ".z01" and index 99 gives ".z100": two digits is the least width, not a limit.
    // The C locale keeps the digits the same whatever the user's language.
    return base + QStringLiteral(".z") + QLocale::c().toString(index + 1).rightJustified(2, QLatin1Char('0'));
}

QString read_failure_text(ReadFailure failure, const QString& path)
{
    const QString name = QDir::toNativeSeparators(path);
    switch (failure) {
    case ReadFailure::None: break;
    case ReadFailure::MissingVolume: return QStringLiteral("le volume %1 est introuvable").arg(name);
    case ReadFailure::CannotRead: return QStringLiteral("le fichier %1 ne peut pas être lu").arg(name);
    case ReadFailure::NotAnArchive:
        return QStringLiteral("le fichier %1 n'est pas une archive ZIP ou elle est incomplète").arg(name);
    case ReadFailure::Damaged: return QStringLiteral("l'archive est endommagée (%1)").arg(name);
    case ReadFailure::Unsupported: return QStringLiteral("l'archive %1 utilise un format que Tolka ne lit pas").arg(name);
    case ReadFailure::WriteFailed: return QStringLiteral("le contenu de l'archive %1 ne peut pas être écrit").arg(name);
    }
    return {};
}

} // namespace tolka::zip
