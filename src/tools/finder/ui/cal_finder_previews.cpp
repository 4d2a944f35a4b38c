// What a click in the finder sheet's browser shows, the preview area's three views, the
// character-code switch and the hand-offs of the browsed item to other tools.

#include <QButtonGroup>
#include <QCheckBox>
#include <QDockWidget>
#include <QFileInfo>
#include <QFont>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QTextCursor>

#include "editors/open_documents.h"
#include "editors/ui/document_save.h"
#include "editors/ui/short_layout_steps.h"
#include "editors/ui/tall_document_read.h"
#include "platform/bounded_read.h"
#include "platform/console_log.h"
#include "platform/desktop_open.h"
#include "platform/notification_center.h"
#include "platform/picture_read.h"
#include "platform/read_aside.h"
#include "platform/reveal_file.h"
#include "platform/rich_text_file.h"
#include "platform/rtf.h"
#include "platform/unread_documents.h"
#include "tools/finder/finder_files.h"
#include "tools/finder/fs_node_info.h"
#include "tools/finder/preview_head.h"
#include "tools/finder/ui/cal_finder.h"
#include "tools/finder/ui/finder_text_view.h"
#include "tools/finder/ui/fs_browser.h"
#include "tools/ui/media_movie_view.h"

using pravella::NotificationCenter;
namespace finder = pravella::finder;

namespace {

QString parentFolder(const QString& path) {
  const QString folder = QFileInfo(path).absolutePath();
  return folder.isEmpty() ? QStringLiteral("/") : folder;
}

// A document of more bytes than this takes its parse a noticeable while: read aside.
constexpr qint64 kReadHereBytes = qint64{32} << 10;

// A text larger than this is no preview: the reason is shown instead.
constexpr qint64 kPreviewTextBytes = qint64{64} << 20;

// Plain text made a document to build in steps, on a thread aside. Line ends as a plain text
// view takes them: "\r\n" and a lone "\r" end a line.
std::shared_ptr<pravella::rtf::SteppedRead> parsedAsText(QString text, const QString& family, qreal size) {
  text.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(u'\r', u'\n');
  return pravella::rtf::SteppedRead::parse(pravella::rtf::writePlainText(text, family, size));
}

// The bytes a preview shows: a file's, never a named pipe's or a device's (opening one would
// wait, reading one never end), and never more than the bound. A refusal shows its reason.
QByteArray readForPreview(const QString& path, bool* refused = nullptr) {
  const pravella::BoundedRead read = pravella::readRegularFile(path, kPreviewTextBytes);
  if (refused) *refused = !read;
  return read ? read.data : read.error.toUtf8();
}

}  // namespace

int CalFinder::charCode() const { return charCodeSwitch_->checkedId(); }

// ---------------------------------------------------------------- single and double clicks

void CalFinder::browserSingleClick() {
  const QString path = fsBrowser_->path();
  const QByteArray type = finder::typeCodeOf(path);
  saveDocument();
  stopMovie();
  clearTextView();
  const QString name = QFileInfo(path).fileName();
  // A named pipe or a device is named with its kind, never opened.
  if (const QString kind = pravella::specialFileKind(path); !kind.isEmpty()) {
    showText(pravella::specialFileRefusal(name, kind));
    fileNameField_->setText(name);
    fileNameField_->setReadOnly(false);
    sound("Basso");
    return commonTail(path);
  }
  switch (finder::previewKindOf(path, type)) {
    case finder::PreviewKind::Rtfd:
    case finder::PreviewKind::Rtf: {
      const bool rtfd = name.endsWith(QLatin1String(".rtfd"));
      if (previewedInPart(path, true))
        showHeadAside(path, true);
      else
        showDocument(path);
      fileNameField_->setText(rtfd ? name.left(name.size() - 5) : name);
      fileNameField_->setReadOnly(false);
      sound("Pop");
      addRireki(path);
      break;
    }
    case finder::PreviewKind::Picture:
      showPicture(path);
      fileNameField_->setText(name);
      fileNameField_->setReadOnly(false);
      addRireki(path);
      break;
    case finder::PreviewKind::Movie:
      // A movie that does not open leaves the preview cleared and the history alone.
      if (!showMovie(path)) return;
      fileNameField_->setText(name);
      fileNameField_->setReadOnly(false);
      addRireki(path);
      break;
    case finder::PreviewKind::PlainText:
      showTextFile(path);
      fileNameField_->setText(name);
      fileNameField_->setReadOnly(false);
      sound("Pop");
      addRireki(path);
      setUnsaved(false);
      break;
    case finder::PreviewKind::Folder:
      if (dispStatus_ != kDispText) setFinderTextScrollView();
      fileNameField_->setText(name);
      fileNameField_->setReadOnly(false);
      break;
    case finder::PreviewKind::Other:
      if (const pravella::BoundedRead head = pravella::readRegularFileHead(path, finder::kDumpLimit))
        showText(finder::hexDump(head.data));
      else
        showText(head.error);
      fileNameField_->setText(name);
      fileNameField_->setReadOnly(false);
      sound("Pop");
      addRireki(path);
      setUnsaved(false);
      break;
  }
  commonTail(path);
}

