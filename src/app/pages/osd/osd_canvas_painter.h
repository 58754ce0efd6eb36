#pragma once

#include "pages/osd/osd_font.h"

#include <QList>
#include <QPoint>
#include <QPointF>
#include <QSizeF>
#include <QString>

class QPainter;

// The pictures of the OSD layout canvas, drawn with a QPainter so the on-screen items, the
// reference-image tests and the benchmark share them. Colours come from the theme.
namespace osd_canvas {

// Width of the drag handle in front of a lifted element.
constexpr double kHandleWidth = 10;
// Room around a lifted element for its frame and shadow.
constexpr double kLiftMargin = 6;
// Opacity of the ghost left at the dragged element's cell.
constexpr double kGhostOpacity = 0.3;
// The lift: scale of the dragged copy and how long it takes to get there.
constexpr double kLiftScale = 1.1;
constexpr int kLiftMs = 150;

// The background box, the grid lines and the labels of the mode, over canvasSize from the origin.
void paintGrid(QPainter &p, bool hd, QSizeF canvasSize, QSizeF cell);
// Guide lines through the grid crossing nearest to pos (not clamped) and a dot at the crossing.
void paintGuides(QPainter &p, QPointF pos, QSizeF canvasSize, QSizeF cell);

enum class ElementLook { Plain, Selected, Lifted };
// Size of an element's picture: one cell per caption character; a lifted one adds its handle and
// a margin for frame and shadow on every side.
QSizeF elementSize(const QString &caption, QSizeF cell, ElementLook look);
// An element's picture from the origin (for a lifted one, the text starts at margin + handle).
void paintElement(QPainter &p, const OsdFont &font, const QString &caption, QSizeF cell, ElementLook look);

// One element of a scene.
struct SceneItem {
    QString name;
    QPoint cell; // as stored on the vehicle
    bool enabled = true;
};
// A whole canvas as the editor shows it, for reference pictures and the benchmark: grid, every
// enabled element at its visible cell, the selected one framed.
void paintScene(QPainter &p, const OsdFont &font, bool hd, QSizeF canvasSize, const QList<SceneItem> &items,
                const QString &selected = {});

} // namespace osd_canvas
