// The ZIP writer's records, read back byte by byte: where each header lies (disk number and
// offset within its volume), the spanning signature, the volume sizes, and the set as 7z
// reads it.

#include "export/zip_writer.h"
#include "zip_tools.h"

#include <QBuffer>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <zlib.h>

#include <memory>

using namespace tolka;
using namespace tolka::zip;

namespace {

// The smallest size the writer takes: refusals() has 65535 turned away.
constexpr quint64 volume = 64 * 1024;

// A file's content and a valid raw deflate stream of it made of stored blocks, so that the
// compressed size is exactly what a case needs.
struct Sample {
    QString name;
    QByteArray content;
    QByteArray deflated;
    quint32 crc = 0;
    std::unique_ptr<QBuffer> device;

    // The entry carries a raw pointer to this sample's buffer, and the buffer reads `deflated` in
    // place. The sample must stay alive and unmoved until the archive is written, and a second
    // call deletes the device an earlier entry points to.
    Entry entry()
    {
        device = std::make_unique<QBuffer>(&deflated);
        device->open(QIODevice::ReadOnly);
        return Entry{name, QDateTime(QDate(2024, 3, 5), QTime(14, 30, 10)),
                     Deflated{crc, quint64(content.size()), quint64(deflated.size())}, device.get()};
    }
};

// A stored block is five header bytes and up to 65535 bytes of content. The loop runs once even
// for empty content, because a deflate stream needs a final block: the result is then 01 00 00 FF
// FF.
QByteArray stored_blocks(const QByteArray& content)
{
    QByteArray out;
    qsizetype at = 0;
    do {
        const qsizetype length = std::min<qsizetype>(65535, content.size() - at);
        const bool last = at + length == content.size();
        out.append(char(last ? 1 : 0));
        // Length and then its one's complement, low byte first: 1000 bytes give E8 03 17 FC.
        out.append(char(length & 0xFF)).append(char(length >> 8));
        out.append(char(~length & 0xFF)).append(char((~length >> 8) & 0xFF));
        out.append(content.mid(at, length));
        at += length;
    } while (at < content.size());
    return out;
}

// A sample whose compressed data has exactly `compressed` bytes (at least 5).
std::unique_ptr<Sample> sample(const QString& name, qsizetype compressed)
{
    qsizetype size = 0;
    // Tries block counts upwards until the content left after five bytes per block fits in that
    // many blocks. For 196608, two blocks would leave 196598 bytes, which need three; with three
    // blocks 196593 bytes are left, and they fit.
    for (qsizetype blocks = 1;; ++blocks) {
        size = compressed - 5 * blocks;
        if ((size + 65534) / 65535 <= blocks || size == 0)
            break;
    }
    auto s = std::make_unique<Sample>();
    s->name = name;
    s->content.resize(size);
    QRandomGenerator generator{quint32(compressed)};
    for (char& c : s->content)
        c = char(generator.bounded(256));
    s->deflated = stored_blocks(s->content);
    s->crc = quint32(crc32(0, reinterpret_cast<const Bytef*>(s->content.constData()), uInt(s->content.size())));
    return s;
}

quint32 u16(const QByteArray& b, qsizetype at)
{
    // Little-endian, as ZIP stores its numbers. Without the quint8 casts a byte above 0x7F would
    // be sign-extended where char is signed and spoil the upper bits.
    return quint8(b[at]) | (quint8(b[at + 1]) << 8);
}

quint32 u32(const QByteArray& b, qsizetype at)
{
    return u16(b, at) | (u16(b, at + 2) << 16);
}

// `size` bytes from (disk, offset) on, going on at the start of the next volumes.
QByteArray span(const QList<QByteArray>& volumes, quint32 disk, quint32 offset, qsizetype size)
{
    QByteArray out;
    // Running out of volumes ends the loop with fewer bytes than asked, so the caller's comparison
    // fails instead of indexing past the list.
    while (out.size() < size && disk < quint32(volumes.size())) {
        out += volumes[disk].mid(offset, size - out.size());
        ++disk;
        offset = 0;
    }
    return out;
}

// Reads the split set back and checks every record against what was archived.
void check_split_set(const QString& zip_path, const QStringList& written, const QList<Sample*>& samples,
                     int expected_volumes)
{
    // A failed check leaves just this helper; the test is marked as failed, but its caller goes on
    // with its own checks.
    QCOMPARE(written.size(), expected_volumes);
    QList<QByteArray> volumes;
    for (int i = 0; i < written.size(); ++i) {
        QCOMPARE(written[i], i + 1 == written.size() ? zip_path : volume_path(zip_path, i));
        volumes << test::file_bytes(written[i]);
        QVERIFY2(volumes.last().size() > 0 && quint64(volumes.last().size()) <= volume, qPrintable(written[i]));
    }
    QCOMPARE(u32(volumes.first(), 0), 0x08074b50u);

    const QByteArray& last = volumes.last();
    // The end record is 22 bytes when it has no archive comment, so it is found by counting back
    // from the end of the last volume; the signature check confirms that.
    const qsizetype end = last.size() - 22;
    QCOMPARE(u32(last, end), 0x06054b50u);
    QCOMPARE(u16(last, end + 4), quint32(volumes.size() - 1));
    const quint32 cd_disk = u16(last, end + 6);
    QCOMPARE(u16(last, end + 10), quint32(samples.size()));
    const quint32 cd_size = u32(last, end + 12);
    quint32 disk = cd_disk;
    quint32 offset = u32(last, end + 16);
    quint32 on_last_disk = 0;
    quint32 read = 0;
    for (Sample* s : samples) {
        // A header that does not fit in one volume starts the next, so the walk moves on to offset
        // 0 there. A volume may be shorter than the limit, hence the comparison with its real
        // size.
        if (offset == quint32(volumes[disk].size())) {
            ++disk;
            offset = 0;
        }
        const QByteArray& v = volumes[disk];
        const QByteArray name = s->name.toUtf8();
        // The format lets file data run over a volume's end, but not a header. The 46 fixed bytes
        // and the name must be the whole header, with no extra field or comment, or the step to
        // the next one would go wrong.
        QVERIFY2(offset + 46 + name.size() <= quint32(v.size()), "central header split across volumes");
        QCOMPARE(u32(v, offset), 0x02014b50u);
        QCOMPARE(u32(v, offset + 16), s->crc);
        QCOMPARE(u32(v, offset + 20), quint32(s->deflated.size()));
        QCOMPARE(u32(v, offset + 24), quint32(s->content.size()));
        QCOMPARE(v.mid(offset + 46, name.size()), name);
        if (disk == quint32(volumes.size() - 1))
            ++on_last_disk;

        // The local offset counts from the start of its own volume, not of the whole set, so it
        // means nothing without the disk number.
        const quint32 local_disk = u16(v, offset + 34);
        const quint32 local_offset = u32(v, offset + 42);
        const QByteArray& lv = volumes[local_disk];
        QVERIFY2(local_offset + 30 + name.size() <= quint32(lv.size()), "local header split across volumes");
        QCOMPARE(u32(lv, local_offset), 0x04034b50u);
        QCOMPARE(u32(lv, local_offset + 14), s->crc);
        QCOMPARE(u32(lv, local_offset + 18), quint32(s->deflated.size()));
        QCOMPARE(lv.mid(local_offset + 30, name.size()), name);
        QCOMPARE(span(volumes, local_disk, local_offset + 30 + name.size(), s->deflated.size()), s->deflated);

        offset += 46 + name.size();
        read += 46 + name.size();
    }
    // The directory has to fill exactly its stated size, and its last header has to end where the
    // end record begins, on the same volume. The count at +8 covers the last volume alone, unlike
    // the total at +10.
    QCOMPARE(read, cd_size);
    QCOMPARE(u16(last, end + 8), on_last_disk);
    QCOMPARE(disk, quint32(volumes.size() - 1));
    QCOMPARE(offset, quint32(end));

    const QString seven_zip = test::required_program(QStringLiteral("7z"), QStringLiteral("p7zip-full"));
    const test::ProgramRun run = test::run_program(seven_zip, {QStringLiteral("t"), zip_path});
    QVERIFY2(run.exit_code == 0, run.output.constData());
}

} // namespace

