#pragma once

#include <QImage>
#include <QList>
#include <QRectF>
#include <QString>

// The OSD character font: one image of 256 glyphs in a 16 x 16 grid, glyph i at column i % 16 and
// row i / 16. Loaded once; an image that is missing or cannot be decoded is replaced by an all-black
// image of 12 x 18 glyphs, so the editor still shows a box per character.
class OsdFont {
public:
    static constexpr int kGlyphCount = 256;
    static constexpr int kGridSize = 16;
    static QString defaultPath() { return QStringLiteral(":/assets/images/clarity.png"); }

    // Loads the image at path the first time; later calls do nothing. Never fails.
    void loadFont(const QString &path = defaultPath());

    bool isLoaded() const { return m_loaded; }
    const QImage &image() const { return m_image; }
    double charWidth() const { return m_charWidth; }
    double charHeight() const { return m_charHeight; }
    // The glyph rectangles in index order (empty before loading).
    const QList<QRectF> &charRects() const { return m_charRects; }
    QRectF glyphRect(int index) const;

private:
    void initCharRects();

    QImage m_image;
    QList<QRectF> m_charRects;
    bool m_loaded = false;
    double m_charWidth = 12;
    double m_charHeight = 18;
};
