/*
 * Draws one tile as a textured quad that is blended only when it has to be. The node keeps two
 * materials for the same geometry and texture, and the scene graph takes the opaque one while the
 * inherited opacity is whole. That material sets its blending flag from the texture's alpha
 * channel, and its shader carries the flag into the pipeline state. The node's setters ignore an
 * unchanged value; otherwise they mark the material dirty, rebuild the six vertices, or both.
 */
#include "map_tile_node.h"

#include <QSGMaterialShader>

#include <cstring>

namespace sv::map {

namespace {
class OpaqueTileShader : public QSGMaterialShader {
public:
    OpaqueTileShader() {
        setShaderFileName(VertexStage, QStringLiteral(":/qt-project.org/scenegraph/shaders_ng/opaquetexture.vert.qsb"));
        setShaderFileName(FragmentStage,
                          QStringLiteral(":/qt-project.org/scenegraph/shaders_ng/opaquetexture.frag.qsb"));
        // Without this flag the scene graph would not call updateGraphicsPipelineState, and the
        // material's blending choice would have no effect.
        setFlag(UpdatesGraphicsPipelineState);
    }

    // The shaders' one uniform: the combined matrix.
    bool updateUniformData(RenderState &state, QSGMaterial *, QSGMaterial *) override {
        if (!state.isMatrixDirty())
            return false;
        const QMatrix4x4 m = state.combinedMatrix();
        // Sixteen floats of 4 bytes make 64 bytes; QMatrix4x4 stores them by column, the order the
        // uniform block uses.
        std::memcpy(state.uniformData()->data(), m.constData(), 64);
        return true;
    }

    void updateSampledImage(RenderState &state, int binding, QSGTexture **texture, QSGMaterial *newMaterial,
                            QSGMaterial *) override {
        if (binding != 1)
            return;
        auto *material = static_cast<OpaqueTileMaterial *>(newMaterial);
        QSGTexture *t = material->texture();
        if (!t)
            return;
        t->setFiltering(material->filtering());
        t->setMipmapFiltering(material->mipmapFiltering());
        t->setHorizontalWrapMode(material->horizontalWrapMode());
        t->setVerticalWrapMode(material->verticalWrapMode());
        // Finishes a pending upload and the sampler settings, which must be done before the
        // texture is sampled.
        t->commitTextureOperations(state.rhi(), state.resourceUpdateBatch());
        *texture = t;
    }

    bool updateGraphicsPipelineState(RenderState &, GraphicsPipelineState *ps, QSGMaterial *newMaterial,
                                     QSGMaterial *) override {
        const bool blend = newMaterial->flags().testFlag(QSGMaterial::Blending);
        // Reporting a change only when there is one spares the renderer a needless pipeline
        // switch.
        if (ps->blendEnable == blend)
            return false;
        ps->blendEnable = blend;
        return true;
    }
};
} // namespace

QSGMaterialType *OpaqueTileMaterial::type() const {
    // The renderer compares these addresses to share shaders between materials. A type of its own
    // keeps this material apart from its base class, whose shader is a different one.
    static QSGMaterialType type;
    return &type;
}

QSGMaterialShader *OpaqueTileMaterial::createShader(QSGRendererInterface::RenderMode) const {
    return new OpaqueTileShader;
}

void OpaqueTileMaterial::useTexture(QSGTexture *texture) {
    setTexture(texture);
    // With no texture, blending is off.
    setFlag(Blending, texture && texture->hasAlphaChannel());
}

TileQuadNode::TileQuadNode() : m_geometry(QSGGeometry::defaultAttributes_TexturedPoint2D(), 6) {
    m_geometry.setDrawingMode(QSGGeometry::DrawTriangles);
    // Geometry and materials are members, so no ownership flags are set: the node must not delete
    // them.
    setGeometry(&m_geometry);
    setMaterial(&m_blended);
    setOpaqueMaterial(&m_opaque);
    m_blended.setFiltering(QSGTexture::Linear);
    m_opaque.setFiltering(QSGTexture::Linear);
}

void TileQuadNode::setTexture(QSGTexture *texture) {
    if (m_texture == texture)
        return;
    m_texture = texture;
    m_blended.setTexture(texture);
    m_opaque.useTexture(texture);
    markDirty(DirtyMaterial);
    // The texture coordinates depend on the texture's size and its place in an atlas, so a new
    // texture needs new vertices.
    updateGeometry();
}

void TileQuadNode::setSourceRect(const QRectF &source) {
    if (m_source == source)
        return;
    m_source = source;
    updateGeometry();
}

void TileQuadNode::setFiltering(QSGTexture::Filtering filtering) {
    // Both materials are set together, so one of them can answer for both.
    if (m_opaque.filtering() == filtering)
        return;
    m_blended.setFiltering(filtering);
    m_opaque.setFiltering(filtering);
    markDirty(DirtyMaterial);
}

void TileQuadNode::setRect(const QRectF &rect) {
    if (m_rect == rect)
        return;
    m_rect = rect;
    updateGeometry();
}

void TileQuadNode::updateGeometry() {
    QRectF uv(0, 0, 1, 1);
    if (m_texture) {
        // Maps texture pixels to texture coordinates. In a stand-alone texture 256 pixels wide, a
        // source from x = 64 with width 128 gives 64/256 = 0.25 to 0.75. In an atlas the result is
        // scaled and shifted into the texture's part of it. An empty source means the whole
        // texture.
        const QSizeF size = m_texture->textureSize();
        const QRectF sub = m_texture->normalizedTextureSubRect();
        if (!size.isEmpty() && !m_source.isEmpty())
            uv =
                QRectF(sub.x() + m_source.x() / size.width() * sub.width(),
                       sub.y() + m_source.y() / size.height() * sub.height(),
                       m_source.width() / size.width() * sub.width(), m_source.height() / size.height() * sub.height());
        else
            uv = sub;
    }
    // Two triangles that share an edge, not a strip: a software rasteriser (Mesa's llvmpipe) takes
    // such a pair for a rectangle and fills it along its span path, where a strip is rasterised
    // as two general triangles. With the map covering the window this is most of each frame.
    auto *v = m_geometry.vertexDataAsTexturedPoint2D();
    const float l = float(m_rect.left()), r = float(m_rect.right()), t = float(m_rect.top()),
                b = float(m_rect.bottom());
    const float u0 = float(uv.left()), u1 = float(uv.right()), v0 = float(uv.top()), v1 = float(uv.bottom());
    v[0].set(l, t, u0, v0);
    v[1].set(l, b, u0, v1);
    v[2].set(r, t, u1, v0);
    v[3].set(r, t, u1, v0);
    v[4].set(l, b, u0, v1);
    v[5].set(r, b, u1, v1);
    markDirty(DirtyGeometry);
}

} // namespace sv::map
