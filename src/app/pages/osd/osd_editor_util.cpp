#include "osd_editor_util.h"

#include "pages/fc_settings/osd_settings_controller.h"
#include "utils/future_util.h"

void OsdEditorUtil::moveItem(OsdSettingsController *controller, const OsdItem &item, int column, int row) {
    if (!controller || !item.valid())
        return;
    // An element moves whole or not at all: the row goes out once the column is confirmed, and a
    // refused row puts the column back, so a refusal never leaves it in a cell nobody chose.
    const QString xName = item.xParam().name();
    const QString yName = item.yParam().name();
    const double oldColumn = item.xParam().value();
    whenFinished(controller->updateParameter(xName, double(column)), controller,
                 [controller, xName, yName, oldColumn, column, row](QFuture<void> x) {
                     if (futureException(x))
                         return;
                     whenFinished(controller->updateParameter(yName, double(row)), controller,
                                  [controller, xName, oldColumn, column](QFuture<void> y) {
                                      if (futureException(y) && double(column) != oldColumn)
                                          controller->updateParameter(xName, oldColumn);
                                  });
                 });
}

void OsdEditorUtil::toggleItemEnabled(OsdSettingsController *controller, const OsdItem &item) {
    if (!controller || !item.valid())
        return;
    controller->setParameter(item.enParam().name(), item.enabled() ? 0.0 : 1.0);
}
