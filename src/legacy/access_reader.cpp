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

// The library's own text of a value, in UTF-8, released with the library's allocator.
std::string library_text(MdbHandle* mdb, int start, int col_type, int len)
{
    char* raw = mdb_col_to_string(mdb, mdb->pg_buf, start, col_type, len);
    std::string text = raw ? std::string(raw) : std::string();
    g_free(raw);
    return text;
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

struct AccessFile::Handle {
    MdbHandle* mdb = nullptr;
    ~Handle()
    {
        if (mdb)
            mdb_close(mdb);
    }
};

struct AccessTable::Handle {
    MdbHandle* mdb = nullptr;
    MdbTableDef* table = nullptr;
    // Per column: the stored bytes of the text last decoded, and that text in UTF-8.
    struct Decoded {
        std::string stored;
        std::string text;
        bool text_stored = false;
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
    file.close();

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

    if (!mdb_read_catalog(mdb, MDB_TABLE))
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
    handle->table = mdb_read_table(found);
    if (!handle->table || !mdb_read_columns(handle->table))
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
    MdbHandle* mdb = m_handle->mdb;
    const unsigned char* p = mdb->pg_buf + col->cur_value_start;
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
    case MDB_NUMERIC: {
        // The library writes the digits itself, with "." whatever the locale.
        char* raw = mdb_numeric_to_string(mdb, col->cur_value_start, col->col_scale, col->col_prec);
        bool ok = false;
        const double value = QByteArray(raw).toDouble(&ok);
        g_free(raw);
        return ok ? std::optional<double>(value) : std::nullopt;
    }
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

QByteArrayView AccessTable::utf8(int column) const
{
    const MdbColumn* col = m_handle->column(column);
    if (col->col_type == MDB_BOOL || col->cur_value_len == 0)
        return {};
    Handle::Decoded& d = m_handle->decoded[static_cast<size_t>(column)];
    MdbHandle* mdb = m_handle->mdb;
    const char* stored = reinterpret_cast<const char*>(mdb->pg_buf) + col->cur_value_start;
    const auto stored_len = static_cast<size_t>(col->cur_value_len);
    if (col->col_type == MDB_TEXT) {
        // Decoded by the library's own conversion (what mdb_col_to_string does for a text),
        // into the column's buffer rather than a new allocation for every value.
        if (!d.text_stored || d.stored.size() != stored_len || std::memcmp(d.stored.data(), stored, stored_len) != 0) {
            d.stored.assign(stored, stored_len);
            d.text_stored = true;
            // At most three bytes of UTF-8 for each stored byte (a compressed text stores one
            // byte a character, an uncompressed one two).
            d.text.resize(3 * stored_len + 1);
            const int length = mdb_unicode2ascii(mdb, stored, stored_len, d.text.data(), d.text.size());
            d.text.resize(static_cast<size_t>(std::max(length, 0)));
        }
    } else {
        d.text_stored = false;
        if (kind_of(col->col_type) == AccessKind::Number)
            d.text = text_of_number(number(column).value_or(0.0)).toStdString();
        else
            d.text = library_text(mdb, col->cur_value_start, col->col_type, col->cur_value_len);
    }
    return QByteArrayView(d.text.data(), static_cast<qsizetype>(d.text.size()));
}

} // namespace tolka
