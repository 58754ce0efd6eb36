/*
 * Keeps one child picture per enabled model row and turns mouse input into selection and move
 * signals. Model changes go through syncItems, and size or mode changes through relayout; both end
 * in placeAll, which sets positions and then the looks. The children sit in a clipping item placed
 * on the grid, so their coordinates are grid coordinates. A drag lives in m_drag from beginDrag to
 * endDrag, and updateLooks draws the ghost, the lifted copy and the guides from it. The canvas
 * never changes an element's stored cell itself.
 */
#include "osd_layout_canvas.h"

#include <QAbstractItemModel>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleHints>
#include <QVariantAnimation>

// One element's picture. It repaints only when what it shows changes: its text, its look
// (plain, selected, lifted) or the cell size the glyphs are scaled to.
class OsdElementItem : public QQuickPaintedItem {
public:
    OsdElementItem(const OsdFont &font, QQuickItem *parent) : QQuickPaintedItem(parent), m_font(font) {
        setAntialiasing(true);
    }

    // Callers may run this on every mouse move: when text, cell size and look are all unchanged it
    // returns before update(), so no repaint is asked for.
    void show(const QString &caption, QSizeF cell, osd_canvas::ElementLook look) {
        const QSizeF size = osd_canvas::elementSize(caption, cell, look);
        setSize(size);
        if (caption == m_caption && cell == m_cell && look == m_look)
            return;
        m_caption = caption;
        m_cell = cell;
        m_look = look;
        update();
    }
    int paintCount() const { return m_paints; }

    void paint(QPainter *painter) override {
        ++m_paints;
        osd_canvas::paintElement(*painter, m_font, m_caption, m_cell, m_look);
    }

private:
    // Held by reference because items can be created before the canvas has loaded its font; they
    // then paint with whatever the font holds at that time.
    const OsdFont &m_font;
    QString m_caption;
    QSizeF m_cell;
    osd_canvas::ElementLook m_look = osd_canvas::ElementLook::Plain;
    int m_paints = 0;
};

// The guide lines over the grid while dragging; repainted when the position or the grid changes.
class OsdGuideItem : public QQuickPaintedItem {
public:
    using QQuickPaintedItem::QQuickPaintedItem;

    // Compares position and cell size only; the item's own size is set by relayout.
    void show(QPointF pos, QSizeF cell) {
        if (pos == m_pos && cell == m_cell)
            return;
        m_pos = pos;
        m_cell = cell;
        update();
    }
    void paint(QPainter *painter) override { osd_canvas::paintGuides(*painter, m_pos, size(), m_cell); }

private:
    QPointF m_pos;
    QSizeF m_cell;
};

OsdLayoutCanvas::OsdLayoutCanvas(QQuickItem *parent) : QQuickPaintedItem(parent) {
    // The child items keep Qt's default of accepting no mouse buttons, so presses reach the canvas
    // and hit() decides which element was meant.
    setAcceptedMouseButtons(Qt::LeftButton);
    setAntialiasing(true);
    m_clip = new QQuickItem(this);
    m_clip->setClip(true);
    m_guides = new OsdGuideItem(m_clip);
    // Stacking inside the clip: elements at 0, guides at 1, the lifted copy at 2, so the copy is
    // never hidden by another element.
    m_guides->setZ(1);
    m_guides->setVisible(false);
    m_lifted = new OsdElementItem(m_font, m_clip);
    m_lifted->setZ(2);
    m_lifted->setVisible(false);
    m_lifted->setTransformOrigin(QQuickItem::Center);
    // The animation drives only the scale of the lifted copy. beginDrag starts it and endDrag
    // stops it.
    m_lift = new QVariantAnimation(this);
    m_lift->setDuration(osd_canvas::kLiftMs);
    m_lift->setStartValue(1.0);
    m_lift->setEndValue(osd_canvas::kLiftScale);
    m_lift->setEasingCurve(QEasingCurve::OutQuad);
    connect(m_lift, &QVariantAnimation::valueChanged, this,
            [this](const QVariant &v) { m_lifted->setScale(v.toDouble()); });
}

OsdLayoutCanvas::~OsdLayoutCanvas() = default;

// The model and size may be set before this point, so elements may already exist. The font is
// loaded before the relayout that places them again.
void OsdLayoutCanvas::componentComplete() {
    QQuickPaintedItem::componentComplete();
    m_font.loadFont();
    relayout();
}

void OsdLayoutCanvas::setModel(QAbstractItemModel *model) {
    if (m_model == model)
        return;
    // The old model must be cut off first, or its later changes would still trigger a sync.
    for (const auto &c : m_modelConnections)
        disconnect(c);
    m_modelConnections.clear();
    m_model = model;
    if (model) {
        // Whatever the change, the whole list is rebuilt. This stays cheap to draw because
        // syncItems keeps the existing pictures by name.
        const auto resync = [this] { syncItems(); };
        m_modelConnections = {
            connect(model, &QAbstractItemModel::rowsInserted, this, resync),
            connect(model, &QAbstractItemModel::rowsRemoved, this, resync),
            connect(model, &QAbstractItemModel::rowsMoved, this, resync),
            connect(model, &QAbstractItemModel::dataChanged, this, resync),
            connect(model, &QAbstractItemModel::modelReset, this, resync),
        };
    }
    syncItems();
    emit modelChanged();
}

