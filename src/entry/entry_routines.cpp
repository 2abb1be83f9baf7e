/*
 * Shared rules of the entry windows for turning field texts into numbers and back. Checks and
 * comparisons work on the text as typed, while stored values become plain text before they are
 * shown. WholeReader gathers problems over a series of reads and sums, so a caller computes
 * everything first and then asks report() once.
 */
#include "entry/entry_routines.h"

#include "core/numbers.h"
#include "core/user_interface.h"

#include <limits>

namespace tolka {

bool passes_numeric_check(const QString& display_name, const QString& text)
{
    return display_name == display_only_name() || is_number(text);
}

QString non_numeric_message(const QString& display_name)
{
    return QStringLiteral("Champ ") + display_name + QStringLiteral(" non numérique. Veuillez corriger.");
}

bool controle_num(UserInterface& ui, const QString& display_name, const QString& text)
{
    if (passes_numeric_check(display_name, text))
        return true;
    ui.message(non_numeric_message(display_name), Icon::None);
    return false;
}

QString field_text_of(const QVariant& stored)
{
    return stored.isNull() ? QString() : plain_text(stored.toDouble());
}

std::optional<QString> stored_amount_field(const QVariant& stored)
{
    if (stored.isNull())
        return QStringLiteral("0");
    // A column holding text is parsed first, and nullopt lets the caller tell an unreadable text
    // from an empty column, which gives 0.
    if (stored.typeId() == QMetaType::QString) {
        const std::optional<double> number = read_stored_number(stored.toString());
        if (!number)
            return std::nullopt;
        return plain_text(*number);
    }
    return field_text_of(stored);
}

double field_number(const QString& text)
{
    return parse_number(text).value_or(0.0);
}

bool same_value(const QString& a, const QString& b)
{
    const std::optional<double> x = parse_number(a);
    const std::optional<double> y = parse_number(b);
    if (x && y)
        return *x == *y;
    // A number never equals a text that is not one; two such texts are compared without their
    // outer spaces.
    return !x && !y && a.trimmed() == b.trimmed();
}

QString too_large_message(const QString& name)
{
    return QStringLiteral("Montant trop élevé : ") + name + QLatin1Char('.');
}

qint32 WholeReader::read(const QString& text, const QString& name)
{
    const std::optional<double> value = parse_number(text);
    if (!value) {
        m_not_numeric = true;
        return 0;
    }
    const std::optional<qint32> w = whole(*value);
    if (!w) {
        // Only the first name is kept, and its being set is what marks the failure, so callers
        // must pass a name that is not null. The 0 returned is a placeholder: check ok() or
        // report() before using any result.
        if (m_too_large.isNull())
            m_too_large = name;
        return 0;
    }
    return *w;
}

qint32 WholeReader::sum(std::initializer_list<qint32> terms, const QString& name)
{
    // Added in 64 bits so the range test sees the true total: 2147483647 + 1 gives 2147483648,
    // which is refused instead of wrapping.
    qint64 total = 0;
    for (qint32 t : terms)
        total += t;
    if (total < std::numeric_limits<qint32>::min() || total > std::numeric_limits<qint32>::max()) {
        if (m_too_large.isNull())
            m_too_large = name;
        return 0;
    }
    return static_cast<qint32>(total);
}

bool WholeReader::report(UserInterface& ui) const
{
    if (too_large())
        ui.critical(too_large_message(m_too_large));
    return ok();
}

int get_numSSI(const QList<SubsectionEntry>& entries, int index)
{
    if (index < 0 || index >= entries.size())
        return -1;
    return entries[index].numSSI;
}

} // namespace tolka