// Qt Test calls a _data slot before the slot it is named for, then runs that slot once per row,
// with QFETCH reading the row's columns by name.
class TestZipWriter : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void split_records_data();
    void split_records();
    void ordinary_archive_data();
    void ordinary_archive();
    void refusals_data();
    void refusals();
    void cancel_at_volume_data();
    void cancel_at_volume();
};

// Each case places a boundary of the 64 Kio volumes where a fault would show: the name
// "part.bin" makes the local header 38 bytes, after the 4 bytes of the spanning signature.
void TestZipWriter::split_records_data()
{
    QTest::addColumn<QList<qsizetype>>("compressed");
    QTest::addColumn<int>("volumes");
    const qsizetype head = 4 + 30 + 8;
    const qsizetype v = qsizetype(volume);
    QTest::newRow("data over four volumes") << QList<qsizetype>{3 * v + 1000 - head} << 4;
    // Ten bytes are left in the second volume, too few for the 54 bytes of the central header, so
    // a third is opened.
    QTest::newRow("central directory too big for the rest of a volume") << QList<qsizetype>{2 * v - 10 - head} << 3;
    QTest::newRow("data ending at the end of a volume") << QList<qsizetype>{2 * v - head} << 3;
    // Twenty bytes are left in the first volume, while the header for next1.bin takes 30 + 9 = 39,
    // so it moves to the second.
    QTest::newRow("second local header too big for the rest of a volume") << QList<qsizetype>{v - 20 - head, 5000} << 2;
    // The first file fills its volume to the last byte. The second takes 39 + 70000 = 70039 bytes,
    // so 4503 of them run into a third volume.
    QTest::newRow("second file starting a volume") << QList<qsizetype>{v - head, 70000} << 3;
}