// A running drag is dropped without a report, because its target cell was worked out on the other
// grid. That happens before relayout puts the elements on the new one.
void OsdLayoutCanvas::setHdMode(bool hd) {
    if (m_hd == hd)
        return;
    m_hd = hd;
    endDrag(false);
    relayout();
    emit hdModeChanged();
}

// Only looks change, not positions. A name that is not shown highlights nothing until its element
// appears. A tap does not set this itself; it only emits itemSelected.
void OsdLayoutCanvas::setSelectedName(const QString &name) {
    if (m_selected == name)
        return;
    m_selected = name;
    updateLooks();
    emit selectedNameChanged();
}

// Rebuilds m_shown in model order while reusing pictures by element name, so the code counts on
// names being unique. With A, B, C shown and a model now holding A, C, D, the pictures of A and C
// are kept, D gets a new one and B's is deleted.
void OsdLayoutCanvas::syncItems() {
    QHash<QString, OsdElementItem *> old;
    for (const Shown &s : std::as_const(m_shown))
        old.insert(s.item.name(), s.view);
    m_shown.clear();
    if (m_model) {
        const int rows = m_model->rowCount();
        for (int r = 0; r < rows; ++r) {
            const OsdItem item = m_model->index(r, 0).data(Qt::DisplayRole).value<OsdItem>();
            if (!item.valid() || !item.enabled())
                continue;
            // take() removes the reused picture from the old table, so what is left there
            // afterwards is exactly what must be deleted. The cell stays at its default until
            // placeAll fills it in.
            Shown s{item, {}, old.take(item.name())};
            if (!s.view)
                s.view = new OsdElementItem(m_font, m_clip);
            m_shown.append(s);
        }
    }
    for (OsdElementItem *gone : std::as_const(old))
        delete gone;
    // A dragged element that is no longer shown ends its drag without a move.
    if (m_drag && !elementItem(m_drag->item.name()))
        endDrag(false);
    placeAll();
}

// Moving the item without resizing it needs no new layout, since the grid is placed relative to
// the item.
void OsdLayoutCanvas::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) {
    QQuickPaintedItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.size() != oldGeometry.size())
        relayout();
}

void OsdLayoutCanvas::relayout() {
    // canvasSize must run first: it stores the scale that cellSize and the later cell conversions
    // use.
    const QSizeF grid = m_geometry.canvasSize(m_hd, size());
    m_cell = m_geometry.cellSize(m_hd);
    // Centres the grid: an item 1000 wide with a grid 900 wide leaves 50 on the left.
    m_gridRect = QRectF(QPointF((width() - grid.width()) / 2, (height() - grid.height()) / 2), grid);
    m_clip->setPosition(m_gridRect.topLeft());
    m_clip->setSize(grid);
    m_guides->setSize(grid);
    placeAll();
    update();
    emit geometryUpdated();
}

void OsdLayoutCanvas::placeAll() {
    for (Shown &s : m_shown) {
        // Clamps for display only; the item keeps its stored values. Column 45 on the 30-column
        // grid is drawn at 29.
        s.cell = OsdVisualizer::visibleCell({s.item.column(), s.item.row()}, m_hd);
        s.view->setPosition(m_geometry.toScreenPoint(s.cell, m_hd));
    }
    updateLooks();
}

// Brings every picture in line with the selection and the drag. The dragged element stays at its
// own cell and only turns translucent, while a separate copy follows the pointer.
void OsdLayoutCanvas::updateLooks() {
    using osd_canvas::ElementLook;
    for (const Shown &s : std::as_const(m_shown)) {
        const bool dragged = m_drag && m_drag->item.name() == s.item.name();
        const bool selected = s.item.name() == m_selected;
        s.view->show(m_captions.caption(s.item.name()), m_cell, selected ? ElementLook::Selected : ElementLook::Plain);
        s.view->setOpacity(dragged ? osd_canvas::kGhostOpacity : 1.0);
    }
    if (m_drag) {
        m_lifted->show(m_captions.caption(m_drag->item.name()), m_cell, ElementLook::Lifted);
        // The lifted copy's text starts at the pointer; its frame and handle sit before it.
        m_lifted->setPosition(m_drag->position -
                              QPointF(osd_canvas::kLiftMargin + osd_canvas::kHandleWidth, osd_canvas::kLiftMargin));
        m_guides->show(m_drag->position, m_cell);
    }
    m_lifted->setVisible(m_drag.has_value());
    m_guides->setVisible(m_drag.has_value());
}

