// The status line at the top of the main window: pointer readout, the prompt, the clock.
#pragma once

#include <QString>
#include <QWidget>

class QTimer;

#include "core/workspace.h"

namespace oreval {

class TStatusLine : public QWidget {
  Q_OBJECT

 public:
  explicit TStatusLine(const Workspace& ws, QWidget* parent = nullptr);

  // The angle and spacing under the pointer, drawn in black from the left.
  void SetReadout(const QString& text);
  // The prompt: the workspace's StatusText unless a formatted text is given (empty = StatusText).
  void SetPrompt(const QString& text);
  void SetClock(const QString& text);
  // Shows the text in place of the prompt for a few seconds.
  void ShowNotice(const QString& text, int milliseconds = kNoticeMilliseconds);
  static constexpr int kNoticeMilliseconds = 5000;

  QString Readout() const { return Readout_; }
  QString Prompt() const;
  QString Clock() const { return Clock_; }

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  const Workspace& Ws_;
  QString Readout_;
  QString Prompt_;
  QString Clock_;
  QString Notice_;
  QTimer* NoticeTimer_;
};

}  // namespace oreval
