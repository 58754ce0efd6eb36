/*
 * Turns a preview text into font glyph numbers and paints them cell by cell. Decimal pairs are
 * packed first, then symbol names are replaced, and the remaining characters stand for their own
 * codes. The backdrop is measured on the original text, while the glyphs come from the converted
 * one, which can be shorter. Painting needs a font whose image has been loaded.
 */
#include "osd_text.h"

#include "osd_font.h"
#include "theme/app_theme.h"

#include <QPainter>

namespace osd_text {

namespace {

// The longest piece of text tried as a symbol name. Longer names in the map, such as FENCE_ENABLED
// with 13 characters, can be looked up there but are not recognised inside a text.
constexpr int kLongestName = 10;
constexpr int kShortestName = 2;
constexpr int kDecimalPackPoint = 192; // digit followed by a point
constexpr int kDecimalPackAfter = 208; // digit after a point
constexpr int kSpace = 32;

// Limited to 0 to 9 because QChar::isDigit also accepts the digits of other scripts.
bool isAsciiDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }

// Replaces digit, point, digit by two characters, so each match shortens the text by one. "11.8"
// becomes "1", 193, 216: the first 1 has no point after it and stays. A point without a digit on
// both sides, as in "5." or ".5", is kept.
QString decimalPack(const QString &text) {
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size();) {
        // The length test comes first and guards the reads of the next two characters.
        if (i + 2 < text.size() && isAsciiDigit(text[i]) && text[i + 1] == QLatin1Char('.') &&
            isAsciiDigit(text[i + 2])) {
            out.append(QChar(kDecimalPackPoint + text[i].digitValue()));
            out.append(QChar(kDecimalPackAfter + text[i + 2].digitValue()));
            // Skips the second digit as well, so it cannot start another pair: "1.2.3" gives 193,
            // 210 and then a plain ".3".
            i += 3;
        } else {
            out.append(text[i]);
            ++i;
        }
    }
    return out;
}

} // namespace

const QHash<QString, int> &symbolMap() {
    // Different names may share a glyph, as fs and FTSEC do with 153. Glyph 0 is a real entry
    // (ARMED), so a lookup must test whether the name was found, not whether the number is zero.
    static const QHash<QString, int> map{
        {QStringLiteral("m"), 185},
        {QStringLiteral("km"), 186},
        {QStringLiteral("ft"), 15},
        {QStringLiteral("mi"), 187},
        {QStringLiteral("ALT_M"), 177},
        {QStringLiteral("ALT_FT"), 179},
        {QStringLiteral("BATT"), 144},
        {QStringLiteral("RSSI"), 1},
        {QStringLiteral("v"), 6},
        {QStringLiteral("a"), 154},
        {QStringLiteral("mAh"), 7},
        {QStringLiteral("ms"), 159},
        {QStringLiteral("fs"), 153},
        {QStringLiteral("km/h"), 161},
        {QStringLiteral("mph"), 176},
        {QStringLiteral("\u00B0"), 168},
        {QStringLiteral("%"), 37},
        {QStringLiteral("RPM"), 224},
        {QStringLiteral("ASPD"), 225},
        {QStringLiteral("GSPD"), 226},
        {QStringLiteral("WSPD"), 227},
        {QStringLiteral("VSPD"), 228},
        {QStringLiteral("WPNO"), 229},
        {QStringLiteral("WPDIR"), 230},
        {QStringLiteral("WPDST"), 231},
        {QStringLiteral("FTMIN"), 232},
        {QStringLiteral("FTSEC"), 153},
        {QStringLiteral("SAT_L"), 30},
        {QStringLiteral("SAT_R"), 31},
        {QStringLiteral("HDOP_L"), 189},
        {QStringLiteral("HDOP_R"), 190},
        {QStringLiteral("HOME"), 191},
        {QStringLiteral("WIND"), 22},
        {QStringLiteral("ARROW"), 96},
        {QStringLiteral("AH_H"), 128},
        {QStringLiteral("AH_V"), 202},
        {QStringLiteral("AH_CENTER_LINE_LEFT"), 38},
        {QStringLiteral("AH_CENTER_LINE_RIGHT"), 39},
        {QStringLiteral("AH_CENTER"), 126},
        {QStringLiteral("HEADING_N"), 24},
        {QStringLiteral("HEADING_S"), 25},
        {QStringLiteral("HEADING_E"), 26},
        {QStringLiteral("HEADING_W"), 27},
        {QStringLiteral("HEADING_DIVIDED_LINE"), 28},
        {QStringLiteral("HEADING_LINE"), 29},
        {QStringLiteral("UP_UP"), 162},
        {QStringLiteral("UP"), 163},
        {QStringLiteral("DOWN"), 164},
        {QStringLiteral("DOWN_DOWN"), 165},
        {QStringLiteral("\u00B0C"), 14},
        {QStringLiteral("\u00B0F"), 13},
        {QStringLiteral("GPS_LAT"), 166},
        {QStringLiteral("GPS_LONG"), 167},
        {QStringLiteral("ARMED"), 0},
        {QStringLiteral("DISARMED"), 233},
        {QStringLiteral("ROLL0"), 45},
        {QStringLiteral("ROLLR"), 234},
        {QStringLiteral("ROLLL"), 235},
        {QStringLiteral("PTCH0"), 124},
        {QStringLiteral("PTCHUP"), 236},
        {QStringLiteral("PTCHDWN"), 237},
        {QStringLiteral("XERR"), 238},
        {QStringLiteral("KN"), 240},
        {QStringLiteral("NM"), 241},
        {QStringLiteral("DIST"), 34},
        {QStringLiteral("FLY"), 156},
        {QStringLiteral("EFF"), 242},
        {QStringLiteral("AH"), 243},
        {QStringLiteral("MW"), 244},
        {QStringLiteral("CLK"), 188},
        {QStringLiteral("KILO"), 75},
        {QStringLiteral("TERALT"), 239},
        {QStringLiteral("FENCE_ENABLED"), 245},
        {QStringLiteral("FENCE_DISABLED"), 246},
        {QStringLiteral("RNGFD"), 247},
        {QStringLiteral("LQ"), 248},
        {QStringLiteral("SIDEBAR_R_ARROW"), 9},
        {QStringLiteral("SIDEBAR_L_ARROW"), 10},
        {QStringLiteral("SIDEBAR_A"), 19},
        {QStringLiteral("SIDEBAR_B"), 20},
        {QStringLiteral("SIDEBAR_C"), 21},
        {QStringLiteral("SIDEBAR_D"), 221},
        {QStringLiteral("SIDEBAR_E"), 219},
        {QStringLiteral("SIDEBAR_F"), 220},
        {QStringLiteral("SIDEBAR_G"), 218},
        {QStringLiteral("SIDEBAR_H"), 222},
        {QStringLiteral("SIDEBAR_I"), 17},
        {QStringLiteral("SIDEBAR_J"), 18},
    };
    return map;
}