void OsdLayoutCanvas::paint(QPainter *painter) {
    ++m_gridPaints;
    if (m_gridRect.isEmpty())
        return; // no room: nothing to draw
    painter->translate(m_gridRect.topLeft());
    osd_canvas::paintGrid(*painter, m_hd, m_gridRect.size(), m_cell);
}

// Returns the picture at the element's cell, not the lifted copy. The canvas owns it and deletes
// it when a sync no longer lists the element, so don't keep the pointer.
QQuickItem *OsdLayoutCanvas::elementItem(const QString &name) const {
    for (const Shown &s : m_shown)
        if (s.item.name() == name)
            return s.view;
    return nullptr;
}

int OsdLayoutCanvas::elementPaintCount(const QString &name) const {
    for (const Shown &s : m_shown)
        if (s.item.name() == name)
            return s.view->paintCount();
    return 0;
}

QPoint OsdLayoutCanvas::elementCell(const QString &name) const {
    for (const Shown &s : m_shown)
        if (s.item.name() == name)
            return s.cell;
    return {-1, -1};
}

// The result points into m_shown and is valid only until that list changes. Points outside the
// grid are refused first, since the part of an element that hangs over the edge is clipped and
// cannot be seen.
const OsdLayoutCanvas::Shown *OsdLayoutCanvas::hit(QPointF pointInItem) const {
    const QPointF p = toGrid(pointInItem);
    if (!QRectF(QPointF(0, 0), m_gridRect.size()).contains(p))
        return nullptr;
    // The last drawn is on top.
    for (auto it = m_shown.crbegin(); it != m_shown.crend(); ++it)
        if (QRectF(it->view->position(), it->view->size()).contains(p))
            return &*it;
    return nullptr;
}

void OsdLayoutCanvas::mousePressEvent(QMouseEvent *event) {
    const Shown *s = hit(event->position());
    if (!s) {
        // Ignoring the press lets items below or around the canvas have it, and no move or release
        // then follows here.
        event->ignore();
        return;
    }
    // A copy, because a model change while the button is down rebuilds m_shown. Its view pointer
    // may be deleted by then, so later code reads only the item.
    m_pressed = *s;
    m_pressPos = event->position();
    event->accept();
}

void OsdLayoutCanvas::mouseMoveEvent(QMouseEvent *event) {
    if (!m_pressed)
        return;
    const QPointF gridPos = toGrid(event->position());
    if (!m_drag) {
        // Shorter moves still count as a tap. With a drag distance of 10, moving 6 across and 3
        // down is not enough, while 6 and 4 starts the drag.
        if ((event->position() - m_pressPos).manhattanLength() < QGuiApplication::styleHints()->startDragDistance())
            return;
        beginDrag(*m_pressed, gridPos);
    }
    m_drag->position = gridPos;
    // No haptic tick on the desktop: a new target cell only moves the guides.
    m_drag->currentCell = m_geometry.toOsdLocation(gridPos, m_hd);
    updateLooks();
}

// A drag already emitted itemSelected when it began, so only a press without a drag emits it here.
void OsdLayoutCanvas::mouseReleaseEvent(QMouseEvent *) {
    if (m_drag)
        endDrag(true);
    else if (m_pressed)
        emit itemSelected(m_pressed->item);
    m_pressed.reset();
}

void OsdLayoutCanvas::mouseUngrabEvent() {
    // Taken away (by a flickable, a popup): the drag ends where it began.
    endDrag(false);
    m_pressed.reset();
}

void OsdLayoutCanvas::beginDrag(const Shown &shown, QPointF gridPos) {
    // Keeps a surrounding flickable from taking the mouse over in the middle of the drag.
    setKeepMouseGrab(true);
    emit itemSelected(shown.item);
    // The start is the stored cell, not the clamped one. An element stored at column 45 but drawn
    // at 29 therefore reports a move when dropped at 29, which brings its stored value into the
    // grid.
    const QPoint stored(shown.item.column(), shown.item.row());
    m_drag = Drag{shown.item, stored, stored, gridPos};
    m_lifted->setScale(1.0);
    m_lift->setDirection(QAbstractAnimation::Forward);
    m_lift->start();
    updateLooks();
    emit draggingChanged();
}

// Does nothing without a drag, so callers need not check. With report false the drag ends without
// itemMoved.
void OsdLayoutCanvas::endDrag(bool report) {
    if (!m_drag)
        return;
    // The copy outlives the reset, which comes before the signals so that their handlers already
    // see the drag as ended.
    const Drag drag = *m_drag;
    m_drag.reset();
    setKeepMouseGrab(false);
    // Stopped before the scale is reset, or the next animation step would overwrite it.
    m_lift->stop();
    m_lifted->setScale(1.0);
    updateLooks();
    emit draggingChanged();
    if (report && drag.currentCell != drag.startCell)
        emit itemMoved(drag.item, drag.currentCell.x(), drag.currentCell.y());
}
