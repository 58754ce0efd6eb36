#pragma once

#include <QList>
#include <QQuickItem>
#include <QString>

namespace testsupport {

// The first item named `name` at or below `item`, searched through visual children: pages are
// placed by the page stack as visual children, not necessarily as QObject children.
inline QQuickItem *findItem(QQuickItem *item, const QString &name) {
    if (!item)
        return nullptr;
    if (item->objectName() == name)
        return item;
    const QList<QQuickItem *> children = item->childItems();
    for (QQuickItem *child : children)
        if (QQuickItem *found = findItem(child, name))
            return found;
    return nullptr;
}

} // namespace testsupport
