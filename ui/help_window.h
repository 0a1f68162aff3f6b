// The help window: the HTML manual shipped with the program, with contents, keyword index and contexts.
#pragma once

#include <QList>
#include <QUrl>
#include <QWidget>

class QKeyEvent;
class QLineEdit;
class QTextBrowser;

namespace oreval {

// Makes the program's resources (icon, help pages) available; safe to call more than once.
void InitUiResources();

class THelpWindow : public QWidget {
  Q_OBJECT

 public:
  explicit THelpWindow(QWidget* owner = nullptr);

  void ShowContents();
  // The keyword index with the search field holding the partial keyword.
  void ShowKeywordSearch(const QString& partialKeyword = QString());
  // Help contexts 10, 11 and 18; an unknown context shows the contents.
  void ShowContext(int context);

  QUrl Source() const;
  static QUrl ContextUrl(int context);
  // The pages of the manual whose text holds the words (all of them, in any letter case), best first.
  static QList<QUrl> SearchPages(const QString& words);
  // Searches the whole manual for the keyword field's words and lists the pages found.
  void FindKeyword();
  QString ShownText() const;

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  QTextBrowser* Browser_;
  QLineEdit* Keyword_;
};

}  // namespace oreval
