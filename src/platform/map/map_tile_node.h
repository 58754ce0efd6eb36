#pragma once

#include <QRectF>
#include <QSGGeometry>
#include <QSGGeometryNode>
#include <QSGTexture>
#include <QSGTextureMaterial>

namespace sv::map {

// A tile's picture without blending. Where the scene graph draws every item back to front in one
// pass (a window without a depth buffer), Qt's own materials blend each item, so an opaque tile
// would still read and mix every pixel under it; this one turns blending off unless its texture
// has an alpha channel. It draws with Qt's stock opaque-texture shaders.
class OpaqueTileMaterial : public QSGOpaqueTextureMaterial {
public:
    QSGMaterialType *type() const override;
    QSGMaterialShader *createShader(QSGRendererInterface::RenderMode renderMode) const override;
    // Follows the texture: blending only for a texture with an alpha channel.
    void useTexture(QSGTexture *texture);
};

// One tile on the scene graph's hardware path: `source` (texture pixels) of a texture shown on
// `rect`. Drawn through the opaque material while the node's inherited opacity is whole, else
// through Qt's blended texture material with the opacity applied.
class TileQuadNode : public QSGGeometryNode {
public:
    TileQuadNode();

    void setTexture(QSGTexture *texture);
    void setSourceRect(const QRectF &source);
    void setFiltering(QSGTexture::Filtering filtering);
    void setRect(const QRectF &rect);

private:
    void updateGeometry();

    QSGGeometry m_geometry;
    QSGTextureMaterial m_blended;
    OpaqueTileMaterial m_opaque;
    QSGTexture *m_texture = nullptr;
    QRectF m_rect;
    QRectF m_source;
};

} // namespace sv::map
