// Three fields on a grey strip, placed at 5, 215 and 550 of a 640-unit width as the plots lay them out.
#include "ui/status_line.h"

#include <QPainter>
#include <QTimer>

namespace oreval {
namespace {

constexpr double kFrameWidth = 640;
constexpr double kReadoutX = 5;
constexpr double kPromptX = 215;
constexpr double kClockX = 550;
const QColor kStatusGrey(195, 195, 195);

}  // namespace

TStatusLine::TStatusLine(const Workspace& ws, QWidget* parent)
    : QWidget(parent), Ws_(ws), NoticeTimer_(new QTimer(this)) {
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  setAttribute(Qt::WA_OpaquePaintEvent);
  NoticeTimer_->setSingleShot(true);
  connect(NoticeTimer_, &QTimer::timeout, this, [this] {
    Notice_.clear();
    setToolTip(QString());
    update();
  });
}

void TStatusLine::ShowNotice(const QString& text, int milliseconds) {
  Notice_ = text;
  setToolTip(text);  // the whole text, should the field cut a long path
  NoticeTimer_->start(milliseconds);
  update();
}

void TStatusLine::SetReadout(const QString& text) {
  Readout_ = text;
  update();
}

void TStatusLine::SetPrompt(const QString& text) {
  Prompt_ = text;
  update();
}

void TStatusLine::SetClock(const QString& text) {
  if (text == Clock_) return;
  Clock_ = text;
  update();
}

QString TStatusLine::Prompt() const {
  if (!Notice_.isEmpty()) return Notice_;
  return Prompt_.isEmpty() ? QString::fromStdString(Ws_.State.StatusText) : Prompt_;
}

QSize TStatusLine::sizeHint() const { return QSize(640, fontMetrics().height() + 6); }

void TStatusLine::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), kStatusGrey);
  painter.setPen(QColor(128, 128, 128));
  painter.drawRect(rect().adjusted(0, 0, -1, -1));
  const double unit = width() / kFrameWidth;
  const auto field = [&](double from, double to, const QString& text, const QColor& color) {
    const QRectF box(from * unit, 0, (to - from) * unit, height());
    painter.setPen(color);
    // A text wider than its field loses its middle, so both ends of a path stay readable.
    const QString shown =
        painter.fontMetrics().elidedText(text.trimmed(), Qt::ElideMiddle, static_cast<int>(box.width()));
    painter.drawText(box, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);
  };
  field(kReadoutX, kPromptX, Readout_, Qt::black);
  field(kPromptX, kClockX, Prompt(), QColor(255, 0, 0));
  field(kClockX, kFrameWidth, Clock_, Qt::black);
}

}  // namespace oreval
