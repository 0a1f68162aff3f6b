// QPainter drawing for every page output; fonts are sized in page units so every device scales them alike.
#include "ui/qpainter_surface.h"

#include <QBuffer>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPdfWriter>
#include <QSaveFile>
#include <QSvgGenerator>
#include <cmath>

namespace oreval {
namespace {

// The page size of picture outputs: the plots' own page, so one page unit is one pixel.
constexpr QSize kPictureSize(1920, 1440);

}  // namespace

// Base_ keeps the transform the painter arrived with, and the page mapping is applied before it.
// Until SetPageMapping is called, one page unit is one device unit, counted from the top left
// corner of the device rectangle.
QPainterSurface::QPainterSurface(QPainter& painter, const QRectF& deviceRect)
    : Painter_(painter), Device_(deviceRect), Base_(painter.worldTransform()) {
  Mapping_ = QTransform::fromTranslate(Device_.left(), Device_.top());
  Painter_.setWorldTransform(Mapping_ * Base_);
  Painter_.setBrush(Qt::NoBrush);
  Painter_.setPen(QPen(Qt::black, 0));
}

// Maps the page onto the device rectangle, stretched or with one common scale and centred. A 1920
// × 1440 page on a 960 × 600 device has scales 0.5 and 0.4167; isotropic takes the smaller, so the
// page is 800 wide and starts at x = 80.
void QPainterSurface::SetPageMapping(double pageWidth, double pageHeight, bool isotropic) {
  // A page without extent would divide by zero or mirror the drawing; the mapping in force is kept
  // instead.
  if (pageWidth <= 0 || pageHeight <= 0) return;
  double sx = Device_.width() / pageWidth;
  double sy = Device_.height() / pageHeight;
  double dx = Device_.left();
  double dy = Device_.top();
  if (isotropic) {
    const double s = std::min(sx, sy);
    dx += (Device_.width() - pageWidth * s) / 2;
    dy += (Device_.height() - pageHeight * s) / 2;
    sx = sy = s;
  }
  // The new mapping replaces the previous one instead of adding to it, so repeated calls do not
  // accumulate.
  Mapping_ = QTransform(sx, 0, 0, sy, dx, dy);
  Painter_.setWorldTransform(Mapping_ * Base_);
}

// A nonzero width is in page units and scales with the mapping. Dashes and dots get flat caps,
// because round caps would lengthen each stroke and narrow the gaps.
void QPainterSurface::SetPen(const TPen& pen) {
  QPen qpen(ToQColor(pen.Color));
  qpen.setWidthF(pen.Width);  // 0 is Qt's cosmetic one-pixel pen
  qpen.setCapStyle(Qt::RoundCap);
  qpen.setJoinStyle(Qt::RoundJoin);
  switch (pen.Style) {
    case TPenStyle::Solid:
      qpen.setStyle(Qt::SolidLine);
      break;
    case TPenStyle::Dash:
      qpen.setStyle(Qt::DashLine);
      qpen.setCapStyle(Qt::FlatCap);
      break;
    case TPenStyle::Dot:
      qpen.setStyle(Qt::DotLine);
      qpen.setCapStyle(Qt::FlatCap);
      break;
  }
  Painter_.setPen(qpen);
}

void QPainterSurface::Line(double x0, double y0, double x1, double y1) {
  Painter_.drawLine(QPointF(x0, y0), QPointF(x1, y1));
}

void QPainterSurface::Polyline(std::span<const TPoint> points) {
  if (points.empty()) return;
  QPolygonF polygon;
  polygon.reserve(static_cast<qsizetype>(points.size()));
  for (const TPoint& p : points) polygon.append(QPointF(p.X, p.Y));
  Painter_.drawPolyline(polygon);
}

// The outline takes the current pen and no fill. Normalizing lets the two corners come in either
// order.
void QPainterSurface::Rectangle(double x0, double y0, double x1, double y1) {
  Painter_.setBrush(Qt::NoBrush);
  Painter_.drawRect(QRectF(QPointF(x0, y0), QPointF(x1, y1)).normalized());
}

void QPainterSurface::FillRectangle(double x0, double y0, double x1, double y1, TColor color) {
  Painter_.fillRect(QRectF(QPointF(x0, y0), QPointF(x1, y1)).normalized(), ToQColor(color));
}

void QPainterSurface::Ellipse(double x0, double y0, double x1, double y1) {
  Painter_.setBrush(Qt::NoBrush);
  Painter_.drawEllipse(QRectF(QPointF(x0, y0), QPointF(x1, y1)).normalized());
}

namespace {

// The height becomes a pixel size in page units, which the painter's transform scales; a point
// size would also depend on the device's resolution. Qt accepts no size below 1, so a height of
// 0.3, rounded to 0, becomes 1. The weight is clamped to Qt's range of 1 to 1000.
QFont ToQFont(const TFont& font) {
  QFont qfont(QString::fromStdString(font.Family));
  qfont.setPixelSize(std::max(1, static_cast<int>(std::lround(font.Height))));
  qfont.setWeight(static_cast<QFont::Weight>(std::clamp(font.Weight, 1, 1000)));
  qfont.setItalic(font.Italic);
  return qfont;
}

}  // namespace

// Measured with the same font and device as in Text, so the width, in page units, agrees with what
// Text uses for alignment.
double QPainterSurface::TextWidth(const std::string& text, const TFont& font) {
  const QFontMetricsF metrics(ToQFont(font), Painter_.device());
  return metrics.horizontalAdvance(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
}

// Turns the anchor point into the left end of the baseline, which drawText expects. Right-aligned
// text 50 wide at x = 200 starts at 150; top-aligned text at y = 100 with an ascent of 20 has its
// baseline at 120. Other vertical alignments take y as the baseline itself.
void QPainterSurface::Text(double x, double y, const std::string& text, const TFont& font, THAlign hAlign,
                           TVAlign vAlign, TColor color) {
  const QFont qfont = ToQFont(font);
  Painter_.setFont(qfont);
  const QString qtext = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
  const QFontMetricsF metrics(qfont, Painter_.device());
  double left = x;
  if (hAlign == THAlign::Center) left -= metrics.horizontalAdvance(qtext) / 2;
  if (hAlign == THAlign::Right) left -= metrics.horizontalAdvance(qtext);
  double baseline = y;
  if (vAlign == TVAlign::Top) baseline += metrics.ascent();
  if (vAlign == TVAlign::Bottom) baseline -= metrics.descent();
  // QPainter draws text in the pen's colour, so the line pen is put aside and set again
  // afterwards; otherwise later lines would take on the text's colour.
  const QPen pen = Painter_.pen();
  Painter_.setPen(ToQColor(color));
  Painter_.drawText(QPointF(left, baseline), qtext);
  Painter_.setPen(pen);
}

// The rectangle is in page units and replaces an earlier clip instead of being intersected with
// it.
void QPainterSurface::SetClip(double x0, double y0, double x1, double y1) {
  Painter_.setClipRect(QRectF(QPointF(x0, y0), QPointF(x1, y1)).normalized(), Qt::ReplaceClip);
}

void QPainterSurface::ClearClip() { Painter_.setClipping(false); }

// QPainter saves its own transform but knows nothing of Mapping_, so the mapping is stacked beside
// it. Each Save needs its Restore to keep the two in step.
void QPainterSurface::Save() {
  Saved_.push_back(Mapping_);
  Painter_.save();
}

void QPainterSurface::Restore() {
  Painter_.restore();
  if (!Saved_.empty()) {
    Mapping_ = Saved_.back();
    Saved_.pop_back();
  }
}

// The image starts white, so parts the page does not paint are white and not transparent.
QImage RenderPageImage(const PagePainter& page, QSize size) {
  QImage image(size, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::white);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::TextAntialiasing);
  QPainterSurface surface(painter, QRectF(QPointF(0, 0), QSizeF(size)));
  if (page) page(surface);
  painter.end();
  return image;
}

QByteArray RenderPageSvg(const PagePainter& page, QSize size, const QString& title) {
  QBuffer buffer;
  buffer.open(QIODevice::WriteOnly);
  QSvgGenerator generator;
  generator.setOutputDevice(&buffer);
  generator.setSize(size);
  // A view box equal to the size makes one drawing unit one pixel of the picture.
  generator.setViewBox(QRect(QPoint(0, 0), size));
  generator.setTitle(title.isEmpty() ? QStringLiteral("Oreval") : title);
  QPainter painter(&generator);
  QPainterSurface surface(painter, QRectF(QPointF(0, 0), QSizeF(size)));
  if (page) page(surface);
  // The SVG text is completed when painting ends, so the buffer must not be read before this.
  painter.end();
  return buffer.data();
}

// The suffix, in either case, picks the format: "pdf", "png", and SVG for anything else, including
// no suffix. QSaveFile replaces the target only on commit, so the early returns of false leave an
// existing file as it was.
bool WritePageToFile(const PagePainter& page, const QString& path) {
  const QString suffix = QFileInfo(path).suffix().toLower();
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return false;
  if (suffix == "pdf") {
    QPdfWriter writer(&file);
    writer.setResolution(600);
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape, QMarginsF(10, 10, 10, 10),
                                     QPageLayout::Millimeter));
    writer.setTitle(QStringLiteral("Oreval"));
    writer.setCreator(QStringLiteral("Oreval"));
    QPainter painter;
    if (!painter.begin(&writer)) return false;
    // The writer's width and height are those of the area inside the margins, in dots at the
    // resolution set above, so the page is fitted into the printable part.
    QPainterSurface surface(painter, QRectF(0, 0, writer.width(), writer.height()));
    if (page) page(surface);
    // Ending the painter finishes the PDF document, which must happen before the file is
    // committed.
    painter.end();
  } else if (suffix == "png") {
    if (!RenderPageImage(page, kPictureSize).save(&file, "PNG")) return false;
  } else {
    const QByteArray svg = RenderPageSvg(page, kPictureSize, QFileInfo(path).completeBaseName());
    // A short write counts as a failure, so a truncated drawing is not committed.
    if (file.write(svg) != svg.size()) return false;
  }
  return file.commit();
}

}  // namespace oreval
