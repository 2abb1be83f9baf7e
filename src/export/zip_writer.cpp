#include "export/zip_writer.h"

#include "core/staged_file.h"
#include "core/zip_format.h"
#include "data/database.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>

#include <zlib.h>

#include <algorithm>
#include <limits>
#include <memory>
#include <vector>

namespace tolka::zip {

namespace {

using namespace format;

constexpr quint16 version_needed = 20;                   // 2.0: deflate
constexpr quint16 version_made_by = (3 << 8) | 20;       // Unix host, 2.0
constexpr quint32 unix_file_attributes = 0100644u << 16; // regular file, rw-r--r--
constexpr qint64 chunk = 64 * 1024;

void put16(QByteArray& out, quint32 value)
{
    out.append(char(value & 0xFF));
    out.append(char((value >> 8) & 0xFF));
}

void put32(QByteArray& out, quint32 value)
{
    put16(out, value & 0xFFFF);
    put16(out, value >> 16);
}

struct DosStamp {
    quint16 time;
    quint16 date;
};

// MS-DOS date and time of the entry (local time, two-second steps, 1980 to 2107).
DosStamp dos_stamp(const QDateTime& when)
{
    if (!when.isValid() || when.date().year() < 1980)
        return {0, (1 << 5) | 1};
    if (when.date().year() > 2107)
        return {(23 << 11) | (59 << 5) | 29, (127 << 9) | (12 << 5) | 31};
    const QDate d = when.date();
    const QTime t = when.time();
    return {quint16((t.hour() << 11) | (t.minute() << 5) | (t.second() / 2)),
            quint16(((d.year() - 1980) << 9) | (d.month() << 5) | d.day())};
}

bool is_ascii(const QString& text)
{
    return std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() < 0x80; });
}

struct Position {
    quint32 disk = 0;
    quint32 offset = 0;
};

// The fields that the local and the central header share, from "version needed" to the
// extra field's length.
QByteArray common_fields(const Entry& entry, const QByteArray& name)
{
    const DosStamp stamp = dos_stamp(entry.modified);
    QByteArray out;
    put16(out, version_needed);
    put16(out, is_ascii(entry.name) ? 0 : flag_utf8_name);
    put16(out, method_deflate);
    put16(out, stamp.time);
    put16(out, stamp.date);
    put32(out, entry.deflated.crc);
    put32(out, quint32(entry.deflated.compressed_size));
    put32(out, quint32(entry.deflated.size));
    put16(out, quint32(name.size()));
    put16(out, 0);
    return out;
}

QByteArray local_header(const Entry& entry, const QByteArray& name)
{
    QByteArray out;
    put32(out, local_header_signature);
    out += common_fields(entry, name);
    out += name;
    return out;
}

QByteArray central_header(const Entry& entry, const QByteArray& name, Position local)
{
    QByteArray out;
    put32(out, central_header_signature);
    put16(out, version_made_by);
    out += common_fields(entry, name);
    put16(out, 0); // comment length
    put16(out, local.disk);
    put16(out, 0); // internal attributes
    put32(out, unix_file_attributes);
    put32(out, local.offset);
    out += name;
    return out;
}

// The archive's files, one after the other, each no larger than the capacity, the
// spanning signature first when split; every record is kept whole within one file. Each file
// is written under a temporary name beside its own and takes it only once the whole archive
// is written (volumes asked for one by one take it as soon as complete: the next goes on
// another medium).
class Output {
public:
    Output(const QString& zip_path, const Volumes& volumes, bool split)
        : m_zip_path(zip_path), m_before(volumes.before_volume), m_split(split),
          m_capacity(split ? volumes.size : std::numeric_limits<quint64>::max())
    {
    }
    // Volumes asked for one by one were put in place as each was complete: an archive left
    // unfinished takes them away again and gives back the files they replaced (on the medium in
    // the drive, as far as it holds them: a file is touched only while it is the very one this
    // archive wrote or set aside). A complete one removes what it set aside.
    ~Output()
    {
        if (!m_done) {
            for (const Placed& placed : m_placed)
                if (placed.committed && tolka::file_identity(placed.path) == placed.identity)
                    QFile::remove(placed.path);
        }
        for (const Placed& placed : m_placed) {
            if (placed.aside.isEmpty() || tolka::file_identity(placed.aside) != placed.aside_identity)
                continue;
            if (m_done || QFileInfo::exists(placed.path))
                QFile::remove(placed.aside);
            else
                QFile::rename(placed.aside, placed.path);
        }
    }

