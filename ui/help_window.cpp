// The manual lives in the program's resources (the pages of docs/manual as :/help); contexts are anchors in its pages.
#include "ui/help_window.h"

#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTextBrowser>
#include <QTextDocument>
#include <QVBoxLayout>
#include <algorithm>

#include "ui/window_fit.h"

// Resources of a static library must be registered by name, outside any namespace.
static void RegisterOrevalResources() { Q_INIT_RESOURCE(oreval); }

namespace oreval {
namespace {

// Shows the manual's HTML pages in a text browser, reached from the contents, a context number or
// a keyword search. A search runs from FindKeyword through SearchPages over the texts held by
// ManualPages, and its hits come back as a generated page of links. The page texts are read once,
// at the first search with a word in it, so the resources must be registered before that; the
// constructor does so before any page is loaded.
const QUrl kContents(QStringLiteral("qrc:/help/index.html"));
const QUrl kKeywords(QStringLiteral("qrc:/help/keywords.html"));

struct TContextPage {
  int Context;
  const char* Url;
};
// Each anchor must exist in its page. Numbers not listed here open the contents page.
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
  PlaceOverOwner(this, QSize(760, 640));

  auto* contents = new QPushButton(QStringLiteral("&Contents"));
  auto* index = new QPushButton(QStringLiteral("&Index"));
  auto* back = new QPushButton(QStringLiteral("&Back"));
  Keyword_->setPlaceholderText(QStringLiteral("Type a keyword and press Enter"));
  auto* search = new QPushButton(QStringLiteral("&Search"));
  auto* bar = new QHBoxLayout;
  bar->addWidget(contents);
  bar->addWidget(index);
  bar->addWidget(back);
  bar->addSpacing(12);
  bar->addWidget(new QLabel(QStringLiteral("Keyword:")));
  bar->addWidget(Keyword_, 1);
  bar->addWidget(search);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(bar);
  layout->addWidget(Browser_, 1);
  // Links that are neither qrc nor file go to the desktop's browser; the manual's own links still
  // open in this window.
  Browser_->setOpenExternalLinks(true);
  connect(contents, &QPushButton::clicked, this, &THelpWindow::ShowContents);
  connect(index, &QPushButton::clicked, this, [this] { Browser_->setSource(kKeywords); });
  connect(search, &QPushButton::clicked, this, &THelpWindow::FindKeyword);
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

// The keyword index is loaded first and stays in view if the keyword is empty; otherwise
// FindKeyword replaces it with the list of hits.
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

// Escape closes the manual, as it does any reference window; the fields pass it on unused.
void THelpWindow::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
    close();
    return;
  }
  QWidget::keyPressEvent(event);
}

QString THelpWindow::ShownText() const { return Browser_->toPlainText(); }

namespace {

struct TPageText {
  QUrl Url;
  // Taken from the title tag, or the file name if the page has none.
  QString Title;
  QString Text;  // without tags, in lower case
};

// The list is built on the first call and kept for the run. If the resources were not yet
// registered then, it would stay empty.
const QList<TPageText>& ManualPages() {
  static const QList<TPageText> pages = [] {
    QList<TPageText> out;
    const QDir dir(QStringLiteral(":/help"));
    // Sorting by name fixes the page order, which later decides between pages with equal counts.
    for (const QString& name : dir.entryList({QStringLiteral("*.html")}, QDir::Files, QDir::Name)) {
      QFile file(dir.filePath(name));
      if (!file.open(QIODevice::ReadOnly)) continue;
      const QString html = QString::fromUtf8(file.readAll());
      // The dot does not match a line break, so a title must stand on one line to be found.
      const QRegularExpression title(QStringLiteral("<title>(.*)</title>"));
      const QRegularExpressionMatch m = title.match(html);
      QString text = html;
      // Only the tags go: the words of the title stay searchable, and entities remain as they are
      // written in the page. Tags that run over several lines are removed too.
      text.remove(QRegularExpression(QStringLiteral("<[^>]*>")));
      out.push_back({QUrl(QStringLiteral("qrc:/help/") + name), m.hasMatch() ? m.captured(1) : name, text.toLower()});
    }
    return out;
  }();
  return pages;
}

}  // namespace

// A page is a hit only if it holds every term, and hits are ranked by the sum of all occurrences.
// For "peak fit", a page with 3 and 2 occurrences scores 5, while one with 9 and 0 is dropped.
// Terms match inside longer words, so "fit" also counts "fitting".
QList<QUrl> THelpWindow::SearchPages(const QString& words) {
  const QStringList terms = words.toLower().split(QLatin1Char(' '), Qt::SkipEmptyParts);
  // Without this return, a blank search would list every page, since no term could clear the flag
  // below.
  if (terms.isEmpty()) return {};
  QList<std::pair<int, QUrl>> hits;
  for (const TPageText& page : ManualPages()) {
    int count = 0;
    bool all = true;
    for (const QString& term : terms) {
      const int n = static_cast<int>(page.Text.count(term));
      all = all && n > 0;
      count += n;
    }
    if (all) hits.push_back({count, page.Url});
  }
  // The stable sort keeps pages with equal counts in name order.
  std::stable_sort(hits.begin(), hits.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
  QList<QUrl> out;
  for (const auto& hit : hits) out.push_back(hit.second);
  return out;
}

// Lists the pages that hold the words, with the index's own entries first; each link leads to its page.
void THelpWindow::FindKeyword() {
  const QString words = Keyword_->text().trimmed();
  const QList<QUrl> found = SearchPages(words);
  // The typed words are escaped so that characters such as < appear as text and do not become
  // markup.
  QString html = QStringLiteral("<html><body><h1>Search: %1</h1>").arg(words.toHtmlEscaped());
  if (found.isEmpty()) {
    html += QStringLiteral(
                "<p>No page of the manual mentions &ldquo;%1&rdquo;. Try a shorter word, or the "
                "<a href=\"qrc:/help/keywords.html\">keyword index</a>.</p>")
                .arg(words.toHtmlEscaped());
  } else {
    // The words are filled in last, so a "%1" typed by the user is not taken for a place marker.
    html +=
        QStringLiteral("<p>%1 page(s) mention &ldquo;%2&rdquo;:</p><ul>").arg(found.size()).arg(words.toHtmlEscaped());
    // SearchPages returns only addresses, so each title is looked up again here. The outer loop
    // runs over the hits to keep their ranking.
    for (const QUrl& url : found)
      for (const TPageText& page : ManualPages())
        if (page.Url == url)
          html += QStringLiteral("<li><a href=\"%1\">%2</a></li>").arg(url.toString(), page.Title.toHtmlEscaped());
    html += QStringLiteral("</ul>");
  }
  html += QStringLiteral("</body></html>");
  Browser_->setHtml(html);
}

}  // namespace oreval