void CalFinder::commonTail(const QString& path) {
  adjustRireki();
  if (fsBrowser_->path() != path) fsBrowser_->setPath(path);
  nowOpendFilePath_ = path;
  checkMark(path);
  finderDrawer_->update();
}

void CalFinder::browserDoubleClick() {
  browserSingleClick();
  openFileAction();
}

void CalFinder::openFileAction() {
  const QString path = fsBrowser_->path();
  if (!pravella::openWithDesktop(path))
    showErrMessageToConsole(("Can not open " + path + " with xdg-open.\n").toStdString());
  addRireki(path);
}

void CalFinder::charCodeAction() {
  // The text is replaced: edits of a shown document are written first, as on any way out.
  saveDocument();
  const QString path = fsBrowser_->path();
  if (!finder::checkTextFileSize(path)) return browserSingleClick();
  if (dispStatus_ != kDispText) setFinderTextScrollView();
  showTextFile(path);
  addRireki(path);
  setUnsaved(false);
  commonTail(path);
}

// ---------------------------------------------------------------- the preview area

void CalFinder::showText(const QString& text) {
  if (dispStatus_ != kDispText) setFinderTextScrollView();
  {
    const QSignalBlocker quiet(finderTextView_);
    finderTextView_->setAcceptRichText(false);
    finderTextView_->setPlainText(text);
    finderTextView_->document()->setModified(false);
  }
  textSlot_->clear();
  finderTextView_->setReadOnly(true);
  finderTextView_->moveCursor(QTextCursor::Start);
  finderTextView_->ensureCursorVisible();
}

void CalFinder::showTextFile(const QString& path) {
  if (previewedInPart(path, false)) return showHeadAside(path, false);
  if (QFileInfo(path).size() > kReadHereBytes) return showTextAside(path);
  showText(finder::decodeForPreview(readForPreview(path), charCode()));
}

void CalFinder::showTextAside(const QString& path) {
  // Read, decoded and parsed aside, then built in the steps a document takes; shown, never
  // edited, as any text.
  showText(QStringLiteral("Reading %1 …").arg(QFileInfo(path).fileName()));
  const quint64 number = ++previewReads_;
  const int code = charCode();
  const QFont font = finderTextView_->document()->defaultFont();
  pravella::runAside<std::shared_ptr<pravella::rtf::SteppedRead>>(
      this,
      [path, code, family = font.family(), size = font.pointSizeF()] {
        return parsedAsText(finder::decodeForPreview(readForPreview(path), code), family, size);
      },
      [this, number](std::shared_ptr<pravella::rtf::SteppedRead> parsed) {
        if (number == previewReads_) fillTextAside(std::move(parsed), number);
      });
}

void CalFinder::fillTextAside(std::shared_ptr<pravella::rtf::SteppedRead> parsed, quint64 number) {
  QPointer<CalFinder> self(this);
  pravella::fillAside(
      finderTextView_, std::move(parsed), [self, number] { return self && number == self->previewReads_; },
      [this](const std::function<void()>& step) {
        finderTextView_->setAcceptRichText(false);
        const QSignalBlocker quiet(finderTextView_);
        step();
      },
      [this] {
        finderTextView_->setReadOnly(true);
        pravella::takeLayoutSteps(finderTextView_->document());
        finderTextView_->moveCursor(QTextCursor::Start);
        finderTextView_->ensureCursorVisible();
      });
}

