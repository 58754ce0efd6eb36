// The canvas pictures against committed reference images, and the guide painter's edge cases.
#include "pages/osd/osd_canvas_painter.h"

#include <QDir>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace {

const char *kDataDir = SKYVANE_SOURCE_DIR "/tests/app/pages/osd/data";

QImage render(bool hd, QSize size, const QList<osd_canvas::SceneItem> &items, const QString &selected) {
    OsdFont font;
    font.loadFont(QStringLiteral(SKYVANE_SOURCE_DIR "/assets/images/clarity.png"));
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter p(&image);
    osd_canvas::paintScene(p, font, hd, QSizeF(size), items, selected);
    return image;
}

// Pixels whose colour differs by more than `channel` in some channel; the grid's labels are
// drawn with the system's font, so a few anti-aliased label pixels may differ between machines.
int differingPixels(const QImage &a, const QImage &b, int channel) {
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            if (std::abs(qRed(p) - qRed(q)) > channel || std::abs(qGreen(p) - qGreen(q)) > channel ||
                std::abs(qBlue(p) - qBlue(q)) > channel || std::abs(qAlpha(p) - qAlpha(q)) > channel)
                ++n;
        }
    return n;
}

void compareWithReference(const QImage &image, const QString &name) {
    const QString path = QDir(QString::fromLatin1(kDataDir)).filePath(name);
    if (qEnvironmentVariableIsSet("SKYVANE_UPDATE_REFERENCE_IMAGES"))
        ASSERT_TRUE(image.save(path));
    QImage reference(path);
    ASSERT_FALSE(reference.isNull()) << path.toStdString();
    reference = reference.convertToFormat(image.format());
    ASSERT_EQ(reference.size(), image.size());
    // Tolerance: at most 0.5 % of the pixels may differ by more than 4 in a channel.
    const int allowed = image.width() * image.height() / 200;
    const int differing = differingPixels(image, reference, 4);
    EXPECT_LE(differing, allowed) << name.toStdString();
    if (differing > allowed)
        image.save(QDir::temp().filePath(name));
}

const QList<osd_canvas::SceneItem> kScene = {
    {QStringLiteral("BAT_VOLT"), {1, 1}},      {QStringLiteral("ALTITUDE"), {23, 1}},
    {QStringLiteral("HORIZON"), {10, 7}},      {QStringLiteral("RSSI"), {1, 14}},
    {QStringLiteral("FLTMODE"), {40, 3}}, // beyond the analog grid: drawn at its right edge
    {QStringLiteral("GPSLAT"), {2, 3}, false},
};

TEST(OsdCanvasPainterTest, AnalogSceneMatchesReference) {
    compareWithReference(render(false, {400, 240}, kScene, QStringLiteral("ALTITUDE")),
                         QStringLiteral("osd_scene_analog.png"));
}

TEST(OsdCanvasPainterTest, HdSceneMatchesReference) {
    compareWithReference(render(true, {400, 240}, kScene, QStringLiteral("HORIZON")),
                         QStringLiteral("osd_scene_hd.png"));
}

TEST(OsdCanvasPainterTest, EmptySpaceDrawsNothing) {
    QImage image(10, 10, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter p(&image);
    OsdFont font;
    font.loadFont(QStringLiteral("/nonexistent.png"));
    osd_canvas::paintScene(p, font, true, QSizeF(0, 0), kScene);
    osd_canvas::paintGrid(p, false, QSizeF(0, 0), QSizeF(0, 0));
    osd_canvas::paintGuides(p, QPointF(5, 5), QSizeF(0, 0), QSizeF(0, 0));
    p.end();
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x)
            ASSERT_EQ(image.pixel(x, y), 0xFFFFFFFFu);
}

TEST(OsdCanvasPainterTest, GuidesCrossAtTheNearestCrossingUnclamped) {
    QImage image(100, 100, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::black);
    QPainter p(&image);
    // Cells of 20 x 20; the pointer at (29, 51) is nearest to the crossing (20, 60).
    osd_canvas::paintGuides(p, QPointF(29, 51), QSizeF(100, 100), QSizeF(20, 20));
    p.end();
    EXPECT_NE(image.pixel(20, 5), 0xFF000000u);  // vertical line at x = 20
    EXPECT_NE(image.pixel(95, 60), 0xFF000000u); // horizontal line at y = 60
    EXPECT_EQ(image.pixel(40, 40), 0xFF000000u);
}

TEST(OsdCanvasPainterTest, ElementSizeFollowsTheCaption) {
    const QSizeF cell(24, 36);
    EXPECT_EQ(osd_canvas::elementSize(QStringLiteral("ABCDEFGHI"), cell, osd_canvas::ElementLook::Plain),
              QSizeF(9 * 24, 36));
    EXPECT_EQ(osd_canvas::elementSize(QStringLiteral("AB"), cell, osd_canvas::ElementLook::Lifted),
              QSizeF(48 + osd_canvas::kHandleWidth + 2 * osd_canvas::kLiftMargin, 36 + 2 * osd_canvas::kLiftMargin));
}

} // namespace
