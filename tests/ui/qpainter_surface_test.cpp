// The QPainter surface: page mapping, clipping and text that scales with the page on images, SVG and files.
#include "ui/qpainter_surface.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include "tests/support/scripted_platform.h"

namespace oreval {
namespace {

// The rows and columns that hold dark pixels.
QRect InkBounds(const QImage& image) {
  // The bounds start inside out, so the first dark pixel sets all four. If none is found, bottom
  // stays -1 and the result is a null rectangle.
  int top = image.height(), bottom = -1, left = image.width(), right = -1;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (qGray(image.pixel(x, y)) < 128) {
        top = std::min(top, y);
        bottom = std::max(bottom, y);
        left = std::min(left, x);
        right = std::max(right, x);
      }
  // QRect built from two points includes both corners: left 80 and right 719 give a width of 640.
  return bottom < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
}

// Font height and position are in page units. On a 640 × 480 image a unit is a third of a pixel,
// so the 240-unit font is 80 pixels high.
void TextPage(Surface& s) {
  s.SetPageMapping(1920, 1440, true);
  TFont font;
  font.Height = 240;
  s.Text(100, 100, "HHH", font, THAlign::Left, TVAlign::Top, {0, 0, 0});
}

QImage RenderSvg(const QByteArray& svg, QSize size) {
  QSvgRenderer renderer(svg);
  QImage image(size, QImage::Format_ARGB32_Premultiplied);
  // A new QImage has undefined pixels; without the white ground InkBounds could find ink that
  // nobody drew.
  image.fill(Qt::white);
  QPainter painter(&image);
  renderer.render(&painter);
  return image;
}

TEST(QPainterSurface, TextScalesWithThePageOnImagesAndSvg) {
  const QRect small = InkBounds(RenderPageImage(&TextPage, QSize(640, 480)));
  const QRect large = InkBounds(RenderPageImage(&TextPage, QSize(1280, 960)));
  ASSERT_FALSE(small.isNull());
  EXPECT_NEAR(large.height() / double(small.height()), 2.0, 0.15);
  EXPECT_NEAR(large.width() / double(small.width()), 2.0, 0.15);
  // Cap height of a 240-unit font is about 170 units: 57 pixels at a third of the page size.
  EXPECT_NEAR(small.height(), 57, 12);
  // 100 / 3 + 65 / 3 = 55 pixels: the top of the text cell plus the gap above the capitals.
  EXPECT_NEAR(small.top(), 100 / 3.0 + (240 - 175) / 3.0, 12);

  // SVG written at two sizes and shown at one: the same text size, since fonts are in page units.
  const QRect svgSmall = InkBounds(RenderSvg(RenderPageSvg(&TextPage, QSize(640, 480)), QSize(640, 480)));
  const QRect svgLarge = InkBounds(RenderSvg(RenderPageSvg(&TextPage, QSize(1280, 960)), QSize(640, 480)));
  EXPECT_NEAR(svgSmall.height(), small.height(), 4);
  EXPECT_NEAR(svgLarge.height(), small.height(), 4);
}

TEST(QPainterSurface, IsotropicPagesAreCentredAndClipsHold) {
  const auto fullPage = [](bool isotropic) {
    return [isotropic](Surface& s) {
      s.SetPageMapping(1920, 1440, isotropic);
      s.FillRectangle(0, 0, 1920, 1440, {0, 0, 0});
    };
  };
  // The scales are 800 / 1920 = 0.417 and 480 / 1440 = 0.333. The isotropic page takes the smaller
  // for both axes, is 640 wide, and leaves (800 - 640) / 2 = 80 pixels on each side.
  EXPECT_EQ(InkBounds(RenderPageImage(fullPage(true), QSize(800, 480))), QRect(80, 0, 640, 480));
  EXPECT_EQ(InkBounds(RenderPageImage(fullPage(false), QSize(800, 480))), QRect(0, 0, 800, 480));

  const QImage clipped = RenderPageImage(
      [](Surface& s) {
        s.SetPageMapping(1920, 1440, true);
        s.Save();
        // 960 × 720 units at a third are 320 × 240 pixels. The later mapping would fill the whole
        // image, so the clip must hold its place when the mapping changes.
        s.SetClip(0, 0, 960, 720);
        s.SetPageMapping(100, 100, false);  // undone by Restore
        s.FillRectangle(0, 0, 100, 100, {0, 0, 0});
        s.Restore();
        // Outside the former clip and in the units of the first mapping: this patch covers about x
        // 633 to 640 and y 473 to 480, so pixel (635, 475) is dark only if Restore undid both.
        s.FillRectangle(1900, 1420, 1920, 1440, {0, 0, 0});
      },
      QSize(640, 480));
  // The copy cuts off the corner patch, which would otherwise stretch the bounds to the whole
  // image.
  EXPECT_EQ(InkBounds(clipped.copy(0, 0, 620, 460)), QRect(0, 0, 320, 240));
  EXPECT_EQ(qGray(clipped.pixel(635, 475)), 0);
}

TEST(QPainterSurface, PageFilesTakeTheirFormatFromTheExtension) {
  testing::TempDir dir;
  // The upper-case PNG checks that case does not matter, and the .wmf name is expected to hold SVG
  // text.
  const std::pair<const char*, QByteArray> cases[] = {
      {"page.svg", "<?xml"}, {"page.pdf", "%PDF"}, {"page.PNG", "\x89PNG"}, {"page.wmf", "<?xml"}};
  for (const auto& [name, magic] : cases) {
    const QString path = QString::fromStdString(dir.File(name));
    ASSERT_TRUE(WritePageToFile(&TextPage, path)) << name;
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << name;
    EXPECT_TRUE(file.read(magic.size()) == magic) << name;
  }
  // One file for each case; a leftover beside them would raise the count.
  EXPECT_EQ(QDir(QString::fromStdString(dir.Path())).entryList(QDir::Files).size(), 4) << "no temporary files left";
}

}  // namespace
}  // namespace oreval