    Failure failure() const { return m_failure; }
    const QString& failed_path() const { return m_failed_path; }
    bool no_room() const { return m_no_room; }
    quint32 disk() const { return quint32(m_disk); }
    quint32 offset() const { return quint32(m_offset); }

    // Starts a new volume unless `size` bytes still fit in the current one.
    bool room_for(quint64 size)
    {
        if (m_disk < 0 || m_offset + size > m_capacity)
            return next_volume();
        return true;
    }

    bool record(const QByteArray& bytes, Position* at = nullptr)
    {
        if (!room_for(quint64(bytes.size())))
            return false;
        if (at)
            *at = {quint32(m_disk), quint32(m_offset)};
        return write(bytes.constData(), bytes.size());
    }

    // Copies `size` bytes of `in`, going on in the next volume wherever one is full.
    bool data(QIODevice& in, quint64 size)
    {
        QByteArray buffer;
        while (size > 0) {
            if (m_disk < 0 || m_offset == m_capacity) {
                if (!next_volume())
                    return false;
            }
            const qint64 want = qint64(std::min<quint64>({size, m_capacity - m_offset, quint64(chunk)}));
            buffer.resize(want);
            if (in.read(buffer.data(), want) != want)
                return fail(Failure::ReadFailed, QString());
            if (!write(buffer.constData(), want))
                return false;
            size -= quint64(want);
        }
        return true;
    }

    // Completes the last volume, which bears the archive's name, and puts in place every file
    // not yet there, the last volume last: until then the names hold what they held.
    bool finish(QStringList& written)
    {
        if (m_files.empty())
            return true;
        m_files.back()->set_path(m_zip_path);
        if (!complete(*m_files.back()))
            return false;
        for (const auto& file : m_files) {
            const QFileInfo target(file->path());
            if (!file->committed() && target.exists() && !target.isFile())
                return fail(Failure::CannotReplace, file->path());
        }
        for (const auto& file : m_files)
            if (!file->committed() && !file->commit())
                return fail_with(*file);
        for (const auto& file : m_files)
            written << file->path();
        m_done = true;
        return true;
    }

private:
    bool fail(Failure failure, const QString& path)
    {
        if (m_failure == Failure::None) {
            m_failure = failure;
            m_failed_path = path;
        }
        return false;
    }

    bool fail_with(const StagedFile& file)
    {
        m_no_room = m_no_room || file.failure().no_room();
        return fail(Failure::WriteFailed, file.path());
    }

    bool write(const char* bytes, qint64 size)
    {
        if (!m_files.back()->write(QByteArrayView(bytes, size)))
            return fail_with(*m_files.back());
        m_offset += quint64(size);
        return true;
    }

    // Every byte of a volume synced; one asked for by itself is put in place at once, the file
    // that bore its name set aside until the archive is complete.
    bool complete(StagedFile& file)
    {
        if (!file.finish())
            return fail_with(file);
        if (!m_before)
            return true;
        Placed placed{file.path(), false, {}, {}, {}};
        if (QFileInfo(file.path()).isFile()) {
            // Under a staged file's temporary name, which a later export clears away should this
            // one be interrupted.
            placed.aside = staged_temp_path(file.path());
            if (!QFile::rename(file.path(), placed.aside))
                return fail(Failure::CannotReplace, file.path());
            placed.aside_identity = tolka::file_identity(placed.aside);
        }
        placed.committed = file.commit();
        placed.identity = tolka::file_identity(file.path());
        m_placed.push_back(placed);
        return placed.committed || fail_with(file);
    }

