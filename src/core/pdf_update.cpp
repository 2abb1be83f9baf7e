/*
 * Adds an author, a subject and bookmarks to a finished PDF by writing only past its last byte.
 * The reader follows the last "startxref" to the cross-reference table and keeps the offsets
 * listed there; read_trailer() must succeed before objects or pages are asked for, since both rest
 * on those offsets. The catalog and any existing information dictionary are then written again
 * under their old numbers with their content carried over, while new objects are numbered from the
 * old /Size on. Objects, table and trailer go out in one write, and /Prev leads back to the older
 * table.
 */
#include "core/pdf_update.h"

#include "core/text_rules.h"

#include <QFile>
#include <QHash>
#include <QRegularExpression>

#include <algorithm>

namespace tolka {

namespace {

const QString k_unreadable = QStringLiteral("le document écrit n'a pas pu être relu");

// The objects of a document, read through its cross-reference table.
class PdfReader {
public:
    // Holds a reference only: the file must be open and outlive the reader. Each read moves the
    // file's position, so whoever writes afterwards has to seek first.
    explicit PdfReader(QFile& file) : m_file(file) { }

    // Reads the last cross-reference section and its trailer; false when they cannot be.
    bool read_trailer()
    {
        const qint64 size = m_file.size();
        const qint64 tail = std::min<qint64>(size, 1024);
        if (!m_file.seek(size - tail))
            return false;
        const QByteArray end = m_file.read(tail);
        // The last occurrence counts, as a file updated before holds one "startxref" per update.
        const qsizetype at = end.lastIndexOf("startxref");
        if (at < 0)
            return false;
        bool ok = false;
        // Skips the nine letters of "startxref" and takes the first line after it:
        // "startxref\n1234\n%%EOF" gives 1234.
        m_xref = end.mid(at + 9).trimmed().split('\n').value(0).trimmed().toLongLong(&ok);
        if (!ok || m_xref <= 0 || m_xref >= size || !m_file.seek(m_xref))
            return false;
        // The table: "xref", then sections of a first number and a count, each entry a line.
        if (m_file.readLine().trimmed() != "xref")
            return false;
        for (;;) {
            const QByteArray line = m_file.readLine().trimmed();
            if (line.startsWith("trailer"))
                break;
            const QList<QByteArray> head = line.split(' ');
            bool first_ok = false;
            bool count_ok = false;
            const int first = head.value(0).toInt(&first_ok);
            const int count = head.value(1).toInt(&count_ok);
            if (head.size() != 2 || !first_ok || !count_ok || count < 0)
                return false;
            for (int i = 0; i < count; ++i) {
                const QByteArray entry = m_file.readLine();
                if (entry.size() < 18)
                    return false;
                // An entry is ten digits of offset, a space, five digits of generation, a space
                // and the type, so the type is at index 10 + 1 + 5 + 1 = 17. Free entries ("f")
                // are left out, and object() then finds no offset for them.
                if (entry.at(17) == 'n')
                    m_offsets.insert(first + i, entry.left(10).toLongLong());
            }
        }
        m_trailer = m_file.read(4096);
        m_size = QRegularExpression(QStringLiteral("/Size\\s+(\\d+)"))
                     .match(QString::fromLatin1(m_trailer))
                     .captured(1)
                     .toInt();
        // A missing key gives 0. Without /Root the document is refused; without /Info it is
        // accepted and gets a new information object.
        m_root = reference(m_trailer, "/Root");
        m_info = reference(m_trailer, "/Info");
        return m_size > 0 && m_root > 0;
    }

    // The text of object `number` between "obj" and "endobj" (a dictionary, no stream).
    QByteArray object(int number)
    {
        const qint64 offset = m_offsets.value(number, -1);
        if (offset < 0 || !m_file.seek(offset))
            return {};
        QByteArray text;
        // Read in pieces of 64 KiB, up to 16 MiB. The search runs over everything read so far, so
        // an "endobj" split between two pieces is still found.
        while (!m_file.atEnd() && text.size() < (1 << 24)) {
            text += m_file.read(65536);
            const qsizetype end = text.indexOf("endobj");
            if (end >= 0) {
                const qsizetype start = text.indexOf("obj");
                return start >= 0 && start < end ? text.mid(start + 3, end - start - 3).trimmed() : QByteArray();
            }
        }
        return {};
    }

