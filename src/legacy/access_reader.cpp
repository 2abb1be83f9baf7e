#include "legacy/access_reader.h"

#include <QFile>
#include <QFileInfo>
#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include <mdbtools.h>

namespace tolka {

namespace {

// Page sizes of the two generations of the format; the version byte follows the header text.
constexpr qint64 k_jet3_page = 2048;
constexpr qint64 k_jet4_page = 4096;
constexpr int k_version_offset = 0x14;
// The page of the table that lists the file's objects.
constexpr unsigned long k_catalog_page = 2;

QString file_name(const QString& path)
{
    return QFileInfo(path).fileName();
}

AccessError damaged(const QString& path, const QString& detail)
{
    return AccessError(QStringLiteral("Le fichier Access %1 est endommagé ou incomplet (%2).").arg(file_name(path), detail));
}

AccessKind kind_of(int col_type)
{
    switch (col_type) {
    case MDB_BYTE:
    case MDB_INT:
    case MDB_LONGINT:
    case MDB_MONEY:
    case MDB_FLOAT:
    case MDB_DOUBLE:
    case MDB_NUMERIC: return AccessKind::Number;
    case MDB_TEXT:
    case MDB_MEMO: return AccessKind::Text;
    default: return AccessKind::Other;
    }
}

QString type_name(int col_type)
{
    switch (col_type) {
    case MDB_BOOL: return QStringLiteral("Oui/Non");
    case MDB_BYTE: return QStringLiteral("Octet");
    case MDB_INT: return QStringLiteral("Entier");
    case MDB_LONGINT: return QStringLiteral("Entier long");
    case MDB_MONEY: return QStringLiteral("Monétaire");
    case MDB_FLOAT: return QStringLiteral("Réel simple");
    case MDB_DOUBLE: return QStringLiteral("Réel double");
    case MDB_DATETIME: return QStringLiteral("Date/Heure");
    case MDB_TEXT: return QStringLiteral("Texte");
    case MDB_MEMO: return QStringLiteral("Mémo");
    case MDB_NUMERIC: return QStringLiteral("Décimal");
    default: return QStringLiteral("type %1").arg(col_type);
    }
}

// A text read as a number: optional sign, digits, one "." or "," as decimal separator.
std::optional<double> number_from_text(const QString& text)
{
    QString t = text.trimmed();
    if (t.isEmpty())
        return 0.0;
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    for (const QChar c : t)
        if (!(c.isDigit() || c == QLatin1Char('.') || c == QLatin1Char('-') || c == QLatin1Char('+')))
            return std::nullopt;
    bool ok = false;
    const double value = t.toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

QString text_of_number(double value)
{
    if (value == std::floor(value) && std::fabs(value) < 1e15)
        return QString::number(qint64(value));
    return QString::number(value, 'g', 15);
}

// Bytes a stored value of a fixed-size type takes; 0 for the variable-size types.
int fixed_size(int col_type)
{
    switch (col_type) {
    case MDB_BYTE: return 1;
    case MDB_INT: return 2;
    case MDB_LONGINT:
    case MDB_FLOAT: return 4;
    case MDB_MONEY:
    case MDB_DOUBLE:
    case MDB_DATETIME: return 8;
    case MDB_NUMERIC: return 17;
    default: return 0;
    }
}

// Windows-1252's characters 0x80 to 0x9F (0 for the five it leaves undefined, kept as the
// control characters of the same code).
constexpr char16_t k_cp1252_high[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                        0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                        0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                        0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// A stored text as UTF-16: Jet 4 stores UTF-16LE, optionally compressed (after FF FE, runs of
// one byte a character, each run switched by a zero byte); Jet 3 the Windows code page of a
// French system.
std::u16string stored_units(const unsigned char* p, size_t n, bool jet3)
{
    std::u16string units;
    if (jet3) {
        units.reserve(n);
        for (size_t i = 0; i < n; ++i) {
            const unsigned char c = p[i];
            units.push_back(c >= 0x80 && c < 0xA0 && k_cp1252_high[c - 0x80] ? k_cp1252_high[c - 0x80] : char16_t(c));
        }
        return units;
    }
    if (n >= 2 && p[0] == 0xFF && p[1] == 0xFE) {
        units.reserve(n);
        bool compressed = true;
        for (size_t i = 2; i < n;) {
            if (p[i] == 0) {
                compressed = !compressed;
                ++i;
            } else if (compressed) {
                units.push_back(char16_t(p[i++]));
            } else if (i + 1 < n) {
                units.push_back(char16_t(p[i] | (p[i + 1] << 8)));
                i += 2;
            } else {
                break;
            }
        }
        return units;
    }
    units.reserve(n / 2);
    for (size_t i = 0; i + 1 < n; i += 2)
        units.push_back(char16_t(p[i] | (p[i + 1] << 8)));
    return units;
}

// The UTF-8 of UTF-16 units, appended to `out`. A NUL is left out and a lone half of a
// surrogate pair becomes U+FFFD: returns whether either happened.
bool append_utf8(const std::u16string& units, std::string& out)
{
    bool changed = false;
    const auto put = [&out](char32_t c) {
        if (c < 0x80) {
            out.push_back(char(c));
        } else if (c < 0x800) {
            out.push_back(char(0xC0 | (c >> 6)));
            out.push_back(char(0x80 | (c & 0x3F)));
        } else if (c < 0x10000) {
            out.push_back(char(0xE0 | (c >> 12)));
            out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(char(0x80 | (c & 0x3F)));
        } else {
            out.push_back(char(0xF0 | (c >> 18)));
            out.push_back(char(0x80 | ((c >> 12) & 0x3F)));
            out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(char(0x80 | (c & 0x3F)));
        }
    };
    for (size_t i = 0; i < units.size(); ++i) {
        const char16_t u = units[i];
        if (u == 0) {
            changed = true;
        } else if (u >= 0xD800 && u < 0xDC00 && i + 1 < units.size() && units[i + 1] >= 0xDC00 && units[i + 1] < 0xE000) {
            put(0x10000 + ((char32_t(u) - 0xD800) << 10) + (char32_t(units[i + 1]) - 0xDC00));
            ++i;
        } else if (u >= 0xD800 && u < 0xE000) {
            put(0xFFFD);
            changed = true;
        } else {
            put(u);
        }
    }
    return changed;
}

// A Decimal value: a sign byte, then a 128-bit magnitude as four 32-bit little-endian words,
// the most significant first, scaled by 10^scale.
std::optional<double> decimal_value(const unsigned char* p, int scale)
{
    if (scale < 0 || scale > 28)
        return std::nullopt;
    double magnitude = 0;
    for (int word = 0; word < 4; ++word)
        magnitude = magnitude * 4294967296.0 + double(qFromLittleEndian<quint32>(p + 1 + 4 * word));
    magnitude /= std::pow(10.0, scale);
    return (p[0] & 0x80) ? -magnitude : magnitude;
}

// Whether the map of a table's data pages, which the library follows without checking it, is
// one it can follow: a bitmap from a first page (type 0), or the numbers of the pages holding
// the bitmaps (type 1), each within the file.
bool usage_map_fits(const MdbTableDef* table, qint64 pages)
{
    const unsigned char* map = table->usage_map;
    const qint64 size = qint64(table->map_sz);
    if (!map || size < 5)
        return false;
    if (map[0] == 0)
        return qFromLittleEndian<quint32>(map + 1) < pages;
    if (map[0] != 1)
        return false;
    for (qint64 at = 1; at + 4 <= size; at += 4)
        if (qFromLittleEndian<quint32>(map + at) >= pages)
            return false;
    return true;
}

} // namespace

AccessError::AccessError(QString text) : m_text(std::move(text)), m_what(m_text.toUtf8())
{
}

bool is_access_file(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray head = file.read(19);
    return head.size() == 19 && head.left(4) == QByteArray("\x00\x01\x00\x00", 4)
           && (head.mid(4) == "Standard Jet DB" || head.mid(4) == "Standard ACE DB");
}

// The file read page by page for the long values (memos) that lie outside a row's page.
struct PageReader {
    QFile file;
    qint64 page_size = 0;
    qint64 pages = 0;
    int row_count_offset = 0;
    QByteArray page;
    qint64 page_number = -1;

    // The bytes of row `row` of page `number`; empty when the page or the row lies outside
    // the file or its page.
    std::optional<QByteArrayView> row(qint64 number, int row)
    {
        if (number <= 0 || number >= pages || row < 0 || row > 255)
            return std::nullopt;
        if (number != page_number) {
            page_number = -1;
            if (!file.seek(number * page_size))
                return std::nullopt;
            page = file.read(page_size);
            if (page.size() != page_size)
                return std::nullopt;
            page_number = number;
        }
        const auto* p = reinterpret_cast<const unsigned char*>(page.constData());
        if (p[0] != 0x01)
            return std::nullopt; // not a data page
        const qint64 count_at = row_count_offset;
        const qint64 rows = qFromLittleEndian<quint16>(p + count_at);
        if (row >= rows || count_at + 2 + 2 * (row + 1) > page_size)
            return std::nullopt;
        constexpr int k_offset_mask = 0x1FFF;
        const qint64 start = qFromLittleEndian<quint16>(p + count_at + 2 + 2 * row) & k_offset_mask;
        const qint64 end = row == 0 ? page_size : qFromLittleEndian<quint16>(p + count_at + 2 * row) & k_offset_mask;
        if (start < count_at + 2 + 2 * rows || start > end || end > page_size)
            return std::nullopt;
        return QByteArrayView(page.constData() + start, end - start);
    }
};

struct AccessFile::Handle {
    MdbHandle* mdb = nullptr;
    PageReader pages;
    ~Handle()
    {
        if (mdb)
            mdb_close(mdb);
    }
};

struct AccessTable::Handle {
    MdbHandle* mdb = nullptr;
    MdbTableDef* table = nullptr;
    PageReader* pages = nullptr;
    QString path;
    // Per column: the stored bytes of the text last decoded, that text in UTF-8, and whether
    // the decoding left out or replaced characters.
    struct Decoded {
        std::string stored;
        std::string text;
        bool text_stored = false;
        bool changed = false;
    };
    std::vector<Decoded> decoded;
    ~Handle()
    {
        if (table)
            mdb_free_tabledef(table);
    }
    MdbColumn* column(int index) const { return static_cast<MdbColumn*>(g_ptr_array_index(table->columns, index)); }
};

AccessFile::AccessFile(const QString& path) : m_handle(std::make_unique<Handle>()), m_path(path)
{
    QFile file(path);
    if (!QFileInfo(path).isFile())
        throw AccessError(QStringLiteral("Le fichier %1 n'existe pas.").arg(path));
    if (!file.open(QIODevice::ReadOnly))
        throw AccessError(QStringLiteral("Le fichier %1 ne peut pas être lu (%2).").arg(path, file.errorString()));
    if (!is_access_file(path))
        throw AccessError(QStringLiteral("Le fichier %1 n'est pas une base de données Access.").arg(file_name(path)));
    // The library reads a short file as if its missing pages held no rows: a file cut short is
    // refused here, and a table that ends early by AccessTable::next().
    file.seek(k_version_offset);
    const QByteArray version = file.read(1);
    const qint64 page = (version.size() == 1 && version.at(0) == 0) ? k_jet3_page : k_jet4_page;
    if (file.size() < 2 * page || file.size() % page != 0)
        throw damaged(path, QStringLiteral("%1 octets, pas un nombre entier de pages").arg(file.size()));
    m_handle->pages.page_size = page;
    m_handle->pages.pages = file.size() / page;
    m_handle->pages.row_count_offset = page == k_jet3_page ? 8 : 12;
    file.close();
    m_handle->pages.file.setFileName(path);
    if (!m_handle->pages.file.open(QIODevice::ReadOnly))
        throw AccessError(
            QStringLiteral("Le fichier %1 ne peut pas être lu (%2).").arg(path, m_handle->pages.file.errorString()));

    // Read-only: the library opens the file for reading and never writes to it.
    m_handle->mdb = mdb_open(QFile::encodeName(path).constData(), MDB_NOFLAGS);
    MdbHandle* mdb = m_handle->mdb;
    if (!mdb)
        throw damaged(path, QStringLiteral("en-tête illisible"));
#if MDBTOOLS_H_HAVE_ICONV_H
    // Text comes out as UTF-8 whatever the environment says (the library's iconv reads
    // MDBICONV): Jet 4 stores UCS-2, Jet 3 is read in the Windows code page of a French system.
    mdb_iconv_close(mdb);
    const char* stored = IS_JET3(mdb) ? "WINDOWS-1252" : "UCS-2LE";
    mdb->iconv_in = iconv_open("UTF-8", stored);
    mdb->iconv_out = iconv_open(stored, "UTF-8");
    if (mdb->iconv_in == iconv_t(-1))
        throw AccessError(QStringLiteral("Conversion des textes du fichier %1 impossible.").arg(file_name(path)));
#else
    // Built without iconv (Windows), the library converts to UTF-8 itself, a Jet 3 file from
    // the code page its header names: read, as above, in that of a French system.
    if (IS_JET3(mdb))
        mdb->f->code_page = 1252;
#endif

    // The catalog is a table too, read by the library from its fixed page: its map is checked
    // first, as every table's is.
    MdbCatalogEntry catalog{};
    catalog.mdb = mdb;
    catalog.table_pg = k_catalog_page;
    MdbTableDef* objects = mdb_read_table(&catalog);
    const bool readable = objects && usage_map_fits(objects, m_handle->pages.pages);
    if (objects)
        mdb_free_tabledef(objects);
    if (!readable || !mdb_read_catalog(mdb, MDB_TABLE))
        throw damaged(path, QStringLiteral("catalogue des tables illisible"));
    for (unsigned int i = 0; i < mdb->num_catalog; ++i) {
        auto* entry = static_cast<MdbCatalogEntry*>(g_ptr_array_index(mdb->catalog, i));
        if (mdb_is_user_table(entry))
            m_tables << QString::fromUtf8(entry->object_name);
    }
}

AccessFile::~AccessFile() = default;

QString AccessFile::version() const
{
    switch (m_handle->mdb->f->jet_version) {
    case MDB_VER_JET3: return QStringLiteral("Jet 3");
    case MDB_VER_JET4: return QStringLiteral("Jet 4");
    default: return QStringLiteral("ACE");
    }
}

QString AccessFile::find_table(const QString& name) const
{
    for (const QString& t : m_tables)
        if (t.compare(name, Qt::CaseInsensitive) == 0)
            return t;
    return {};
}

std::unique_ptr<AccessTable> AccessFile::open_table(const QString& name)
{
    MdbHandle* mdb = m_handle->mdb;
    MdbCatalogEntry* found = nullptr;
    for (unsigned int i = 0; i < mdb->num_catalog && !found; ++i) {
        auto* entry = static_cast<MdbCatalogEntry*>(g_ptr_array_index(mdb->catalog, i));
        if (mdb_is_user_table(entry) && QString::fromUtf8(entry->object_name).compare(name, Qt::CaseInsensitive) == 0)
            found = entry;
    }
    if (!found)
        throw AccessError(QStringLiteral("La table %1 n'existe pas dans le fichier %2.").arg(name, file_name(m_path)));

    auto handle = std::make_unique<AccessTable::Handle>();
    handle->mdb = mdb;
    handle->pages = &m_handle->pages;
    handle->path = m_path;
    handle->table = mdb_read_table(found);
    if (!handle->table || !usage_map_fits(handle->table, m_handle->pages.pages) || !mdb_read_columns(handle->table)
        || handle->table->columns->len != handle->table->num_cols)
        throw damaged(m_path, QStringLiteral("définition de la table %1 illisible").arg(name));
    mdb_rewind_table(handle->table);
    std::unique_ptr<AccessTable> table(new AccessTable(std::move(handle)));
    return table;
}

AccessTable::AccessTable(std::unique_ptr<Handle> handle) : m_handle(std::move(handle))
{
    MdbTableDef* t = m_handle->table;
    m_name = QString::fromUtf8(t->name);
    m_handle->decoded.resize(t->num_cols);
    for (unsigned int i = 0; i < t->num_cols; ++i) {
        const MdbColumn* col = m_handle->column(int(i));
        m_columns << AccessColumn{QString::fromUtf8(col->name), kind_of(col->col_type), type_name(col->col_type)};
    }
}

AccessTable::~AccessTable() = default;

int AccessTable::column_index(const QString& name) const
{
    for (int i = 0; i < m_columns.size(); ++i)
        if (m_columns.at(i).name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

qint64 AccessTable::declared_rows() const
{
    return m_handle->table->num_rows;
}

bool AccessTable::next()
{
    // Without bound columns the library only records where each value of the row lies in
    // the current page; the values are decoded on demand.
    if (mdb_fetch_row(m_handle->table)) {
        ++m_row;
        check_row();
        return true;
    }
    if (m_row < declared_rows())
        throw AccessError(QStringLiteral("Le fichier Access est endommagé ou incomplet : la table %1 déclare %2 lignes, "
                                         "%3 seulement ont pu être lues.")
                              .arg(m_name)
                              .arg(declared_rows())
                              .arg(m_row));
    return false;
}

// Where the library found each value of the row, checked against the page and the value's
// type before anything reads it.
void AccessTable::check_row() const
{
    const qint64 page = m_handle->pages->page_size;
    for (unsigned int i = 0; i < m_handle->table->num_cols; ++i) {
        const MdbColumn* col = m_handle->column(int(i));
        const qint64 start = col->cur_value_start;
        const qint64 len = col->cur_value_len;
        bool fits = start >= 0 && len >= 0 && start + len <= page;
        if (fits && len > 0 && col->col_type != MDB_BOOL) {
            const int size = fixed_size(col->col_type);
            fits = size ? len == size : (col->col_type != MDB_MEMO || len >= MDB_MEMO_OVERHEAD);
        }
        if (!fits)
            throw damaged(
                m_handle->path,
                QStringLiteral("table %1, ligne %2, colonne %3").arg(m_name).arg(m_row).arg(m_columns.at(int(i)).name));
    }
}

bool AccessTable::is_empty(int column) const
{
    const MdbColumn* col = m_handle->column(column);
    return col->col_type == MDB_BOOL ? false : col->cur_value_len == 0;
}

std::optional<double> AccessTable::number(int column) const
{
    const MdbColumn* col = m_handle->column(column);
    if (col->col_type == MDB_BOOL)
        return std::nullopt;
    if (col->cur_value_len == 0)
        return 0.0;
    const unsigned char* p = m_handle->mdb->pg_buf + col->cur_value_start;
    switch (col->col_type) {
    case MDB_BYTE: return double(p[0]);
    case MDB_INT: return double(qFromLittleEndian<qint16>(p));
    case MDB_LONGINT: return double(qFromLittleEndian<qint32>(p));
    case MDB_FLOAT: {
        const quint32 bits = qFromLittleEndian<quint32>(p);
        float f;
        std::memcpy(&f, &bits, sizeof f);
        return double(f);
    }
    case MDB_DOUBLE: {
        const quint64 bits = qFromLittleEndian<quint64>(p);
        double d;
        std::memcpy(&d, &bits, sizeof d);
        return d;
    }
    // Currency: a 64-bit count of ten-thousandths.
    case MDB_MONEY: return double(qFromLittleEndian<qint64>(p)) / 10000.0;
    // A column's scale is never above its precision; the library's two fields for them are
    // named the other way round (col_prec holds the scale), so the smaller one is the scale.
    case MDB_NUMERIC: return decimal_value(p, std::min(col->col_scale, col->col_prec));
    case MDB_TEXT:
    case MDB_MEMO: return number_from_text(text(column));
    default: return std::nullopt;
    }
}

QString AccessTable::text(int column) const
{
    const QByteArrayView text = utf8(column);
    return text.isNull() ? QString() : QString::fromUtf8(text);
}

bool AccessTable::text_changed(int column) const
{
    return m_handle->decoded[static_cast<size_t>(column)].changed;
}

// A memo's stored bytes: a 12-byte header (its length, whose two high bits say where it lies,
// and the page and row of its first part), then the text itself when it lies in the row.
std::string AccessTable::memo_bytes(const unsigned char* field, qint64 field_len) const
{
    PageReader& pages = *m_handle->pages;
    const quint32 head = qFromLittleEndian<quint32>(field);
    const qint64 length = head & 0x3FFFFFFF;
    const auto refused = [&] {
        return damaged(m_handle->path, QStringLiteral("table %1, ligne %2, mémo").arg(m_name).arg(m_row));
    };
    if (length > pages.pages * pages.page_size)
        throw refused();
    if (head & 0x80000000) { // in the row
        if (length > field_len - MDB_MEMO_OVERHEAD)
            throw refused();
        return std::string(reinterpret_cast<const char*>(field) + MDB_MEMO_OVERHEAD, size_t(length));
    }
    quint32 page_row = qFromLittleEndian<quint32>(field + 4);
    std::string bytes;
    if (head & 0x40000000) { // one row of another page
        const auto part = pages.row(page_row >> 8, int(page_row & 0xFF));
        if (!part || part->size() < length)
            throw refused();
        return std::string(part->data(), size_t(length));
    }
    // A chain of rows, each starting with the page and row of the next one; every part holds
    // something, so a chain longer than the length is damaged.
    while (qint64(bytes.size()) < length) {
        const auto part = pages.row(page_row >> 8, int(page_row & 0xFF));
        if (!part || part->size() <= 4)
            throw refused();
        page_row = qFromLittleEndian<quint32>(part->data());
        bytes.append(part->data() + 4, size_t(std::min<qint64>(part->size() - 4, length - qint64(bytes.size()))));
        if (page_row == 0)
            break;
    }
    if (qint64(bytes.size()) != length)
        throw refused();
    return bytes;
}

QByteArrayView AccessTable::utf8(int column) const
{
    const MdbColumn* col = m_handle->column(column);
    if (col->col_type == MDB_BOOL || col->cur_value_len == 0)
        return {};
    Handle::Decoded& d = m_handle->decoded[static_cast<size_t>(column)];
    MdbHandle* mdb = m_handle->mdb;
    const unsigned char* field = mdb->pg_buf + col->cur_value_start;
    const auto field_len = static_cast<size_t>(col->cur_value_len);
    const bool jet3 = IS_JET3(mdb);
    if (col->col_type == MDB_TEXT) {
        // An unchanged text (an establishment's number on every row) is not decoded again.
        if (!d.text_stored || d.stored.size() != field_len || std::memcmp(d.stored.data(), field, field_len) != 0) {
            d.stored.assign(reinterpret_cast<const char*>(field), field_len);
            d.text_stored = true;
            d.text.clear();
            d.changed = append_utf8(stored_units(field, field_len, jet3), d.text);
        }
    } else if (col->col_type == MDB_MEMO) {
        d.text_stored = false;
        const std::string bytes = memo_bytes(field, qint64(field_len));
        d.text.clear();
        d.changed = append_utf8(stored_units(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), jet3),
                                d.text);
    } else {
        d.text_stored = false;
        d.changed = false;
        if (kind_of(col->col_type) == AccessKind::Number)
            d.text = text_of_number(number(column).value_or(0.0)).toStdString();
        else
            d.text.clear(); // a date, a binary value: never read as text by the import
    }
    return QByteArrayView(d.text.data(), static_cast<qsizetype>(d.text.size()));
}

} // namespace tolka