bool CalFinder::previewedInPart(const QString& path, bool rich) const {
  const QFileInfo file(path);
  const qint64 bytes = rich && file.isDir()
                           ? QFileInfo(path + QLatin1Char('/') + QLatin1String(pravella::kRtfdTextName)).size()
                           : file.size();
  return bytes > finder::kWholePreviewBytes;
}

void CalFinder::showHeadAside(const QString& path, bool rich) {
  // Shown as plain text, never edited: a save would write the part over the whole. A part of
  // short lines is still tens of thousands of paragraphs: parsed aside and built in steps too.
  showText(QStringLiteral("Reading %1 …").arg(QFileInfo(path).fileName()));
  const quint64 number = previewReads_;
  const int code = charCode();
  const QFont font = finderTextView_->document()->defaultFont();
  pravella::runAside<std::shared_ptr<pravella::rtf::SteppedRead>>(
      this,
      [path, rich, code, family = font.family(), size = font.pointSizeF()] {
        const finder::PreviewHead head = rich ? finder::readRichTextHead(path) : finder::readTextHead(path, code);
        return parsedAsText(head.text, family, size);
      },
      [this, number](std::shared_ptr<pravella::rtf::SteppedRead> parsed) {
        if (number == previewReads_) fillTextAside(std::move(parsed), number);  // else another file is shown
      });
}

void CalFinder::showDocument(const QString& path) {
  if (dispStatus_ != kDispText) setFinderTextScrollView();
  if (pravella::documentTextBytes(path) > kReadHereBytes) return showDocumentAside(path);
  bool read = false;
  {
    const QSignalBlocker quiet(finderTextView_);
    finderTextView_->setAcceptRichText(true);
    read = pravella::readRichTextFile(path, *finderTextView_->document());
    if (!read) finderTextView_->setPlainText(QString::fromLatin1(finder::kCouldNotDecode));
    finderTextView_->document()->setModified(false);
  }
  // Only a document that read is ever written back.
  if (read)
    textSlot_->shown(path);
  else
    textSlot_->clear();
  // A document that did not read is shown, never edited: a save would write over it.
  finderTextView_->setReadOnly(!read);
  finderTextView_->moveCursor(QTextCursor::Start);
  finderTextView_->ensureCursorVisible();
}

void CalFinder::showDocumentAside(const QString& path) {
  {
    const QSignalBlocker quiet(finderTextView_);
    finderTextView_->setAcceptRichText(true);
    finderTextView_->setPlainText(QStringLiteral("Reading %1 …").arg(QFileInfo(path).fileName()));
    finderTextView_->document()->setModified(false);
  }
  // Shown, never edited nor written, until all of it is in.
  textSlot_->clear();
  finderTextView_->setReadOnly(true);
  const quint64 number = ++previewReads_;
  QPointer<CalFinder> self(this);
  pravella::runAside<std::shared_ptr<pravella::rtf::SteppedRead>>(
      this, [path] { return pravella::parseRichTextFile(path); },
      [this, self, number, path](std::shared_ptr<pravella::rtf::SteppedRead> parsed) {
        if (number != previewReads_) return;
        if (!parsed || !parsed->result().ok) {
          const QSignalBlocker quiet(finderTextView_);
          finderTextView_->setPlainText(QString::fromLatin1(finder::kCouldNotDecode));
          finderTextView_->document()->setModified(false);
          return;
        }
        const bool whole = parsed->result().complete;
        pravella::fillAside(
            finderTextView_, std::move(parsed),
            [self, number] { return self && number == self->previewReads_; },
            [this](const std::function<void()>& step) {
              finderTextView_->setReadOnly(true);
              const QSignalBlocker quiet(finderTextView_);
              step();
            },
            [this, path, whole] {
              // As a read at once notes it: a document that did not read whole is kept aside
              // before it is written.
              pravella::noteDocumentRead(path, whole);
              textSlot_->shown(path);
              finderTextView_->setReadOnly(false);
              pravella::takeLayoutSteps(finderTextView_->document());
              finderTextView_->moveCursor(QTextCursor::Start);
              finderTextView_->ensureCursorVisible();
            });
      });
}