    // The number of the object a key of the dictionary refers to ("/Key N 0 R"), 0 when none.
    static int reference(const QByteArray& dictionary, const char* key)
    {
        // For "/Root 5 0 R" this captures 5; with no match the captured text is null and converts
        // to 0.
        const QRegularExpression re(QRegularExpression::escape(QString::fromLatin1(key))
                                    + QStringLiteral("\\s+(\\d+)\\s+\\d+\\s+R"));
        return re.match(QString::fromLatin1(dictionary)).captured(1).toInt();
    }

    // The document's pages in order, from its page tree.
    QList<int> pages()
    {
        QList<int> out;
        walk(reference(object(m_root), "/Pages"), out, 0);
        return out;
    }

    qint64 xref() const { return m_xref; }
    int size() const { return m_size; }
    int root() const { return m_root; }
    int info() const { return m_info; }

private:
    // Depth first, in the order of each /Kids array, which is what makes a position in `out` a
    // page number from 0. The depth limit ends a tree whose nodes refer back to one another.
    void walk(int node, QList<int>& out, int depth)
    {
        if (node <= 0 || depth > 32)
            return;
        const QByteArray text = object(node);
        if (!text.contains("/Kids")) {
            out << node;
            return;
        }
        const qsizetype open = text.indexOf('[', text.indexOf("/Kids"));
        const qsizetype close = text.indexOf(']', open);
        if (open < 0 || close < 0)
            return;
        const QRegularExpression kid(QStringLiteral("(\\d+)\\s+\\d+\\s+R"));
        // "[4 0 R 9 0 R]" visits objects 4 and 9.
        for (const QRegularExpressionMatch& m : kid.globalMatch(QString::fromLatin1(text.mid(open, close - open))))
            walk(m.captured(1).toInt(), out, depth + 1);
    }