void TestZipWriter::split_records()
{
    QFETCH(QList<qsizetype>, compressed);
    QFETCH(int, volumes);
    QTemporaryDir dir;
    // Samples live on the heap, so growth of the vector leaves their addresses unchanged;
    // `samples` and `entries` both point into them.
    std::vector<std::unique_ptr<Sample>> owned;
    QList<Sample*> samples;
    QList<Entry> entries;
    for (qsizetype i = 0; i < compressed.size(); ++i) {
        owned.push_back(sample(i == 0 ? QStringLiteral("part.bin") : QStringLiteral("next%1.bin").arg(i), compressed[i]));
        samples << owned.back().get();
        entries << owned.back()->entry();
    }
    const QString zip_path = dir.filePath(QStringLiteral("set.zip"));
    QList<int> asked;
    const Result result = write_archive(zip_path, entries, Volumes{volume, [&](int n) {
                                                                       asked << n;
                                                                       return true;
                                                                   }});
    QCOMPARE(int(result.failure), int(Failure::None));
    check_split_set(zip_path, result.written, samples, volumes);
    // The first volume is not asked about: a set of four gives 2, 3, 4.
    QList<int> expected_asks;
    for (int n = 2; n <= volumes; ++n)
        expected_asks << n;
    QCOMPARE(asked, expected_asks);
    QCOMPARE(test::folder_files(dir.path()).size(), volumes);
}

void TestZipWriter::ordinary_archive_data()
{
    QTest::addColumn<quint64>("volume_size");
    QTest::newRow("no split") << quint64(0);
    QTest::newRow("split asked, one volume enough") << volume;
}

// An archive that needs no second volume is an ordinary one, without the spanning signature.
void TestZipWriter::ordinary_archive()
{
    QFETCH(quint64, volume_size);
    QTemporaryDir dir;
    auto s = sample(QStringLiteral("part.bin"), 40000);
    const QString zip_path = dir.filePath(QStringLiteral("one.zip"));
    // 38 bytes of local header, 40000 of data, 54 of central header and 22 of end record make
    // 40114, below the 65536 limit, so no callback is needed.
    const Result result = write_archive(zip_path, {s->entry()}, Volumes{volume_size, {}});
    QCOMPARE(int(result.failure), int(Failure::None));
    QCOMPARE(result.written, QStringList{zip_path});
    QCOMPARE(test::folder_files(dir.path()), QStringList{QStringLiteral("one.zip")});
    const QByteArray bytes = test::file_bytes(zip_path);
    QCOMPARE(u32(bytes, 0), 0x04034b50u);
    const quint32 central = u32(bytes, bytes.size() - 22 + 16);
    // The directory starts at 38 + 40000 = 40038, right after the data; a spanning signature would
    // shift it by four.
    QCOMPARE(central, quint32(30 + 8 + s->deflated.size()));
    // Version needed 2.0, no flag, deflated, dated 5 March 2024 14:30:10 in MS-DOS form; the
    // central header repeats them after its "version made by" (Unix, 2.0).
    const QList<quint32> fields{20, 0, 8, (14 << 11) | (30 << 5) | 5, ((2024 - 1980) << 9) | (3 << 5) | 5};
    for (qsizetype i = 0; i < fields.size(); ++i) {
        QCOMPARE(u16(bytes, 4 + 2 * i), fields[i]);
        QCOMPARE(u16(bytes, central + 6 + 2 * i), fields[i]);
    }
    QCOMPARE(u16(bytes, central + 4), quint32((3 << 8) | 20));
    const QString unzip = test::required_program(QStringLiteral("unzip"), QStringLiteral("unzip"));
    const test::ProgramRun run = test::run_program(unzip, {QStringLiteral("-t"), zip_path});
    QVERIFY2(run.exit_code == 0, run.output.constData());
    QCOMPARE(test::run_program(unzip, {QStringLiteral("-p"), zip_path, QStringLiteral("part.bin")}).output, s->content);
}

