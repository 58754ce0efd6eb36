/*
 * Draws the OSD canvas: grid, drag guides, single elements and whole scenes. paintScene ties these
 * together: an OsdVisualizer fits the canvas and gives the cell size, then paintGrid draws the
 * background and paintElement each enabled item. The paint functions draw from the painter's
 * current origin and restore its state before returning, so a caller places a picture with
 * translate. elementSize and paintElement rely on the same margin and handle width and have to
 * change together.
 */
#include "osd_canvas_painter.h"

#include "pages/osd/osd_item_caption_provider.h"
#include "pages/osd/osd_text.h"
#include "pages/osd/osd_visualizer.h"
#include "theme/app_theme.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace osd_canvas {

namespace {

const AppTheme &theme() { return AppTheme::lightTheme(); }

QFont labelFont() {
    QFont f;
    // Pixels rather than points keep the labels the same size at any screen resolution setting.
    f.setPixelSize(10);
    return f;
}

} // namespace

void paintGrid(QPainter &p, bool hd, QSizeF canvasSize, QSizeF cell) {
    const double w = canvasSize.width(), h = canvasSize.height();
    if (w <= 0 || h <= 0 || cell.width() <= 0 || cell.height() <= 0)
        return;
    const OsdVisualizer::Grid &g = OsdVisualizer::grid(hd);
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    QPainterPath box;
    box.addRoundedRect(QRectF(0, 0, w, h), 4, 4);
    p.fillPath(box, theme().osdCanvas);

    p.setPen(QPen(theme().osdGridLine, 0.5));
    // Inclusive bound: n columns need n + 1 lines, and the rows below likewise.
    for (int i = 0; i <= g.columns; ++i)
        p.drawLine(QPointF(i * cell.width(), 0), QPointF(i * cell.width(), h));
    for (int j = 0; j <= g.rows; ++j)
        p.drawLine(QPointF(0, j * cell.height()), QPointF(w, j * cell.height()));

    p.setFont(labelFont());
    const QFontMetricsF fm(p.font());
    p.setPen(theme().osdLabel);
    if (hd) {
        const QString label = QStringLiteral("50x18 MSP");
        // drawText takes the baseline, so subtracting the descent keeps the lowest glyph parts 2
        // px above the bottom edge.
        p.drawText(QPointF(w - fm.horizontalAdvance(label), h - 2 - fm.descent()), label);
    } else {
        // The lower edge of the first 13 rows: with cells 20 px high the line is at 260, NTSC
        // ending 2 px above it and PAL starting 2 px below.
        const double lineY = 13 * cell.height();
        p.setPen(QPen(theme().osdScanLine, 1));
        p.drawLine(QPointF(0, lineY), QPointF(w, lineY));
        // Text is drawn with the pen, which the line above has just changed.
        p.setPen(theme().osdLabel);
        p.drawText(QPointF(4, lineY - 2 - fm.descent()), QStringLiteral("NTSC"));
        p.drawText(QPointF(4, lineY + 2 + fm.ascent()), QStringLiteral("PAL"));
        const QString label = QStringLiteral("30x16 MAX7456");
        p.drawText(QPointF(w - 4 - fm.horizontalAdvance(label), h - 2 - fm.descent()), label);
    }
    p.setPen(QPen(theme().osdCanvasBorder, 1));
    p.setBrush(Qt::NoBrush);
    // A 1 px pen is centred on its path, so the half-pixel inset keeps the border inside the
    // canvas. It comes last to cover the ends of the grid lines.
    p.drawRoundedRect(QRectF(0.5, 0.5, w - 1, h - 1), 4, 4);
    p.restore();
}

void paintGuides(QPainter &p, QPointF pos, QSizeF canvasSize, QSizeF cell) {
    if (cell.width() <= 0 || cell.height() <= 0)
        return; // an empty canvas has no crossings
    // With cells 10 px wide, x = 47 snaps to 50 and x = 44 to 40.
    const double x = std::round(pos.x() / cell.width()) * cell.width();
    const double y = std::round(pos.y() / cell.height()) * cell.height();
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(QPen(theme().osdGuide, 1));
    p.drawLine(QPointF(0, y), QPointF(canvasSize.width(), y));
    p.drawLine(QPointF(x, 0), QPointF(x, canvasSize.height()));
    p.setPen(Qt::NoPen);
    p.setBrush(theme().osdGuideDot);
    p.drawEllipse(QPointF(x, y), 3, 3);
    p.restore();
}

