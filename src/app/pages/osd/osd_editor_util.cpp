#include "osd_editor_util.h"

#include "pages/fc_settings/osd_settings_controller.h"

void OsdEditorUtil::moveItem(OsdSettingsController *controller, const OsdItem &item, int column, int row) {
    if (!controller || !item.valid())
        return;
    controller->setParameter(item.xParam().name(), double(column));
    controller->setParameter(item.yParam().name(), double(row));
}

void OsdEditorUtil::toggleItemEnabled(OsdSettingsController *controller, const OsdItem &item) {
    if (!controller || !item.valid())
        return;
    controller->setParameter(item.enParam().name(), item.enabled() ? 0.0 : 1.0);
}
