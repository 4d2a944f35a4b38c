#include "editors/ui/tall_document_read.h"

#include <QAbstractTextDocumentLayout>
#include <QFileInfo>
#include <QPointer>
#include <QTextDocument>
#include <QTextEdit>
#include <QTimer>
#include <memory>
#include <optional>

#include "editors/plain_text_export.h"
#include "editors/ui/long_memo_layout.h"
#include "platform/large_blocks.h"
#include "platform/read_aside.h"
#include "platform/rich_text_file.h"

namespace pravella {

qint64 documentTextBytes(const QString& path) {
  const QFileInfo file(path);
  if (file.isDir()) return QFileInfo(path + QLatin1Char('/') + QLatin1String(kRtfdTextName)).size();
  return file.size();
}

void readAside(const QString& path, bool rich, const TextMeasure& measure, QObject* receiver,
               std::function<void(AsideRead)> done) {
  runAside<AsideRead>(
      receiver,
      [path, rich, measure] {
        AsideRead read;
        read.path = path;
        if (rich) {
          read.text = plainTextOfRichTextFile(path, &read.readable);
        } else {
          const std::optional<QString> text = readTextFileForImport(path);
          read.readable = text.has_value();
          read.text = text.value_or(QString());
        }
        read.tooTall = textTooTallToShow(read.text, measure);
        // What will go into the view is parsed here too: the GUI thread only builds it.
        if (rich && read.readable && !read.tooTall) read.document = parseRichTextFile(path);
        return read;
      },
      std::move(done));
}

namespace {

int fillsGoing = 0;

struct Fill {
  QPointer<QTextEdit> edit;
  std::shared_ptr<rtf::SteppedRead> document;
  std::function<bool()> still;
  std::function<void(const std::function<void()>&)> loading;
  std::function<void()> done;
  QPointer<QObject> parked;
  // Whether the document holds a right-to-left letter is told by the read, which looked at its
  // text off the GUI thread; text put in beside the build (between its steps) is looked at as
  // it comes.
  QPointer<QTextDocument> watched;
  QMetaObject::Connection watch;
  bool building = false;
  bool rightToLeftBeside = false;
  ~Fill() { QObject::disconnect(watch); }
  // Counted as going from its start until it is over, done or given up.
  // Meanwhile the document's storage grows without being copied (large_blocks.h).
  struct Going {
    Going() {
      ++fillsGoing;
      holdLargeBlocksMapped();
    }
    ~Going() {
      --fillsGoing;
      releaseLargeBlocksMapped();
    }
  } going;
};

void fillStep(const std::shared_ptr<Fill>& fill) {
  QTextEdit* edit = fill->edit;
  if (!edit) return;
  QTextDocument* doc = edit->document();
  if (!fill->still()) {
    // Given up: the document takes undo again, and a layout still parked for it is let go.
    fill->document->abandon(*doc);
    if (fill->parked && static_cast<QObject*>(doc->documentLayout()) == fill->parked.data()) layoutLoaded(edit);
    return;
  }
  // Another read into the view let the layout go meanwhile: parked again for the rest.
  if (!fill->parked || static_cast<QObject*>(doc->documentLayout()) != fill->parked.data()) fill->parked = parkLayoutForSteps(*doc);
  bool all = false;
  fill->building = true;
  fill->loading([&] {
    all = fill->document->buildInto(*doc, kFillStepMs);
    doc->setModified(false);
  });
  fill->building = false;
  if (!all) {
    QTimer::singleShot(0, edit, [fill] { fillStep(fill); });
    return;
  }
  // The paragraphs are given no text layouts in the steps: Qt drops every paragraph's layout
  // when the document's layout changes (the one parked here let go), so they would only be made
  // and thrown away on the GUI thread, the throwing away in this last step.
  std::optional<bool> rightToLeft;
  if (fill->watched == doc) rightToLeft = fill->document->holdsRightToLeft() || fill->rightToLeftBeside;
  fill->building = true;
  fill->loading([edit, rightToLeft] { layoutLoaded(edit, rightToLeft); });
  fill->building = false;
  fill->done();
}

}  // namespace

void fillAside(QTextEdit* edit, std::shared_ptr<rtf::SteppedRead> document, std::function<bool()> still,
               std::function<void(const std::function<void()>&)> loading, std::function<void()> done) {
  auto fill = std::make_shared<Fill>();
  fill->edit = edit;
  fill->document = std::move(document);
  fill->still = std::move(still);
  fill->loading = std::move(loading);
  fill->done = std::move(done);
  fill->parked = parkLayoutForSteps(*edit->document());
  fill->watched = edit->document();
  fill->watch = QObject::connect(
      edit->document(), &QTextDocument::contentsChange, edit,
      [weak = std::weak_ptr<Fill>(fill), doc = edit->document()](int from, int, int added) {
        const std::shared_ptr<Fill> fill = weak.lock();
        // A layout parked or let go tells of the whole document, though no text changed.
        if (!fill || fill->building || added <= 0 || layoutBeingSwapped(*doc)) return;
        if (rightToLeftIn(*doc, from, added)) fill->rightToLeftBeside = true;
      });
  fillStep(fill);
}

int asideFillsGoing() { return fillsGoing; }

int asideReadsGoing() { return asideWorkGoing(); }

}  // namespace pravella
