#include "platform/rich_text_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <unistd.h>

#include "platform/bounded_read.h"
#include "platform/console_log.h"
#include "platform/file_copy.h"
#include "platform/rtf.h"
#include "platform/unread_documents.h"

namespace pravella {
namespace {

// Only a regular file is read: a named pipe in a document's place would never end.
bool readWhole(const QString& path, QByteArray& out) {
  BoundedRead r = readRegularFile(path, kMaxRichTextBytes);
  if (!r) return false;
  out = std::move(r.data);
  return true;
}

// Finds an attachment file of an RTFD folder; its bytes only when asked for (a plain text needs
// to know only that it is there).
std::optional<rtf::Attachment> loadEntry(const QString& path, bool withData) {
  const QFileInfo info(path);
  // An attachment is part of the package: a link that leads out of it (to /etc/passwd, say)
  // must not make a foreign file part of the memo, nor be saved into it again.
  const QString package = QFileInfo(info.absolutePath()).canonicalFilePath();
  const QString real = info.canonicalFilePath();
  if (real.isEmpty() || package.isEmpty() || !real.startsWith(package + u'/')) return std::nullopt;
  if (info.isDir()) return rtf::Attachment{info.fileName(), {}, info.absoluteFilePath()};
  if (!info.isFile()) return std::nullopt;
  if (!withData) {
    QFile f(path);
    if (f.open(QIODevice::ReadOnly) && f.size() <= kMaxRichTextBytes)
      return rtf::Attachment{info.fileName(), {}, {}};
    return std::nullopt;
  }
  QByteArray data;
  if (readWhole(path, data)) return rtf::Attachment{info.fileName(), data, {}};
  return std::nullopt;
}

// Finds an attachment of an RTFD folder. Names in the text may differ from the names on disk
// in Unicode normalisation (the old file system stored decomposed names) or in case.
std::optional<rtf::Attachment> loadAttachment(const QString& folder, const QString& name,
                                              bool withData = true) {
  if (auto found = loadEntry(folder + u'/' + name, withData)) return found;
  const QString want = name.normalized(QString::NormalizationForm_C);
  const QStringList entries =
      QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
  for (const QString& entry : entries)
    if (entry.normalized(QString::NormalizationForm_C) == want)
      if (auto found = loadEntry(folder + u'/' + entry, withData)) return found;
  for (const QString& entry : entries)
    if (entry.normalized(QString::NormalizationForm_C).compare(want, Qt::CaseInsensitive) == 0)
      if (auto found = loadEntry(folder + u'/' + entry, withData)) return found;
  return std::nullopt;
}

// Reads the RTF of a .rtf file or an RTFD folder; `folder` is the RTFD folder (empty for a file).
bool readRtfSource(const QString& path, QByteArray& rtf, QString& folder) {
  const QFileInfo info(path);
  folder.clear();
  if (!info.isDir()) return readWhole(path, rtf);
  folder = info.absoluteFilePath();
  return readWhole(folder + QStringLiteral("/") + QLatin1String(kRtfdTextName), rtf);
}

// The entries of the package at `path` that its text does not name (a note or a picture the
// user put there) are copied into the new version being made in `temp`. An attachment the old
// text named and the new one no longer does goes with the old version; when the old text does
// not read, every entry stays.
WriteResult keepFilesTheTextDoesNotName(const QString& path, const QString& temp) {
  const QFileInfo package(path);
  if (!package.isDir() || package.isSymLink()) return WriteResult{true};
  QStringList others;
  for (const QString& entry :
       QDir(path).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System)) {
    const QString target = temp + u'/' + entry;
    // The new version has its own text, and what its text names.
    if (entry != QLatin1String(kRtfdTextName) && !QFileInfo::exists(target) && !QFileInfo(target).isSymLink())
      others.append(entry);
  }
  if (others.isEmpty()) return WriteResult{true};  // the usual case: the old text is not read again
  const auto key = [](const QString& name) { return name.normalized(QString::NormalizationForm_C).toCaseFolded(); };
  QSet<QString> named;
  if (const BoundedRead old = readRegularFile(path + u'/' + QLatin1String(kRtfdTextName), kMaxRichTextBytes); old)
    rtf::readPlainText(old.data, [&named, &key](const QString& name) {
      named.insert(key(name));
      return true;
    });
  for (const QString& entry : others) {
    if (named.contains(key(entry))) continue;
    const QString from = path + u'/' + entry, to = temp + u'/' + entry;
    // A file stays the very file (a second name for it, its times kept) where the disk allows.
    const QFileInfo info(from);
    if (info.isFile() && !info.isSymLink() &&
        ::link(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0)
      continue;
    if (const EntryCopy copied = copyRecursively(from, to); !copied)
      return WriteResult{false, QStringLiteral("Cannot save \"%1\": %2.").arg(path, copied.reason)};
  }
  return WriteResult{true};
}

// Why an entry the package keeps beside its text cannot go into its new version (a device
// where this process may make none); empty when each can. Asked before anything is staged.
QString entryNoCopyCanMake(const QString& path) {
  const QFileInfo package(path);
  if (!package.isDir() || package.isSymLink()) return {};
  for (const QFileInfo& entry :
       QDir(path).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System)) {
    // A file is kept by a second name for it, which needs no copy.
    if (entry.fileName() == QLatin1String(kRtfdTextName) || (entry.isFile() && !entry.isSymLink())) continue;
    if (QString why = uncopyableEntry(entry.absoluteFilePath()); !why.isEmpty()) return why;
  }
  return {};
}

bool isStopped(const std::function<bool()>& stopped) { return stopped && stopped(); }

WriteResult stoppedWrite() { return WriteResult{false, QString::fromLatin1(kWriteStopped)}; }

}  // namespace

