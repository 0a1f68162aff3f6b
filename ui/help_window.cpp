// The manual lives in the program's resources (ui/resources/help); contexts are anchors in its pages.
#include "ui/help_window.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTextBrowser>
#include <QTextDocument>
#include <QVBoxLayout>

// Resources of a static library must be registered by name, outside any namespace.
static void RegisterOrevalResources() { Q_INIT_RESOURCE(oreval); }

namespace oreval {
namespace {

const QUrl kContents(QStringLiteral("qrc:/help/index.html"));
const QUrl kKeywords(QStringLiteral("qrc:/help/keywords.html"));

struct TContextPage {
  int Context;
  const char* Url;
};
constexpr TContextPage kContexts[] = {
    {10, "qrc:/help/analysis.html#context-10"},
    {11, "qrc:/help/analysis.html#context-11"},
    {18, "qrc:/help/welcome.html#context-18"},
};

}  // namespace

void InitUiResources() { RegisterOrevalResources(); }

THelpWindow::THelpWindow(QWidget* owner)
    : QWidget(owner, Qt::Window), Browser_(new QTextBrowser), Keyword_(new QLineEdit) {
  InitUiResources();
  setWindowTitle(QStringLiteral("Oreval Help"));
  resize(760, 640);
  auto* contents = new QPushButton(QStringLiteral("&Contents"));
  auto* index = new QPushButton(QStringLiteral("&Index"));
  auto* back = new QPushButton(QStringLiteral("&Back"));
  Keyword_->setPlaceholderText(QStringLiteral("Type a keyword and press Enter"));
  auto* bar = new QHBoxLayout;
  bar->addWidget(contents);
  bar->addWidget(index);
  bar->addWidget(back);
  bar->addSpacing(12);
  bar->addWidget(new QLabel(QStringLiteral("Keyword:")));
  bar->addWidget(Keyword_, 1);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(bar);
  layout->addWidget(Browser_, 1);
  Browser_->setOpenExternalLinks(true);
  connect(contents, &QPushButton::clicked, this, &THelpWindow::ShowContents);
  connect(index, &QPushButton::clicked, this, [this] { ShowKeywordSearch(Keyword_->text()); });
  connect(back, &QPushButton::clicked, Browser_, &QTextBrowser::backward);
  connect(Keyword_, &QLineEdit::returnPressed, this, &THelpWindow::FindKeyword);
}

QUrl THelpWindow::ContextUrl(int context) {
  for (const auto& page : kContexts)
    if (page.Context == context) return QUrl(QString::fromLatin1(page.Url));
  return kContents;
}

void THelpWindow::ShowContents() {
  Browser_->setSource(kContents);
  show();
  raise();
}

void THelpWindow::ShowKeywordSearch(const QString& partialKeyword) {
  Keyword_->setText(partialKeyword);
  Browser_->setSource(kKeywords);
  show();
  raise();
  Keyword_->setFocus();
  if (!partialKeyword.isEmpty()) FindKeyword();
}

void THelpWindow::ShowContext(int context) {
  Browser_->setSource(ContextUrl(context));
  show();
  raise();
}

QUrl THelpWindow::Source() const { return Browser_->source(); }

// Finds the keyword in the index page; the index's links lead on to the topics.
void THelpWindow::FindKeyword() {
  if (Browser_->source().adjusted(QUrl::RemoveFragment) != kKeywords) Browser_->setSource(kKeywords);
  QTextCursor start(Browser_->document());
  Browser_->setTextCursor(start);
  Browser_->find(Keyword_->text());
}

}  // namespace oreval
