// The status line at the top of the main window: pointer readout, the prompt, the clock.
#pragma once

#include <QString>
#include <QWidget>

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
};

}  // namespace oreval
