#pragma once

#include <QColor>
#include <QHash>
#include <QList>
#include <QSizeF>
#include <QString>

#include <optional>

class OsdFont;
class QPainter;

// Turning preview texts into glyphs of the OSD font and drawing them.
namespace osd_text {

// Symbol names that stand for one glyph each ("km/h" -> 161); matched exactly, letter case counts.
const QHash<QString, int> &symbolMap();

// The glyph indices of text: first "d.d" becomes the two decimal-pack glyphs 192 + d and 208 + d
// (left to right, no overlap); then, at each position, the longest symbol name of 10 down to 2
// characters, else the single character (a one-character symbol, its code below 256, else a space).
QList<int> toGlyphIndices(const QString &text);

struct Style {
    bool highlighted = false;
    std::optional<QColor> background; // a backdrop behind the glyphs; highlighted without one: black at 26 %
};

// Draws text at the painter's origin, one cell of cellSize per character of text (counted before
// conversion), each glyph scaled to its cell. Nothing when the font has no image.
void paint(QPainter &painter, const OsdFont &font, const QString &text, QSizeF cellSize, const Style &style);

} // namespace osd_text