void CalFinder::showPicture(const QString& path) {
  if (dispStatus_ != kDispPicture) setFinderPictView();
  // Decoded aside, scaled to the preview as it is decoded; one that does not read says why,
  // the name and history are set alike.
  pictView_->setText(QStringLiteral("Reading %1 …").arg(QFileInfo(path).fileName()));
  const quint64 number = previewReads_;
  const QSize area = previewArea_->size();
  pravella::runAside<pravella::PictureRead>(
      this, [path, area] { return pravella::readPicture(path, area); },
      [this, number, name = QFileInfo(path).fileName()](pravella::PictureRead read) {
        if (number != previewReads_) return;
        if (read.image.isNull())
          pictView_->setText(QStringLiteral("%1: %2").arg(name, read.why));
        else
          pictView_->setPixmap(QPixmap::fromImage(read.image));
      });
}

bool CalFinder::showMovie(const QString& path) {
  if (dispStatus_ != kDispMovie) setFindeMovieView();
  bool refused = false;
  const QMetaObject::Connection watch =
      connect(movieView_, &pravella::tools::MediaMovieView::failed, this, [&refused] { refused = true; });
  movieView_->setFile(path);
  disconnect(watch);
  if (refused) {
    clearTextView();
    return false;
  }
  // Loops; the switch, off here, turns back-and-forth on. It plays once loaded.
  setUnsaved(false);
  movieView_->setLoopMode(1);
  return true;
}

void CalFinder::stopMovie() {
  if (movieView_->file().isEmpty()) return;
  movieView_->stop();
  movieView_->clear();
}

void CalFinder::setPreview(int status) {
  previewArea_->setCurrentIndex(status);
  dispStatus_ = status;
}

void CalFinder::setFinderTextScrollView() {
  setPreview(kDispText);
  clearTextView();
}

void CalFinder::setFinderPictView() {
  clearTextView();
  setPreview(kDispPicture);
}

void CalFinder::setFindeMovieView() {
  clearTextView();
  setPreview(kDispMovie);
}

void CalFinder::clearTextView() {
  // What is read aside for the file shown before is not shown any more.
  ++previewReads_;
  pravella::clearChangedElsewhere(finderTextView_, nowOpendFilePath_);
  nowOpendFilePath_.clear();
  fileNameField_->clear();
  loadTemplateDocument();
  {
    const QSignalBlocker quiet(finderTextView_);
    finderTextView_->clear();
    finderTextView_->document()->setModified(false);
  }
  finderTextView_->setReadOnly(true);
  fileNameField_->setReadOnly(true);
  setUnsaved(false);
  textSlot_->clear();
  stopMovie();
  pictView_->clear();
}

void CalFinder::dirtySwitchAction() {
  // The switch doubles as the movie's loop mode: on plays back and forth.
  if (dispStatus_ == kDispMovie) movieView_->setLoopMode(durtySwitch_->isChecked() ? 2 : 1);
}

// ---------------------------------------------------------------- hand-offs

void CalFinder::gotoPictViewer() {
  saveDocument();
  if (host_.closeAllToggleView) host_.closeAllToggleView();
  const QString path = fsBrowser_->path();
  NotificationCenter::defaultCenter().post(QStringLiteral("pictFolderPathFromFinderSheet"),
                                           pravella::isBrowsableFolder(path) ? path : parentFolder(path));
}

void CalFinder::openROISheet() {
  NotificationCenter::defaultCenter().post(QStringLiteral("openMedImageWithPath"), fsBrowser_->path());
}

void CalFinder::openImageSegSheet() {
  auto& center = NotificationCenter::defaultCenter();
  const QString path = fsBrowser_->path();
  center.post(QStringLiteral("cal_openImageSegmentSheetWithPath"), path);
  center.post(QStringLiteral("setImageFilePath"), path);
}

void CalFinder::showPathWithFinder() {
  if (pravella::revealInFileManager(fsBrowser_->path())) sound("Tink");
}