    bool next_volume()
    {
        if (!m_split && m_disk >= 0)
            return fail(Failure::TooLarge, m_zip_path);
        if (m_disk >= 0xFFFF)
            return fail(Failure::TooLarge, m_zip_path);
        if (!m_files.empty() && !complete(*m_files.back()))
            return false;
        ++m_disk;
        if (m_disk > 0 && m_before && !m_before(m_disk + 1))
            return fail(Failure::Cancelled, QString());
        const QString path = m_split ? volume_path(m_zip_path, m_disk) : m_zip_path;
        m_files.push_back(std::make_unique<StagedFile>(path));
        if (!m_files.back()->open())
            return fail(Failure::CannotCreate, path);
        m_offset = 0;
        if (m_split && m_disk == 0) {
            QByteArray signature;
            put32(signature, spanning_signature);
            return write(signature.constData(), signature.size());
        }
        return true;
    }

    QString m_zip_path;
    std::function<bool(int)> m_before;
    bool m_split;
    quint64 m_capacity;
    // Destroyed with the writer: a file not put in place is removed.
    std::vector<std::unique_ptr<StagedFile>> m_files;
    // The volumes put in place one by one, and the earlier files they replaced.
    struct Placed {
        QString path;
        bool committed;
        std::optional<tolka::FileIdentity> identity; // of the volume written, once in place
        QString aside;                               // where the earlier file waits, if any
        std::optional<tolka::FileIdentity> aside_identity;
    };
    std::vector<Placed> m_placed;
    int m_disk = -1;
    quint64 m_offset = 0;
    Failure m_failure = Failure::None;
    QString m_failed_path;
    bool m_no_room = false;
    bool m_done = false;
};

} // namespace

