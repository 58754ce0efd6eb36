#pragma once

#include "pages/fc_settings/osd_item.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

class OsdSettingsController;

// The layout editor's two writes, on the OSD settings controller. Nothing changes on the screen
// until the vehicle reports the new values; a failed write shows its error and leaves the old ones.
class OsdEditorUtil : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    // Writes the element's "_X" (column), then, once confirmed, its "_Y" (row); a refused row
    // writes the old column back.
    Q_INVOKABLE static void moveItem(OsdSettingsController *controller, const OsdItem &item, int column, int row);
    // Writes "_EN": 0.0 when it holds exactly 1.0 (enabled), else 1.0.
    Q_INVOKABLE static void toggleItemEnabled(OsdSettingsController *controller, const OsdItem &item);
};