void TestZipWriter::refusals_data()
{
    QTest::addColumn<quint64>("volume_size");
    QTest::addColumn<quint64>("size");
    QTest::addColumn<quint64>("compressed");
    QTest::addColumn<int>("failure");
    const quint64 four_gio = 0x100000000ull;
    QTest::newRow("volume below 64 Kio") << quint64(65535) << quint64(10) << quint64(10) << int(Failure::VolumeSize);
    QTest::newRow("volume of 4 Gio") << four_gio << quint64(10) << quint64(10) << int(Failure::VolumeSize);
    QTest::newRow("file of 4 Gio") << quint64(0) << four_gio << quint64(1000) << int(Failure::TooLarge);
    QTest::newRow("compressed data of 4 Gio") << quint64(0) << quint64(1000) << four_gio << int(Failure::TooLarge);
    // The compressed size still fits in 32 bits, 16 bytes below 4 Gio; the 37 bytes of the local
    // header alone carry the total past it, so the sum has to be checked as well.
    QTest::newRow("archive just over 4 Gio")
        << quint64(0) << quint64(1000) << quint64(0xFFFFFFF0ull) << int(Failure::TooLarge);
    QTest::newRow("file of 5 Gio in volumes") << volume << 5 * (four_gio / 4) * 4 << quint64(1000) << int(Failure::TooLarge);
}

// Refused before any file is created.
void TestZipWriter::refusals()
{
    QFETCH(quint64, volume_size);
    QFETCH(quint64, size);
    QFETCH(quint64, compressed);
    QFETCH(int, failure);
    QTemporaryDir dir;
    QBuffer empty;
    empty.open(QIODevice::ReadOnly);
    // The sizes are merely declared and the device is empty, so the refusal has to come from the
    // numbers, not from reading data.
    const Entry entry{QStringLiteral("big.bin"), QDateTime::currentDateTime(), Deflated{0, size, compressed}, &empty};
    const Result result = write_archive(dir.filePath(QStringLiteral("big.zip")), {entry}, Volumes{volume_size, {}});
    QCOMPARE(int(result.failure), failure);
    QVERIFY(result.written.isEmpty());
    QVERIFY(test::folder_files(dir.path()).isEmpty());
}

void TestZipWriter::cancel_at_volume_data()
{
    QTest::addColumn<int>("declined");
    QTest::addColumn<QList<int>>("asked");
    QTest::newRow("second volume declined") << 2 << QList<int>{2};
    QTest::newRow("third volume declined") << 3 << QList<int>{2, 3};
}

void TestZipWriter::cancel_at_volume()
{
    QFETCH(int, declined);
    QFETCH(QList<int>, asked);
    QTemporaryDir dir;
    // With 42 bytes of signature and header before it, this data runs into a fourth volume, so the
    // writer has to ask for both the second and the third.
    auto s = sample(QStringLiteral("part.bin"), 3 * qsizetype(volume));
    QList<int> numbers;
    const Result result = write_archive(dir.filePath(QStringLiteral("set.zip")), {s->entry()},
                                        Volumes{volume, [&](int n) {
                                                    numbers << n;
                                                    return n != declined;
                                                }});
    QCOMPARE(int(result.failure), int(Failure::Cancelled));
    QCOMPARE(numbers, asked);
    // Whatever was begun before the callback declined must be gone, and must not be reported as
    // written.
    QVERIFY(result.written.isEmpty());
    QVERIFY(test::folder_files(dir.path()).isEmpty());
}

QTEST_GUILESS_MAIN(TestZipWriter)
#include "tst_zip_writer.moc"