DeflateFailure deflate_stream(QIODevice& in, QIODevice& out, Deflated& result)
{
    result = {};
    z_stream zs{};
    if (deflateInit2(&zs, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return DeflateFailure::Compression;
    QByteArray input(chunk, Qt::Uninitialized);
    QByteArray output(chunk, Qt::Uninitialized);
    uLong crc = crc32(0L, Z_NULL, 0);
    DeflateFailure failure = DeflateFailure::None;
    int flush = Z_NO_FLUSH;
    while (failure == DeflateFailure::None && flush != Z_FINISH) {
        const qint64 got = in.read(input.data(), chunk);
        if (got < 0) {
            failure = DeflateFailure::Read;
            break;
        }
        if (got == 0 || in.atEnd())
            flush = Z_FINISH;
        crc = crc32(crc, reinterpret_cast<const Bytef*>(input.constData()), uInt(got));
        result.size += quint64(got);
        zs.next_in = reinterpret_cast<Bytef*>(input.data());
        zs.avail_in = uInt(got);
        do {
            zs.next_out = reinterpret_cast<Bytef*>(output.data());
            zs.avail_out = uInt(chunk);
            const int status = deflate(&zs, flush);
            if (status == Z_STREAM_ERROR) {
                failure = DeflateFailure::Compression;
                break;
            }
            const qint64 produced = chunk - qint64(zs.avail_out);
            if (out.write(output.constData(), produced) != produced) {
                failure = DeflateFailure::Write;
                break;
            }
            result.compressed_size += quint64(produced);
        } while (zs.avail_out == 0);
    }
    deflateEnd(&zs);
    result.crc = quint32(crc);
    return failure;
}

namespace {

// Size of the archive written as one file.
quint64 plain_size(const QList<Entry>& entries)
{
    quint64 total = end_record_size;
    for (const Entry& e : entries)
        total += local_header_size + central_header_size + 2 * quint64(e.name.toUtf8().size()) + e.deflated.compressed_size;
    return total;
}

} // namespace

quint64 archive_size(const QList<Entry>& entries, const Volumes& volumes)
{
    const quint64 plain = plain_size(entries);
    return volumes.size != 0 && plain > volumes.size ? plain + 4 : plain;
}

bool verify_deflated(QIODevice& in, const Deflated& expected)
{
    z_stream zs{};
    if (inflateInit2(&zs, -15) != Z_OK)
        return false;
    QByteArray input(chunk, Qt::Uninitialized);
    QByteArray output(chunk, Qt::Uninitialized);
    uLong crc = crc32(0L, Z_NULL, 0);
    quint64 size = 0;
    quint64 left = expected.compressed_size;
    int status = Z_OK;
    while (status == Z_OK && left > 0) {
        const qint64 got = in.read(input.data(), qint64(std::min<quint64>(left, quint64(chunk))));
        if (got <= 0)
            break;
        left -= quint64(got);
        zs.next_in = reinterpret_cast<Bytef*>(input.data());
        zs.avail_in = uInt(got);
        do {
            zs.next_out = reinterpret_cast<Bytef*>(output.data());
            zs.avail_out = uInt(chunk);
            status = inflate(&zs, Z_NO_FLUSH);
            if (status != Z_OK && status != Z_STREAM_END)
                break;
            const auto produced = uInt(chunk) - zs.avail_out;
            crc = crc32(crc, reinterpret_cast<const Bytef*>(output.constData()), produced);
            size += produced;
        } while (zs.avail_out == 0 && status == Z_OK);
    }
    inflateEnd(&zs);
    return status == Z_STREAM_END && left == 0 && size == expected.size && quint32(crc) == expected.crc;
}

Failure check_archive(const QList<Entry>& entries, const Volumes& volumes)
{
    if (volumes.size != 0 && (volumes.size < min_volume_size || volumes.size > 0xFFFFFFFFull))
        return Failure::VolumeSize;
    if (entries.size() > 0xFFFF)
        return Failure::TooLarge;
    for (const Entry& e : entries)
        if (e.deflated.size > max_plain_size || e.deflated.compressed_size > max_plain_size
            || e.name.toUtf8().size() > 0xFFFF)
            return Failure::TooLarge;
    const quint64 total = plain_size(entries);
    const bool split = volumes.size != 0 && total > volumes.size;
    if (!split && total > max_plain_size)
        return Failure::TooLarge;
    // Every header must fit whole in one volume, the first one after the spanning signature.
    for (const Entry& e : entries)
        if (split && 4 + central_header_size + quint64(e.name.toUtf8().size()) > volumes.size)
            return Failure::VolumeSize;
    return Failure::None;
}

Result write_archive(const QString& zip_path, const QList<Entry>& entries, const Volumes& volumes)
{
    Result result;
    result.path = zip_path;
    result.failure = check_archive(entries, volumes);
    if (result.failure != Failure::None)
        return result;
    QList<QByteArray> names;
    for (const Entry& e : entries)
        names << e.name.toUtf8();
    const bool split = volumes.size != 0 && plain_size(entries) > volumes.size;

    Output out(zip_path, volumes, split);
    QList<Position> locals;
    bool ok = true;
    for (qsizetype i = 0; ok && i < entries.size(); ++i) {
        Position at;
        ok = out.record(local_header(entries[i], names[i]), &at)
             && out.data(*entries[i].data, entries[i].deflated.compressed_size);
        locals << at;
    }

    QList<QByteArray> central;
    quint64 central_size = 0;
    for (qsizetype i = 0; ok && i < entries.size(); ++i) {
        central << central_header(entries[i], names[i], locals[i]);
        central_size += quint64(central.last().size());
    }
    // The central directory and the end record go together into the next volume when they
    // fit in one but not in what remains of this one.
    if (ok && split && central_size + end_record_size <= volumes.size)
        ok = out.room_for(central_size + end_record_size);
    Position central_start;
    QList<quint32> central_disks;
    for (qsizetype i = 0; ok && i < central.size(); ++i) {
        Position at;
        ok = out.record(central[i], &at);
        if (i == 0)
            central_start = at;
        central_disks << at.disk;
    }
    if (ok)
        ok = out.room_for(end_record_size);
    if (ok) {
        const quint32 last_disk = out.disk();
        if (central.isEmpty())
            central_start = {last_disk, out.offset()};
        const auto here = quint32(std::count(central_disks.cbegin(), central_disks.cend(), last_disk));
        QByteArray end;
        put32(end, end_record_signature);
        put16(end, last_disk);
        put16(end, central_start.disk);
        put16(end, here);
        put16(end, quint32(entries.size()));
        put32(end, quint32(central_size));
        put32(end, central_start.offset);
        put16(end, 0); // comment length
        ok = out.record(end) && out.finish(result.written);
    }
    if (!ok) {
        result.failure = out.failure();
        result.no_room = out.no_room();
        if (!out.failed_path().isEmpty())
            result.path = out.failed_path();
        result.written.clear();
    }
    return result;
}

} // namespace tolka::zip
