/*
 * Groups a flat parameter list into elements that can be drawn. The first pass tests each name,
 * splits it at underscores and files a pointer under its element and slot. The second pass walks
 * the elements in order of first appearance and builds an item only where all three slots are
 * filled, copying the parameters into it.
 */
#include "osd_item.h"

#include "utils/number_format_util.h"

#include <QHash>
#include <QStringList>

#include <algorithm>
#include <array>
#include <limits>
#include <optional>

namespace {

// The clamp runs on 64 bits before the narrowing, so a truncated 3000000000 becomes 2147483647
// instead of wrapping to a negative cell.
int gridValue(double value) {
    const qint64 v = NumberFormatUtil::truncToInt(value);
    return int(std::clamp<qint64>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

enum Slot { En, X, Y, SlotCount };

std::optional<Slot> slotOf(const QString &last) {
    if (last == QLatin1String("EN"))
        return En;
    if (last == QLatin1String("X"))
        return X;
    if (last == QLatin1String("Y"))
        return Y;
    return std::nullopt;
}

} // namespace

OsdItem::OsdItem(QString name, Parameter en, Parameter x, Parameter y)
    : m_name(std::move(name)), m_en(std::move(en)), m_x(std::move(x)), m_y(std::move(y)), m_caption(m_name) {}

int OsdItem::column() const { return gridValue(m_x.value()); }

int OsdItem::row() const { return gridValue(m_y.value()); }

bool OsdItem::isItemParameter(const QString &name) {
    return name.startsWith(kScreenPrefix) && (name.endsWith(QLatin1String("_EN")) ||
                                              name.endsWith(QLatin1String("_X")) || name.endsWith(QLatin1String("_Y")));
}

QList<OsdItem> OsdItem::derive(const std::vector<Parameter> &params) {
    struct Slots {
        std::array<const Parameter *, SlotCount> p{};
    };
    // QHash keeps no insertion order, so this list remembers which element appeared first.
    QStringList order;
    QHash<QString, Slots> byName;
    for (const Parameter &param : params) {
        if (!isItemParameter(param.name()))
            continue;
        const QStringList parts = param.name().split(QLatin1Char('_'));
        if (parts.size() < 3)
            continue; // "OSD1_EN": no element name between prefix and slot
        const std::optional<Slot> slot = slotOf(parts.last());
        if (!slot)
            continue;
        // "OSD1_BAT_VOLT_EN" has four parts; taking two from index 1 and joining them gives
        // "BAT_VOLT", so element names may contain underscores.
        const QString element = parts.mid(1, parts.size() - 2).join(QLatin1Char('_'));
        auto it = byName.find(element);
        if (it == byName.end()) {
            order << element;
            it = byName.insert(element, Slots{});
        }
        // The pointers refer into `params`, which must stay unchanged until the items have copied
        // from them.
        if (!it->p[*slot])
            it->p[*slot] = &param;
    }
    QList<OsdItem> items;
    for (const QString &element : std::as_const(order)) {
        const Slots &s = byName[element];
        if (s.p[En] && s.p[X] && s.p[Y])
            items.append(OsdItem(element, *s.p[En], *s.p[X], *s.p[Y]));
    }
    return items;
}
