// The drawing surface over QPainter, and the page outputs built on it: window, image, SVG, PDF, PNG.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QPainter>
#include <QRectF>
#include <QTransform>
#include <vector>

#include "core/platform.h"
#include "display/surface.h"

namespace oreval {

class QPainterSurface : public Surface {
 public:
  // Draws into deviceRect of the painter's device (device units, e.g. a widget's rect or a printer's page).
  QPainterSurface(QPainter& painter, const QRectF& deviceRect);

  void SetPageMapping(double pageWidth, double pageHeight, bool isotropic) override;
  void SetPen(const TPen& pen) override;
  void Line(double x0, double y0, double x1, double y1) override;
  void Polyline(std::span<const TPoint> points) override;
  void Rectangle(double x0, double y0, double x1, double y1) override;
  void FillRectangle(double x0, double y0, double x1, double y1, TColor color) override;
  void Ellipse(double x0, double y0, double x1, double y1) override;
  void Text(double x, double y, const std::string& text, const TFont& font, THAlign hAlign, TVAlign vAlign,
            TColor color) override;
  double TextWidth(const std::string& text, const TFont& font) override;
  void SetClip(double x0, double y0, double x1, double y1) override;
  void ClearClip() override;
  void Save() override;
  void Restore() override;

  // Page units to device units as last set by SetPageMapping (identity before), for turning
  // mouse positions back into page coordinates.
  QTransform PageTransform() const { return Mapping_ * Base_; }

  static QColor ToQColor(TColor color) { return QColor(color.R, color.G, color.B); }

 private:
  QPainter& Painter_;
  QRectF Device_;
  QTransform Base_;
  QTransform Mapping_;
  std::vector<QTransform> Saved_;  // mappings saved with the painter's state
};

// Renders a page into an image of the given size on a white background.
QImage RenderPageImage(const PagePainter& page, QSize size);
// The page as an SVG document of the given size in user units.
QByteArray RenderPageSvg(const PagePainter& page, QSize size, const QString& title = QString());
// Writes the page as SVG, PDF or PNG, chosen by the path's extension (SVG when it is neither);
// written to a temporary file and renamed, so a failure leaves no half-written file.
bool WritePageToFile(const PagePainter& page, const QString& path);

}  // namespace oreval
