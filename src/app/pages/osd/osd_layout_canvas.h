#pragma once

#include "pages/fc_settings/osd_item.h"
#include "pages/osd/osd_canvas_painter.h"
#include "pages/osd/osd_font.h"
#include "pages/osd/osd_item_caption_provider.h"
#include "pages/osd/osd_visualizer.h"

#include <QHash>
#include <QPointer>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

#include <optional>

class QAbstractItemModel;
class QVariantAnimation;
class OsdElementItem;
class OsdGuideItem;

// The OSD layout editor's canvas: the character grid of the analog (30 x 16) or HD (50 x 18)
// screen, scaled to fit the item and centred in it, with every enabled element of `model` (rows
// of OsdItem) drawn at its cell in the OSD font. A tap selects an element; a drag lifts a copy
// that follows the pointer, with guides to the nearest grid crossing, and on release at another
// cell reports `itemMoved`. The canvas writes nothing: the element stays at its stored cell until
// the vehicle reports new values. Elements stored beyond the grid are drawn at its edge, so they
// can be dragged back.
//
// The grid is this item's picture; each element is a child item repainted only when its text,
// highlight or backdrop changes.
class OsdLayoutCanvas : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QAbstractItemModel *model READ model WRITE setModel NOTIFY modelChanged)
    Q_PROPERTY(bool hdMode READ hdMode WRITE setHdMode NOTIFY hdModeChanged)
    Q_PROPERTY(QString selectedName READ selectedName WRITE setSelectedName NOTIFY selectedNameChanged)
    // The grid's rectangle inside the item and one cell's size (for tests and the page).
    Q_PROPERTY(QRectF gridRect READ gridRect NOTIFY geometryUpdated)
    Q_PROPERTY(QSizeF cellSize READ cellSize NOTIFY geometryUpdated)
    Q_PROPERTY(bool dragging READ dragging NOTIFY draggingChanged)
    Q_PROPERTY(int gridPaintCount READ gridPaintCount NOTIFY geometryUpdated)

public:
    explicit OsdLayoutCanvas(QQuickItem *parent = nullptr);
    ~OsdLayoutCanvas() override;

    QAbstractItemModel *model() const { return m_model; }
    void setModel(QAbstractItemModel *model);
    bool hdMode() const { return m_hd; }
    void setHdMode(bool hd);
    const QString &selectedName() const { return m_selected; }
    void setSelectedName(const QString &name);
    QRectF gridRect() const { return m_gridRect; }
    QSizeF cellSize() const { return m_cell; }
    bool dragging() const { return m_drag.has_value(); }
    int gridPaintCount() const { return m_gridPaints; }

    // The shown element of that name (enabled), or null.
    Q_INVOKABLE QQuickItem *elementItem(const QString &name) const;
    // How often the element of that name painted itself (0 when it is not shown).
    Q_INVOKABLE int elementPaintCount(const QString &name) const;
    // The cell at which the element of that name is drawn, (-1, -1) when it is not shown.
    Q_INVOKABLE QPoint elementCell(const QString &name) const;

    void paint(QPainter *painter) override;

signals:
    void modelChanged();
    void hdModeChanged();
    void selectedNameChanged();
    void geometryUpdated();
    void draggingChanged();
    // A tap on an element or the start of a drag.
    void itemSelected(const OsdItem &item);
    // A drag released on another cell than the one it began at.
    void itemMoved(const OsdItem &item, int column, int row);

protected:
    void componentComplete() override;
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseUngrabEvent() override;

private:
    struct Shown {
        OsdItem item;
        QPoint cell; // where it is drawn (the stored cell clamped into the grid)
        OsdElementItem *view = nullptr;
    };
    struct Drag {
        OsdItem item;
        QPoint startCell; // the stored cell
        QPoint currentCell;
        QPointF position; // the pointer in grid coordinates
    };

    void syncItems();
    void relayout();
    void placeAll();
    void updateLooks();
    const Shown *hit(QPointF pointInItem) const;
    QPointF toGrid(QPointF pointInItem) const { return pointInItem - m_gridRect.topLeft(); }
    void beginDrag(const Shown &shown, QPointF gridPos);
    void endDrag(bool report);

    QPointer<QAbstractItemModel> m_model;
    QList<QMetaObject::Connection> m_modelConnections;
    bool m_hd = false;
    QString m_selected;
    OsdFont m_font;
    OsdItemCaptionProvider m_captions;
    OsdVisualizer m_geometry;
    QRectF m_gridRect;
    QSizeF m_cell;
    int m_gridPaints = 0;

    QQuickItem *m_clip = nullptr; // cuts the elements at the grid's edge
    QList<Shown> m_shown;
    OsdGuideItem *m_guides = nullptr;
    OsdElementItem *m_lifted = nullptr;
    QVariantAnimation *m_lift = nullptr;

    std::optional<Shown> m_pressed;
    QPointF m_pressPos;
    std::optional<Drag> m_drag;
};