// Works from left to right on the packed text and gives one number from 0 to 255 for each symbol
// or single character. "25km/h" yields 50, 53, 161.
QList<int> toGlyphIndices(const QString &text) {
    // Packing first cannot disturb the names: the characters it adds have codes 192 to 217, which
    // no symbol name contains.
    const QString packed = decimalPack(text);
    const auto &symbols = symbolMap();
    QList<int> out;
    out.reserve(packed.size());
    for (qsizetype pos = 0; pos < packed.size();) {
        bool matched = false;
        // Long pieces are tried before short ones, or "km/h" would be taken as "km" (186) with
        // "/h" left over. The length is capped by what remains, so the loop does not run for a
        // last single character.
        for (qsizetype len = std::min<qsizetype>(kLongestName, packed.size() - pos); len >= kShortestName; --len) {
            const auto it = symbols.constFind(packed.mid(pos, len));
            if (it != symbols.constEnd()) {
                out.append(it.value());
                pos += len;
                matched = true;
                break;
            }
        }
        if (matched)
            continue;
        // No longer name starts here. A one-character symbol wins over the character's own code:
        // "v" has code 118 but gives 6, while "A" stays 65. The same holds for a glyph code placed
        // in a text: 176 is the degree sign and gives 168. Codes of 256 and above become a space.
        const QChar c = packed[pos];
        const auto it = symbols.constFind(QString(c));
        if (it != symbols.constEnd())
            out.append(it.value());
        else
            out.append(c.unicode() < OsdFont::kGlyphCount ? int(c.unicode()) : kSpace);
        ++pos;
    }
    return out;
}

void paint(QPainter &painter, const OsdFont &font, const QString &text, QSizeF cellSize, const Style &style) {
    if (font.image().isNull() || cellSize.isEmpty())
        return;
    // Uses the unconverted length. "11.8" gets a box of four cells but only three glyphs, so the
    // last cell shows just the backdrop.
    const QRectF box(0, 0, text.size() * cellSize.width(), cellSize.height());
    // The backdrop and frame go first so that the glyphs lie on top. A highlighted text without
    // its own background takes the theme's backdrop.
    if (style.background || style.highlighted)
        painter.fillRect(box, style.background.value_or(AppTheme::lightTheme().osdTextBackdrop));
    if (style.highlighted) {
        // Pen and brush are put back afterwards, so the caller's painter settings survive.
        painter.save();
        painter.setPen(QPen(AppTheme::lightTheme().osdSelection, 1));
        painter.setBrush(Qt::NoBrush);
        // A pen of width 1 is centred on the outline, so moving it in by half a unit keeps the
        // whole line inside the box.
        painter.drawRect(box.adjusted(0.5, 0.5, -0.5, -0.5));
        painter.restore();
    }
    const QList<int> glyphs = toGlyphIndices(text);
    for (qsizetype i = 0; i < glyphs.size(); ++i) {
        // An index without a rectangle gives an empty one. That glyph is skipped, but its cell
        // stays reserved because the position follows from i.
        const QRectF source = font.glyphRect(glyphs[i]);
        if (source.isEmpty())
            continue;
        painter.drawImage(QRectF(i * cellSize.width(), 0, cellSize.width(), cellSize.height()), font.image(), source);
    }
}

} // namespace osd_text
