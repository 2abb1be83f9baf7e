/*
 * Picks a list entry by value: entries are tried in order, by text and then by number, and the
 * first match is selected.
 */
#include "setup/combo_search.h"

#include "core/numbers.h"
#include "core/user_interface.h"

#include <QComboBox>

namespace tolka {

namespace {

bool same_value(const QString& entry, const QVariant& value)
{
    if (entry == value.toString())
        return true;
    // A string value has to match as text; the numeric comparison serves other types.
    const auto a = parse_number(entry);
    bool ok = false;
    const double b = value.toDouble(&ok);
    return a && ok && value.typeId() != QMetaType::QString && *a == b;
}

} // namespace

void combo_search(QComboBox* list, const QVariant& value, UserInterface& ui)
{
    for (int i = 0; i < list->count(); ++i) {
        if (same_value(list->itemText(i), value)) {
            // Setting the index that is already current emits no currentIndexChanged, so activated
            // is emitted by hand.
            if (list->currentIndex() == i)
                Q_EMIT list->activated(i);
            list->setCurrentIndex(i);
            return;
        }
    }
    ui.critical(QStringLiteral("Problème Valeur ") + value.toString()
                + QStringLiteral(" non trouvée. Contacter le service technique"));
}

} // namespace tolka