bool readRichTextFile(const QString& path, QTextDocument& doc) { return readRichTextDocument(path, doc).shown(); }

RichTextRead readRichTextDocument(const QString& path, QTextDocument& doc) {
  using Outcome = RichTextRead::Outcome;
  RichTextRead result;
  const QFileInfo info(path);
  QString folder;
  QByteArray rtf;
  if (info.isDir()) folder = info.absoluteFilePath();
  const QString text = folder.isEmpty() ? path : folder + u'/' + QLatin1String(kRtfdTextName);
  const BoundedRead read = readRegularFile(text, kMaxRichTextBytes);
  if (!read) {
    doc.clear();
    if (read.refusal == ReadRefusal::Missing && !info.isSymLink() && folder.isEmpty()) return result;
    // A loop of links, a folder with no text in it, no permission: the system's own reason.
    result.outcome = Outcome::CannotRead;
    result.reason = read.refusal == ReadRefusal::Missing && !folder.isEmpty()
                        ? QStringLiteral("it holds no %1.").arg(QLatin1String(kRtfdTextName))
                        : read.error.mid(read.error.indexOf(QLatin1String("\": ")) + 3);
    if (result.reason.isEmpty()) result.reason = read.error;
    return result;
  }
  rtf = read.data;
  rtf::AttachmentLoader loader;
  if (!folder.isEmpty()) loader = [folder](const QString& name) { return loadAttachment(folder, name); };
  const rtf::ReadResult r = rtf::read(rtf, doc, loader);
  if (!r.ok) doc.clear();
  result.outcome = !r.ok ? Outcome::NotRichText : r.complete ? Outcome::Whole : Outcome::Partial;
  noteDocumentRead(path, result.outcome == Outcome::Whole);
  return result;
}

std::shared_ptr<rtf::SteppedRead> parseRichTextFile(const QString& path) {
  QByteArray rtf;
  QString folder;
  if (!readRtfSource(path, rtf, folder)) return nullptr;
  rtf::AttachmentLoader loader;
  if (!folder.isEmpty()) loader = [folder](const QString& name) { return loadAttachment(folder, name); };
  return rtf::SteppedRead::parse(rtf, loader);
}

