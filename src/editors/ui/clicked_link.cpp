/*
 * Turns a click on a memo link into an action. followLinksOnClick puts a LinkClickFilter on a
 * view's viewport. The filter uses linkUnder at press and at release, and when both find the same
 * link it queues the view's follow callback. followClickedLink sorts a value into one of four
 * kinds: a program (text after "!vk"), a dictionary entry, a local file or a web address. It hands
 * each to the notification center or to a LinkAskers callback, and skips any callback left empty.
 */
#include "editors/ui/clicked_link.h"

#include <QByteArray>
#include <QFileInfo>
#include <QAbstractTextDocumentLayout>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QUrl>

#include <utility>

#include "platform/console_log.h"
#include "platform/notification_center.h"

namespace pravella {

namespace {

void sound(const LinkAskers& askers, const char* name) {
  if (askers.sound) askers.sound(name);
}

// Everything behind the first "!vk" that has code after it; null when there is none.
QString programOf(const QString& decoded) {
  // Stops three short of the end, so the match needs at least one character after it. For
  // "x!vkabc" (size 7), i runs 0..3, matches at 1 and gives "abc"; "x!vk" gives a null text, which
  // callers test with isNull.
  for (qsizetype i = 0; i < decoded.size() - 3; ++i)
    if (QStringView(decoded).mid(i, 3) == u"!vk") return decoded.mid(i + 3);
  return QString();
}

bool isDictionaryLink(const QString& text) {
  // Two or three colons count: "a:b:c" splits into 3 parts, while "a:b" gives 2 and does not.
  const qsizetype parts = text.split(QLatin1Char(':')).size();
  return parts == 3 || parts == 4;
}

// The dictionary sheet, or a console line while it is not built.
void toDictionary(const QString& text) {
  NotificationCenter& center = NotificationCenter::defaultCenter();
  const QString sheet = QStringLiteral("edicLinkFromMainMemo");
  if (center.hasObservers(sheet))
    center.post(sheet, text);
  else
    showErrMessageToConsole(("No dictionary sheet for the link " + text + ".\n").toStdString());
}

void toWeb(const QString& address, const LinkAskers& askers) {
  sound(askers, "Tink");
  NotificationCenter& center = NotificationCenter::defaultCenter();
  const QString sheet = QStringLiteral("openWebSheetAndConnectURL");
  // Both the open drawer and an observing sheet are needed; otherwise launchURL opens the address,
  // and with no launchURL nothing opens, though the sound has played.
  if (askers.webDrawerOpen && askers.webDrawerOpen() && center.hasObservers(sheet))
    center.post(sheet, address);
  else if (askers.launchURL)
    askers.launchURL(address);
}

class LinkClickFilter : public QObject {
 public:
  LinkClickFilter(QTextEdit* view, std::function<void(const QString&)> follow)
      : QObject(view), view_(view), follow_(std::move(follow)) {}

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::MouseButtonPress) {
      auto* mouse = static_cast<QMouseEvent*>(event);
      pressed_ = mouse->button() == Qt::LeftButton ? linkUnder(*view_, mouse->position().toPoint()) : QString();
    } else if (event->type() == QEvent::MouseButtonRelease) {
      auto* mouse = static_cast<QMouseEvent*>(event);
      const QString pressed = std::exchange(pressed_, QString());
      // A drag that selected text, a press that began off a link, or a release with another button
      // is not a click.
      if (mouse->button() != Qt::LeftButton || pressed.isEmpty() || view_->textCursor().hasSelection()) return false;
      if (linkUnder(*view_, mouse->position().toPoint()) != pressed) return false;
      // After the view has seen the release, so that its own handling is done first.
      QMetaObject::invokeMethod(this, [this, pressed] { follow_(pressed); }, Qt::QueuedConnection);
    } else if (event->type() == QEvent::MouseButtonDblClick) {
      // A double click's second release comes after this event; clearing here keeps that release
      // from following the link again.
      pressed_.clear();
    }
    return false;
  }

 private:
  QTextEdit* view_;
  std::function<void(const QString&)> follow_;
  QString pressed_;
};

}  // namespace

QString linkUnder(const QTextEdit& view, QPoint point) {
  const QScrollBar* across = view.horizontalScrollBar();
  // Scroll offsets move the viewport point into document coordinates; in a right-to-left view the
  // horizontal bar runs the other way, so its offset is maximum minus value.
  const int left = view.isRightToLeft() ? across->maximum() - across->value() : across->value();
  const QPointF inDocument(point.x() + left, point.y() + view.verticalScrollBar()->value());
  const QTextDocument* doc = view.document();
  // ExactHit gives -1 for a point that is not on a character, so empty space beside a link finds
  // nothing.
  const int at = doc->documentLayout()->hitTest(inDocument, Qt::ExactHit);
  if (at < 0) return {};
  // The character after that place, as Qt's own lookup takes it.
  const QTextBlock block = doc->findBlock(at);
  for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it)
    if (it.fragment().contains(at)) return it.fragment().charFormat().anchorHref();
  return {};
}

void followLinksOnClick(QTextEdit* view, std::function<void(const QString& value)> follow) {
  // The filter's parent is the view, so it goes with the view; it watches the viewport, which
  // receives the mouse events.
  view->viewport()->installEventFilter(new LinkClickFilter(view, std::move(follow)));
}

bool isAddressLink(const QString& value) {
  const QString scheme = QUrl(value).scheme().toLower();
  return scheme == QLatin1String("http") || scheme == QLatin1String("https") || scheme == QLatin1String("ftp") ||
         scheme == QLatin1String("file") || scheme == QLatin1String("mailto");
}

QString percentDecoded(const QString& value) { return QString::fromUtf8(QByteArray::fromPercentEncoding(value.toUtf8())); }

bool followClickedLink(const QString& value, const LinkAskers& askers) {
  // Other values are decoded for the "!vk" search but tested as dictionary entries undecoded;
  // address values are tested by their URL path only, as a path "/a:b:c" would be.
  if (!isAddressLink(value)) {
    const QString program = programOf(percentDecoded(value));
    if (!program.isNull()) {
      NotificationCenter::defaultCenter().post(QStringLiteral("calculationOnEditModule"), program);
      sound(askers, "Tink");
      return true;
    }
    if (isDictionaryLink(value)) {
      toDictionary(value);
      return true;
    }
    toWeb(value, askers);
    return true;
  }

  const QUrl url(value);
  const QString path = url.path();
  const QString program = programOf(percentDecoded(value));
  if (!program.isNull()) {
    NotificationCenter::defaultCenter().post(QStringLiteral("calculationOnEditModule"), program);
    sound(askers, "Tink");
    return true;
  }
  if (url.isLocalFile()) {
    const QString file = url.toLocalFile();
    if (QFileInfo::exists(file)) {
      if (askers.openFile) askers.openFile(file);
      sound(askers, "Tink");
    } else if (askers.searchMemos) {
      // A missing file becomes a memo search for its name without the last suffix: "notes.tar.gz"
      // searches "notes.tar". Only an existing file plays the sound.
      askers.searchMemos(QFileInfo(file).completeBaseName());
    }
    return true;
  }
  if (isDictionaryLink(path)) {
    toDictionary(path);
    return true;
  }
  toWeb(value, askers);
  return true;
}

}  // namespace pravella
