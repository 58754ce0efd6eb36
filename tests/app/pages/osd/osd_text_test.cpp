/*
 * Checks the path from OSD text to pixels. A caption, looked up by element name, is turned into
 * glyph indices, and each index selects one rectangle of a font image that is painted into a cell.
 * The tests take these stages one by one: text conversion, the symbol table, the captions, font
 * loading and its fallback, then painting compared pixel by pixel. A font has to load an image
 * before painting shows anything, and its first load is the one that counts.
 */
#include "pages/osd/osd_font.h"
#include "pages/osd/osd_item_caption_provider.h"
#include "pages/osd/osd_text.h"

#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The macro has to expand to a string literal, because it is joined with the path at compile time;
// the font is read from the source tree.
QString assetPath() { return QStringLiteral(SKYVANE_SOURCE_DIR "/assets/images/clarity.png"); }

// Builds a string from raw character codes, so that an expected caption can hold codes such as 166
// or 14 that have no readable literal.
QString chars(std::initializer_list<int> codes) {
    QString s;
    for (int c : codes)
        s += QChar(c);
    return s;
}

TEST(OsdTextTest, ConvertsTextsToGlyphs) {
    struct Case {
        QString text;
        QList<int> glyphs;
    };
    // A digit before a dot becomes 192 + digit and the digit after it 208 + digit, so the dot
    // takes no cell: "11.8" gives 49, 192 + 1, 208 + 8. Each dot merges once: in "1.2.3" the 2 is
    // already used, so the second dot stays 46 and the 3 stays 51. Longer symbols win over shorter
    // ones, as "km/h" is one glyph while "kmh" is "km" and a plain h. Matching is case-sensitive
    // (m is 185, M is 77), and a character outside the font becomes a space, 32.
    const Case cases[] = {
        {QStringLiteral("11.8"), {49, 193, 216}},
        {QStringLiteral("10.2"), {49, 192, 210}},
        {QStringLiteral("1.2.3"), {193, 210, 46, 51}},
        {QStringLiteral("30.5003901"), {51, 192, 213, 48, 48, 51, 57, 48, 49}},
        {QStringLiteral("km/h"), {161}},
        {QStringLiteral("kmh"), {186, 104}},
        {QStringLiteral("m"), {185}},
        {QStringLiteral("M"), {77}},
        {QStringLiteral("HEADING_LINE"), {72, 69, 65, 68, 73, 78, 71, 95, 76, 73, 78, 69}},
        {QStringLiteral("\u00B0C"), {14}},
        {QStringLiteral("\u00B0"), {168}},
        {QStringLiteral("\u4E2D"), {32}},
        {QStringLiteral("WIND"), {22}},
        {QString(), {}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(osd_text::toGlyphIndices(c.text), c.glyphs) << c.text.toStdString();
}

TEST(OsdTextTest, SymbolTableHasItsEightyEightNames) {
    const auto &map = osd_text::symbolMap();
    EXPECT_EQ(map.size(), 88);
    EXPECT_EQ(map.value(QStringLiteral("SIDEBAR_J")), 18);
    EXPECT_EQ(map.value(QStringLiteral("FTSEC")), 153);
    // ARMED maps to 0, which is also what value() returns for a missing key, so the default of -1
    // is what proves the entry exists.
    EXPECT_EQ(map.value(QStringLiteral("ARMED"), -1), 0);
}

TEST(OsdCaptionTest, CaptionsByElementName) {
    const OsdItemCaptionProvider provider;
    const QString volt = provider.caption(QStringLiteral("BAT_VOLT"));
    EXPECT_EQ(volt.size(), 6);
    // Six characters give five glyphs: a leading symbol, "11.8" merged into three, and a closing
    // symbol.
    EXPECT_EQ(osd_text::toGlyphIndices(volt), (QList<int>{145, 49, 193, 216, 6}));
    EXPECT_EQ(provider.caption(QStringLiteral("RESTVOLT")), volt);
    EXPECT_EQ(provider.caption(QStringLiteral("HORIZON")).size(), 9);
    EXPECT_EQ(provider.caption(QStringLiteral("GPSLAT")), chars({166}) + QStringLiteral("  50.3534305"));
    EXPECT_EQ(provider.caption(QStringLiteral("SIDEBARS")).size(), 13);
    EXPECT_EQ(provider.caption(QStringLiteral("TEMP")), QStringLiteral("25") + chars({14}));
    // A name without a caption of its own is shown as itself, which may be a symbol.
    EXPECT_EQ(provider.caption(QStringLiteral("WIND")), QStringLiteral("WIND"));
    EXPECT_EQ(osd_text::toGlyphIndices(provider.caption(QStringLiteral("WIND"))), QList<int>{22});
    EXPECT_EQ(provider.caption(QStringLiteral("altitude")), QStringLiteral("altitude"));
}

// An unknown name comes back unchanged, so a caption that differs from its name shows that the
// provider has an entry for it.
TEST(OsdCaptionTest, FortySevenNamesHaveCaptions) {
    const char *names[] = {"ASPEED",   "ASPD1",    "ASPD2",    "ESCRPM",   "HDOP",     "ALTITUDE", "BAT_VOLT",
                           "BAT2_VLT", "RESTVOLT", "RSSI",     "CURRENT",  "CURRENT2", "ESCAMPS",  "FLTMODE",
                           "SATS",     "BATUSED",  "BAT2USED", "HORIZON",  "COMPASS",  "GPSLONG",  "GPSLAT",
                           "HOME",     "GSPEED",   "PITCH",    "ROLL",     "VSPEED",   "THROTTLE", "HEADING",
                           "LINK_Q",   "RNGF",     "FENCE",    "AVGCELLV", "CELLVOLT", "VTX_PWR",  "CALLSIGN",
                           "PLUSCODE", "SIDEBARS", "CLK",      "ATEMP",    "BTEMP",    "TEMP",     "ESCTEMP",
                           "EFF",      "CLIMBEFF", "FLTIME",   "DIST",     "XTRACK"};
    ASSERT_EQ(std::size(names), 47u);
    const OsdItemCaptionProvider provider;
    for (const char *n : names)
        EXPECT_NE(provider.caption(QString::fromLatin1(n)), QString::fromLatin1(n)) << n;
}

TEST(OsdFontTest, LoadsTheShippedFontOnce) {
    OsdFont font;
    EXPECT_FALSE(font.isLoaded());
    EXPECT_TRUE(font.charRects().isEmpty());
    font.loadFont(assetPath());
    ASSERT_TRUE(font.isLoaded());
    EXPECT_EQ(font.image().size(), QSize(192, 288));
    EXPECT_EQ(font.charWidth(), 12);
    EXPECT_EQ(font.charHeight(), 18);
    ASSERT_EQ(font.charRects().size(), 256);
    // Glyphs lie row by row in a 16 x 16 grid of 12 x 18 pixels: 17 is column 1 of row 1, and 255
    // is column 15 of row 15, at 15 * 12 = 180 and 15 * 18 = 270.
    EXPECT_EQ(font.glyphRect(17), QRectF(12, 18, 12, 18));
    EXPECT_EQ(font.glyphRect(255), QRectF(180, 270, 12, 18));
    EXPECT_TRUE(font.glyphRect(256).isEmpty());
    // Loaded once: a later call with another path changes nothing.
    font.loadFont(QStringLiteral("/nonexistent.png"));
    EXPECT_EQ(font.image().size(), QSize(192, 288));
    // The digit 8 has white pixels, the space none.
    const auto whitePixels = [&font](int glyph) {
        // QRect's right() and bottom() are the last pixels inside the rectangle, hence the <= in
        // both loops, which visit 12 * 18 = 216 pixels.
        const QRect r = font.glyphRect(glyph).toRect();
        int n = 0;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                n += font.image().pixel(x, y) == 0xFFFFFFFF;
        return n;
    };
    EXPECT_GT(whitePixels('8'), 10);
    EXPECT_EQ(whitePixels(' '), 0);
}

TEST(OsdFontTest, MissingOrBrokenImageFallsBackToBlackBoxes) {
    QTemporaryDir dir;
    QFile broken(dir.filePath(QStringLiteral("broken.png")));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("not an image");
    // Closing flushes the bytes to disk before the font tries to read the file.
    broken.close();
    for (const QString &path : {dir.filePath(QStringLiteral("missing.png")), broken.fileName()}) {
        OsdFont font;
        font.loadFont(path);
        // The fallback also counts as loaded, so callers cannot tell from isLoaded() that the
        // image was unusable.
        ASSERT_TRUE(font.isLoaded());
        EXPECT_EQ(font.charWidth(), 12);
        EXPECT_EQ(font.charHeight(), 18);
        // Every glyph, also those of the last column and row, is an opaque black box.
        QImage out(256 * 12, 18, QImage::Format_ARGB32);
        out.fill(Qt::transparent);
        QPainter p(&out);
        QString all;
        for (int i = 0; i < 256; ++i)
            all += QChar(i == 0 ? 1 : i); // glyph 0 has no plain character of its own in this test
        // The cell has the font's own size, so nothing is scaled and character i covers x from 12
        // * i to 12 * i + 11.
        osd_text::paint(p, font, all, QSizeF(12, 18), {});
        p.end();
        EXPECT_EQ(out.pixel(0, 0), 0xFF000000u);
        EXPECT_EQ(out.pixel(out.width() - 1, 17), 0xFF000000u) << path.toStdString();
        // The middle of cell 200: boxes must be filled, not just outlined.
        EXPECT_EQ(out.pixel(200 * 12 + 6, 9), 0xFF000000u);
    }
}

TEST(OsdTextTest, PaintsGlyphsScaledToTheCellsWithBackdropAndFrame) {
    OsdFont font;
    font.loadFont(assetPath());
    // One "8" in a 24 x 36 cell: the glyph fills the cell at twice its size.
    QImage out(48, 36, QImage::Format_ARGB32);
    out.fill(Qt::transparent);
    {
        QPainter p(&out);
        osd_text::paint(p, font, QStringLiteral("8"), QSizeF(24, 36), {});
    }
    // scaled() uses the fast transformation by default, which repeats pixels. The exact comparison
    // below therefore holds only while painting does not smooth the glyph.
    QImage expected = font.image().copy(font.glyphRect('8').toRect()).scaled(24, 36);
    int differing = 0;
    for (int y = 0; y < 36; ++y)
        for (int x = 0; x < 24; ++x)
            differing += out.pixel(x, y) != expected.pixel(x, y);
    EXPECT_EQ(differing, 0);
    EXPECT_EQ(qAlpha(out.pixel(30, 18)), 0); // beyond the one character

    // Highlighted: the frame is yellow, the backdrop black at 26 % where the glyph is clear.
    QImage lit(24, 36, QImage::Format_ARGB32);
    lit.fill(Qt::transparent);
    {
        QPainter p(&lit);
        osd_text::paint(p, font, QStringLiteral(" "), QSizeF(24, 36), {true, std::nullopt});
    }
    EXPECT_EQ(lit.pixel(0, 10), 0xFFFFEB3Bu);
    // 26 % of 255 is 66.3, stored as 66 or 0x42. The point is the middle of the cell, away from
    // the frame.
    EXPECT_EQ(qAlpha(lit.pixel(12, 18)), 0x42);

    // No image, nothing drawn; an empty cell, nothing drawn.
    OsdFont unloaded;
    QImage none(24, 36, QImage::Format_ARGB32);
    none.fill(Qt::transparent);
    {
        QPainter p(&none);
        osd_text::paint(p, unloaded, QStringLiteral("8"), QSizeF(24, 36), {true, std::nullopt});
        osd_text::paint(p, font, QStringLiteral("8"), QSizeF(0, 0), {true, std::nullopt});
    }
    // Both calls ask for the highlight, whose backdrop would leave alpha 0x42 at this point, so a
    // zero pixel shows that the backdrop is left out as well as the glyph.
    EXPECT_EQ(none.pixel(12, 18), 0u);
}

} // namespace