WriteResult writeRtfdFile(const QString& path, const QTextDocument& doc, const std::function<bool()>& stopped) {
  if (isStopped(stopped)) return stoppedWrite();
  // A package's text file made read-only makes the document read-only, though the package
  // folder itself would let a new version be put in its place.
  if (const QString text = path + u'/' + QLatin1String(kRtfdTextName); writingForbidden(text))
    return readOnly(path);
  if (const QString why = entryNoCopyCanMake(path); !why.isEmpty())
    return WriteResult{false, QStringLiteral("Cannot save \"%1\": %2.").arg(path, why)};
  if (WriteResult aside = keepUnreadableDocumentAside(path); !aside) return aside;
  const rtf::WriteOutput out = rtf::write(doc, rtf::AttachmentMode::Separate);
  // The files go into a hidden temporary folder: a failure names the document, and an
  // attachment by its place in the document.
  WriteResult written = replaceFolderAtomically(path, [&out, &path, &stopped](const QString& temp) -> WriteResult {
    if (WriteResult r = writeFileAtomicallyInPieces(temp + QStringLiteral("/") + QLatin1String(kRtfdTextName),
                                                    piecesOf(out.rtf), path, stopped);
        !r)
      return r;
    for (const rtf::Attachment& a : out.attachments) {
      if (isStopped(stopped)) return stoppedWrite();
      const QString target = temp + u'/' + a.fileName;
      if (a.sourceFolder.isEmpty()) {
        if (WriteResult r = writeFileAtomically(target, a.data, path + u'/' + a.fileName); !r) return r;
        continue;
      }
      // A package is copied from where it was read; one that is gone meanwhile cannot be
      // saved again, which must not stop the text from being saved.
      if (!QFileInfo(a.sourceFolder).isDir()) {
        showErrMessageToConsole(
            ("RTFD: the attached package " + a.sourceFolder + " is gone; left out.\n").toStdString());
        continue;
      }
      if (const EntryCopy copied = copyRecursively(a.sourceFolder, target); !copied)
        return WriteResult{false,
                           QStringLiteral("Cannot save \"%1\": the attachment \"%2\" cannot be copied: %3.")
                               .arg(path, a.fileName, copied.reason)};
    }
    // What the user put into the package beside the text stays in it.
    return keepFilesTheTextDoesNotName(path, temp);
  });
  if (written) noteDocumentRead(path, true);
  return written;
}

WriteResult writeRtfFile(const QString& path, const QTextDocument& doc, const std::function<bool()>& stopped) {
  if (isStopped(stopped)) return stoppedWrite();
  if (WriteResult aside = keepUnreadableDocumentAside(path); !aside) return aside;
  const QByteArray rtf = rtf::write(doc, rtf::AttachmentMode::Embed).rtf;
  WriteResult written = writeFileAtomicallyInPieces(path, piecesOf(rtf), {}, stopped);
  if (written) noteDocumentRead(path, true);
  return written;
}

WriteResult writeWholeRtfFile(const QString& path, const QTextDocument& doc) {
  if (!rtf::wholeInPlainRtf(doc))
    return {false, QStringLiteral("%1 is a plain RTF document, which cannot hold an attached file that is no "
                                  "picture; nothing was written. Save the text as a package (.rtfd).")
                       .arg(QFileInfo(path).fileName())};
  return writeRtfFile(path, doc);
}

bool isRtfdPackageName(const QString& path) { return QFileInfo(path).suffix() == QLatin1String("rtfd"); }

QString plainTextOf(const QTextDocument& doc) { return withLineFeeds(doc.toRawText()); }

QString withLineFeeds(QString text) {
  text.replace(QChar::ParagraphSeparator, u'\n');
  text.replace(QChar::LineSeparator, u'\n');
  return text;
}

QString plainTextOfRichTextFile(const QString& path, bool* ok) {
  QByteArray rtf;
  QString folder;
  if (!readRtfSource(path, rtf, folder)) {
    if (ok) *ok = false;
    return {};
  }
  rtf::AttachmentPresence present;
  if (!folder.isEmpty())
    present = [folder](const QString& name) { return loadAttachment(folder, name, false).has_value(); };
  rtf::PlainText plain = rtf::readPlainText(rtf, present);
  if (ok) *ok = plain.read.ok;
  return std::move(plain.text);
}

}  // namespace pravella
