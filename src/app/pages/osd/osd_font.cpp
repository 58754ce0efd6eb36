#include "osd_font.h"

#include <QColor>

void OsdFont::loadFont(const QString &path) {
    if (m_loaded)
        return;
    QImage image(path);
    if (!image.isNull() && image.width() >= kGridSize && image.height() >= kGridSize) {
        m_image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        m_charWidth = double(m_image.width()) / kGridSize;
        m_charHeight = double(m_image.height()) / kGridSize;
    } else {
        // The fallback has 12 x 18 glyphs, the real font's shape, and is large enough to hold all 256 of
        // them, so every character shows as a black box (a smaller image would leave the glyphs of the
        // right columns and lower rows empty).
        m_image = QImage(kGridSize * 12, kGridSize * 18, QImage::Format_ARGB32_Premultiplied);
        m_image.fill(QColor::fromRgba(0xFF000000));
        m_charWidth = 12;
        m_charHeight = 18;
    }
    initCharRects();
    m_loaded = true;
}

void OsdFont::initCharRects() {
    m_charRects.clear();
    if (m_image.isNull())
        return;
    m_charRects.reserve(kGlyphCount);
    for (int i = 0; i < kGlyphCount; ++i)
        m_charRects.append(
            QRectF((i % kGridSize) * m_charWidth, (i / kGridSize) * m_charHeight, m_charWidth, m_charHeight));
}

QRectF OsdFont::glyphRect(int index) const {
    if (index < 0 || index >= m_charRects.size())
        return {};
    return m_charRects.at(index);
}