QSizeF elementSize(const QString &caption, QSizeF cell, ElementLook look) {
    const QSizeF text(caption.size() * cell.width(), cell.height());
    if (look != ElementLook::Lifted)
        return text;
    // Four characters in 10 by 16 cells measure 40 by 16 plain, and 62 by 28 lifted: 10 for the
    // handle and 6 on each side.
    return {text.width() + kHandleWidth + 2 * kLiftMargin, text.height() + 2 * kLiftMargin};
}

void paintElement(QPainter &p, const OsdFont &font, const QString &caption, QSizeF cell, ElementLook look) {
    if (cell.width() <= 0 || cell.height() <= 0)
        return;
    const QSizeF text(caption.size() * cell.width(), cell.height());
    p.save();
    if (look == ElementLook::Lifted) {
        p.setRenderHint(QPainter::Antialiasing, true);
        const QRectF frame(kLiftMargin, kLiftMargin, text.width() + kHandleWidth, text.height());
        // A soft shadow 2 px below the frame: rings of falling strength.
        p.setPen(Qt::NoPen);
        // Each ring has a quarter of the fill's alpha and covers the smaller ones, so they add up
        // towards the frame. The largest reaches 4 + 2 = 6 px below it, exactly kLiftMargin; a
        // bigger shadow would leave the area elementSize reports.
        for (int r = 4; r >= 1; --r) {
            QColor c = theme().osdLiftedFill;
            c.setAlphaF(c.alphaF() / 4);
            p.setBrush(c);
            p.drawRoundedRect(frame.translated(0, 2).adjusted(-r, -r, r, r), 3 + r, 3 + r);
        }
        p.setBrush(theme().osdLiftedFill);
        p.drawRoundedRect(frame, 3, 3);
        // The handle: rounded on the left, with a grip of three short lines.
        QPainterPath handle;
        // Drawn 2 px too wide, then cut back, which removes the rounded right corners and leaves a
        // straight edge against the text.
        handle.addRoundedRect(QRectF(frame.left(), frame.top(), kHandleWidth + 2, frame.height()), 2, 2);
        QPainterPath cut;
        cut.addRect(QRectF(frame.left() + kHandleWidth, frame.top(), 2, frame.height()));
        p.fillPath(handle.subtracted(cut), theme().osdDragHandle);
        p.setPen(QPen(Qt::black, 1));
        const double cx = frame.left() + kHandleWidth / 2, cy = frame.center().y();
        for (int i = -1; i <= 1; ++i)
            p.drawLine(QPointF(cx - 3, cy + 2.5 * i), QPointF(cx + 3, cy + 2.5 * i));
        // osd_text::paint is given no position, so the origin moves to the text's corner and back
        // again before the frame is drawn.
        p.translate(frame.left() + kHandleWidth, frame.top());
        osd_text::paint(p, font, caption, cell, {true, theme().osdLiftedBackdrop});
        p.translate(-(frame.left() + kHandleWidth), -frame.top());
        // After the text, so that its backdrop cannot cover the inner half of the 2 px frame.
        p.setPen(QPen(theme().osdSelection, 2));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(frame, 3, 3);
    } else {
        // Selected: the text's own highlight is the 1 px yellow frame around the element.
        osd_text::paint(p, font, caption, cell, {look == ElementLook::Selected, std::nullopt});
    }
    p.restore();
}

void paintScene(QPainter &p, const OsdFont &font, bool hd, QSizeF canvasSize, const QList<SceneItem> &items,
                const QString &selected) {
    OsdVisualizer geometry;
    const QSizeF size = geometry.canvasSize(hd, canvasSize);
    // cellSize and toScreenPoint are given only the mode, so keep them after canvasSize and on the
    // same object.
    const QSizeF cell = geometry.cellSize(hd);
    if (size.isEmpty())
        return;
    p.save();
    // Centres the fitted canvas: 720 px inside 800 leaves 40 on either side.
    p.translate((canvasSize.width() - size.width()) / 2, (canvasSize.height() - size.height()) / 2);
    paintGrid(p, hd, size, cell);
    // Cuts off captions that run past the canvas edge; the last restore lifts the clip.
    p.setClipRect(QRectF(QPointF(0, 0), size));
    const OsdItemCaptionProvider captions;
    for (const SceneItem &item : items) {
        if (!item.enabled)
            continue;
        const QPointF at = geometry.toScreenPoint(OsdVisualizer::visibleCell(item.cell, hd), hd);
        // Saved per item, or the offsets would add up from one element to the next.
        p.save();
        p.translate(at);
        paintElement(p, font, captions.caption(item.name), cell,
                     item.name == selected ? ElementLook::Selected : ElementLook::Plain);
        p.restore();
    }
    p.restore();
}

} // namespace osd_canvas