    QFile& m_file;
    QHash<int, qint64> m_offsets;
    QByteArray m_trailer;
    qint64 m_xref = 0;
    // One more than the highest object number in use, hence the first number free for a new
    // object.
    int m_size = 0;
    int m_root = 0;
    int m_info = 0;
};

// A text as a PDF string: UTF-16BE after its byte order mark, in hexadecimal, control
// characters as spaces.
QByteArray pdf_text(const QString& text)
{
    // The length is given so that exactly the two bytes of the mark are taken. "é" (U+00E9)
    // becomes <feff00e9>; in hexadecimal, parentheses and backslashes need no escaping.
    QByteArray bytes("\xFE\xFF", 2);
    for (QChar c : without_control_characters(text)) {
        bytes += static_cast<char>(c.unicode() >> 8);
        bytes += static_cast<char>(c.unicode() & 0xFF);
    }
    return '<' + bytes.toHex() + '>';
}

// A dictionary's text without its outer "<<" and ">>".
QByteArray dictionary_body(const QByteArray& dictionary)
{
    const QByteArray d = dictionary.trimmed();
    if (!d.startsWith("<<") || !d.endsWith(">>"))
        return {};
    return d.mid(2, d.size() - 4).trimmed();
}

} // namespace

std::optional<QString> append_pdf_additions(const QString& path, const PdfAdditions& additions)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite))
        return file.errorString();
    PdfReader reader(file);
    if (!reader.read_trailer())
        return k_unreadable;
    const QByteArray catalog = dictionary_body(reader.object(reader.root()));
    const QByteArray info = reader.info() > 0 ? dictionary_body(reader.object(reader.info())) : QByteArray();
    const QList<int> pages = reader.pages();
    // Checked before anything is written, so a document that cannot be read back keeps its bytes.
    if (catalog.isEmpty() || pages.isEmpty())
        return k_unreadable;

    // The new objects, each with its number: the information, the catalog, the outline's root
    // and its entries.
    QList<std::pair<int, QByteArray>> objects;
    int next = reader.size();
    // Existing information keeps its number, and the later object replaces the earlier one under
    // it. Otherwise it takes the first free number: with /Size 20 it becomes 20 and the outline
    // starts at 21.
    const int info_number = reader.info() > 0 ? reader.info() : next++;
    QByteArray info_text = "<<\n" + info + '\n';
    // A key may stand only once in a dictionary, so an author or subject already there is kept.
    if (!info.contains("/Author"))
        info_text += "/Author " + pdf_text(additions.author) + '\n';
    if (!info.contains("/Subject"))
        info_text += "/Subject " + pdf_text(additions.subject) + '\n';
    objects.append({info_number, info_text + ">>"});

    QList<PdfOutlineEntry> entries;
    // A destination needs the object number of its page, so entries beyond the page list are
    // dropped.
    for (const PdfOutlineEntry& e : additions.outline)
        if (e.page >= 0 && e.page < pages.size())
            entries << e;
    QByteArray catalog_text = "<<\n" + catalog + '\n';
    // A catalog that already has an outline keeps it, and the new entries are not written.
    if (!entries.isEmpty() && !catalog.contains("/Outlines")) {
        const int outlines = next++;
        const int first = next;
        // All the numbers are reserved before any text is built, because the root and the entries
        // refer to one another. With `next` at 20 and three entries, the root is 20, the entries
        // 21 to 23, and `next` ends at 24.
        next += static_cast<int>(entries.size());
        const int last = next - 1;
        catalog_text += "/Outlines " + QByteArray::number(outlines) + " 0 R\n/PageMode /UseOutlines\n";
        objects.append({outlines, "<<\n/Type /Outlines\n/First " + QByteArray::number(first) + " 0 R\n/Last "
                                      + QByteArray::number(last) + " 0 R\n/Count " + QByteArray::number(entries.size())
                                      + "\n>>"});
        for (int i = 0; i < entries.size(); ++i) {
            const PdfOutlineEntry& e = entries.at(i);
            const int number = first + i;
            // The destination's top in the page's own coordinates, measured from its bottom:
            // the page's height from its media box (landscape A4 when it says none).
            const QByteArray page = reader.object(pages.at(e.page));
            const QRegularExpressionMatch box
                = QRegularExpression(QStringLiteral("/MediaBox\\s*\\[\\s*[-0-9.]+\\s+[-0-9.]+\\s+[-0-9.]+\\s+([-0-9.]+)"))
                      .match(QString::fromLatin1(page));
            const double height = box.hasMatch() ? box.captured(1).toDouble() : 595.0;
            QByteArray item = "<<\n/Title " + pdf_text(e.title) + "\n/Parent " + QByteArray::number(outlines) + " 0 R\n";
            if (i > 0)
                item += "/Prev " + QByteArray::number(number - 1) + " 0 R\n";
            if (i + 1 < entries.size())
                item += "/Next " + QByteArray::number(number + 1) + " 0 R\n";
            // The nulls leave the reader's horizontal position and zoom as they are. On a page 595
            // high, an entry 100 points from the top goes to 495.00; one below the page's bottom
            // edge stops at 0.
            item += "/Dest [" + QByteArray::number(pages.at(e.page)) + " 0 R /XYZ null "
                    + QByteArray::number(std::max(0.0, height - e.top_points), 'f', 2) + " null]\n>>";
            objects.append({number, item});
        }
    }
    objects.append({reader.root(), catalog_text + ">>"});

    // Appended after the document's end: the objects, then a cross-reference section of one
    // entry per object (each its own subsection) and the trailer that points back at the last one.
    qint64 offset = file.size();
    if (!file.seek(offset))
        return file.errorString();
    QByteArray out;
    QByteArray xref = "xref\n";
    for (const auto& [number, text] : objects) {
        const QByteArray start = '\n' + QByteArray::number(number) + " 0 obj\n";
        // The + 1 steps over the line break that begins `start`, so the offset points at the
        // object's number: the first object after a 1000-byte file is at 0000001001. `out` must
        // not yet hold this object here. Each entry has to be exactly 20 bytes, which is why a
        // space stands before its line break.
        xref += QByteArray::number(number) + " 1\n" + QByteArray::number(offset + out.size() + 1).rightJustified(10, '0')
                + " 00000 n \n";
        out += start + text + "\nendobj";
    }
    out += '\n';
    // Taken after the closing line break, so that it points at the "x" of "xref".
    const qint64 xref_offset = offset + out.size();
    out += xref + "trailer\n<<\n/Size " + QByteArray::number(next) + "\n/Root " + QByteArray::number(reader.root())
           + " 0 R\n/Info " + QByteArray::number(info_number) + " 0 R\n/Prev " + QByteArray::number(reader.xref())
           + "\n>>\nstartxref\n" + QByteArray::number(xref_offset) + "\n%%EOF\n";
    // The write may only fill a buffer, so a full disk can first show at the flush.
    if (file.write(out) != out.size() || !file.flush())
        return file.errorString();
    file.close();
    if (file.error() != QFileDevice::NoError)
        return file.errorString();
    return std::nullopt;
}

} // namespace tolka
