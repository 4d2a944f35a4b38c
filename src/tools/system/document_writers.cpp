#include "tools/system/document_writers.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocumentWriter>
#include <QUrl>

#include <memory>
#include <vector>

#include "lang/run_state.h"
#include "platform/atomic_file.h"
#include "platform/bounded_read.h"
#include "platform/child_processes.h"
#include "platform/rich_text_file.h"
#include "tools/system/html_pictures.h"
#include "tools/system/mhtml_archive.h"

namespace pravella {

namespace {

// What an office converter may write (a document with many large pictures stays far below).
constexpr qint64 kMaxWritten = 1024LL * 1024 * 1024;

WriterResult failed(const QString& reason) { return {false, reason}; }

WriterResult fromWrite(const WriteResult& r) { return r ? WriterResult{true, {}} : failed(r.error); }

// A file made in the scratch folder, put in place atomically.
WriterResult deliver(const QString& made, const QString& output) {
  const BoundedRead read = readRegularFile(made, kMaxWritten);
  if (!read) return failed(read.error);
  return fromWrite(writeFileAtomically(output, read.data));
}

// Runs a converter and says why it failed, from its status and its error output (some exit 0
// without writing: the caller checks the file too).
WriterResult runConverter(const QString& program, const QStringList& arguments, const QString& folder,
                          const QString& expected) {
  ChildRequest request;
  request.kind = ChildKind::Converter;
  request.program = program;
  request.arguments = arguments;
  request.workingFolder = folder;
  const ChildResult ran = runChild(request, -1, [] { return ButtonPress(); });
  if (!ran.started) return failed(QStringLiteral("%1 could not be started: %2").arg(program, ran.error));
  if (ran.stopped) return failed(QStringLiteral("%1 was stopped").arg(program));
  if (ran.overLimit) return failed(QStringLiteral("%1 was stopped as it %2").arg(program, ran.overLimitReason));
  if (ran.exitCode != 0 || !QFileInfo(expected).isFile()) {
    const QString said = QString::fromUtf8(ran.errorOutput).trimmed();
    return failed(QStringLiteral("%1 did not convert the document%2").arg(program, said.isEmpty() ? QString() : ": " + said));
  }
  return {true, {}};
}

}  // namespace

QString htmlPictureFolder(const QString& page) {
  const QFileInfo info(page);
  return info.absolutePath() + u'/' + info.completeBaseName() + QStringLiteral("_files");
}

WriterResult writePlainTextDocument(const QTextDocument& doc, const QString& output) {
  QString text = plainTextOf(doc);
  // A picture has no text.
  text.remove(QChar::ObjectReplacementCharacter);
  if (!text.isEmpty() && !text.endsWith(u'\n')) text += u'\n';
  return fromWrite(writeFileAtomically(output, text.toUtf8()));
}

WriterResult writeRtfDocument(const QTextDocument& doc, const QString& output) {
  return fromWrite(writeRtfFile(output, doc));
}

WriterResult writeHtmlDocument(const QTextDocument& doc, const QString& output) {
  const QFileInfo page(output);
  const HtmlWithPictures html =
      htmlWithPictureFiles(doc, page.absolutePath(), QFileInfo(htmlPictureFolder(output)).fileName() + QStringLiteral("/picture"));
  if (!html.ok) return failed(html.reason);
  return fromWrite(writeFileAtomically(output, html.html.toUtf8()));
}

namespace {

// pandoc reads blanks as HTML does, whatever the page's style says: a run of blanks becomes
// one, blanks at a line's start go and a tab is one blank. The page it is given holds each blank
// and tab as a character the document does not hold, and a filter gives them back (a tab as
// the format's own), so that the text is the memo's to the character.
struct BlankStandIns {
  char32_t blank = 0, tab = 0;
};

// Two characters of the private use area that `doc` does not hold (it holds at most a few).
BlankStandIns standInsFor(const QTextDocument& doc) {
  const QString text = doc.toRawText();
  BlankStandIns out;
  for (char32_t c = 0xE000; c <= 0xF8FF && !out.tab; ++c) {
    if (text.contains(QChar(static_cast<char16_t>(c)))) continue;
    (out.blank ? out.tab : out.blank) = c;
  }
  return out;
}

// A copy of `doc` whose blanks and tabs are the stand-ins, each run keeping its format.
std::unique_ptr<QTextDocument> withStandIns(const QTextDocument& doc, const BlankStandIns& in) {
  std::unique_ptr<QTextDocument> copy(doc.clone());
  copy->setUndoRedoEnabled(false);
  struct Run {
    int position;
    QString text;
    QTextCharFormat format;
  };
  std::vector<Run> runs;
  // Every frame's blocks (a table's cells too), in the order of the text.
  for (QTextBlock block = copy->begin(); block.isValid(); block = block.next())
    for (auto it = block.begin(); !it.atEnd(); ++it) {
      const QTextFragment fragment = it.fragment();
      QString text = fragment.text();
      if (!text.contains(u' ') && !text.contains(u'\t')) continue;
      text.replace(u' ', QChar(static_cast<char16_t>(in.blank)));
      text.replace(u'\t', QChar(static_cast<char16_t>(in.tab)));
      runs.push_back({fragment.position(), text, fragment.charFormat()});
    }
  // Each run keeps its length: the positions of those after it stay.
  QTextCursor cursor(copy.get());
  cursor.beginEditBlock();
  for (const Run& run : runs) {
    cursor.setPosition(run.position);
    cursor.setPosition(run.position + static_cast<int>(run.text.size()), QTextCursor::KeepAnchor);
    cursor.insertText(run.text, run.format);
  }
  cursor.endEditBlock();
  return copy;
}

// The filter that gives the blanks and tabs back, and keeps the empty paragraphs (a paragraph
// of one line break, as Qt writes them), which the writers would drop.
QString blankFilter(const BlankStandIns& in, const QString& format) {
  const bool docx = format == QLatin1String("docx");
  return QStringLiteral(R"lua(local BLANK, TAB = utf8.char(%1), utf8.char(%2)
local DOCX = %3
local function tab() if DOCX then return pandoc.RawInline("openxml", "<w:r><w:tab/></w:r>") end return pandoc.Str("\t") end
local function empty()
  if DOCX then return pandoc.RawBlock("openxml", '<w:p><w:pPr><w:pStyle w:val="BodyText"/></w:pPr></w:p>') end
  return pandoc.RawBlock("opendocument", '<text:p text:style-name="Text_20_body"/>')
end
function Str(el)
  local text = el.text:gsub(BLANK, " ")
  if not text:find(TAB, 1, true) then return pandoc.Str(text) end
  local out, first = {}, true
  for piece in (text .. TAB):gmatch("(.-)" .. TAB) do
    if not first then table.insert(out, tab()) end
    first = false
    if piece ~= "" then table.insert(out, pandoc.Str(piece)) end
  end
  return out
end
local function paragraph(el)
  if #el.content == 1 and el.content[1].t == "LineBreak" then return empty() end
end
Para = paragraph
Plain = paragraph
)lua")
      .arg(static_cast<uint>(in.blank))
      .arg(static_cast<uint>(in.tab))
      .arg(docx ? QStringLiteral("true") : QStringLiteral("false"));
}

// Qt's own ODF writer leaves out styles.xml, without which pandoc and other readers refuse the
// file: the office formats are pandoc's, made from our HTML page and its picture files.
WriterResult writeThroughPandoc(const QTextDocument& doc, const QString& format, const QString& output,
                                const QString& scratch) {
  if (QStandardPaths::findExecutable(QStringLiteral("pandoc")).isEmpty())
    return failed(QStringLiteral("pandoc is not installed; it writes the %1 format").arg(format));
  const BlankStandIns standIns = standInsFor(doc);
  if (!standIns.tab)
    return failed(QStringLiteral("The document holds every character pandoc's blanks could stand as"));
  const std::unique_ptr<QTextDocument> marked = withStandIns(doc, standIns);
  const HtmlWithPictures html = htmlWithPictureFiles(*marked, scratch, QStringLiteral("picture"));
  if (!html.ok) return failed(html.reason);
  const QString page = scratch + QStringLiteral("/document.html");
  const QString filter = scratch + QStringLiteral("/blanks.lua");
  const QString made = scratch + QStringLiteral("/document.") + format;
  if (WriterResult r = fromWrite(writeFileAtomically(page, html.html.toUtf8())); !r.ok) return r;
  if (WriterResult r = fromWrite(writeFileAtomically(filter, blankFilter(standIns, format).toUtf8())); !r.ok)
    return r;
  if (WriterResult r = runConverter(QStringLiteral("pandoc"),
                                    {"-f", "html", "-t", format, "--resource-path=" + scratch,
                                     "--lua-filter=" + filter, "-o", made, "--", page},
                                    scratch, made);
      !r.ok)
    return r;
  return deliver(made, output);
}

// The ODT LibreOffice starts from: Qt's writer keeps fonts and colours, and LibreOffice reads it.
WriterResult writeQtOdt(const QTextDocument& doc, const QString& output) {
  QTextDocumentWriter writer(output, "odf");
  if (!writer.write(&doc)) return failed(QStringLiteral("The ODT file %1 could not be written").arg(output));
  return {true, {}};
}

}  // namespace

WriterResult writeOdtDocument(const QTextDocument& doc, const QString& output, const QString& scratch) {
  return writeThroughPandoc(doc, QStringLiteral("odt"), output, scratch);
}

WriterResult writeDocxDocument(const QTextDocument& doc, const QString& output, const QString& scratch) {
  return writeThroughPandoc(doc, QStringLiteral("docx"), output, scratch);
}

WriterResult writeOfficeDocument(const QTextDocument& doc, const QString& format, const QString& output,
                                 const QString& scratch) {
  QString office = QStandardPaths::findExecutable(QStringLiteral("soffice"));
  if (office.isEmpty()) office = QStandardPaths::findExecutable(QStringLiteral("libreoffice"));
  if (office.isEmpty())
    return failed(QStringLiteral("LibreOffice (soffice) is not installed; it writes the %1 format").arg(format));
  const QString odt = scratch + QStringLiteral("/document.odt");
  if (WriterResult r = writeQtOdt(doc, odt); !r.ok) return r;
  const bool wordml = format == QLatin1String("wordml");
  const QString filter = wordml ? QStringLiteral("xml:MS Word 2003 XML") : QStringLiteral("doc");
  const QString folder = scratch + QStringLiteral("/out");
  const QString made = folder + (wordml ? QStringLiteral("/document.xml") : QStringLiteral("/document.doc"));
  // A profile of its own: otherwise a LibreOffice the user has open takes the job and this one
  // ends at once without a file.
  const QString profile = QUrl::fromLocalFile(scratch + QStringLiteral("/profile")).toString();
  if (WriterResult r = runConverter(office,
                                    {"-env:UserInstallation=" + profile, "--headless", "--convert-to", filter,
                                     "--outdir", folder, odt},
                                    scratch, made);
      !r.ok)
    return r;
  return deliver(made, output);
}

WriterResult writeWebArchiveDocument(const QTextDocument& doc, const QString& output, const QString& scratch) {
  const HtmlWithPictures html = htmlWithPictureFiles(doc, scratch, QStringLiteral("picture"));
  if (!html.ok) return failed(html.reason);
  QString page = html.html;
  QList<MhtmlPart> parts;
  for (const QString& file : html.pictures) {
    const BoundedRead jpeg = readRegularFile(scratch + u'/' + file, kMaxWritten);
    if (!jpeg) return failed(jpeg.error);
    const QString id = file + QStringLiteral("@pravella");
    page.replace(u'"' + relativeAddress(file) + u'"', QStringLiteral("\"cid:") + id + u'"');
    parts.append({QStringLiteral("image/jpeg"), id, jpeg.data});
  }
  QString title = doc.metaInformation(QTextDocument::DocumentTitle);
  if (title.isEmpty()) title = QFileInfo(output).completeBaseName();
  const QString location = QUrl::fromLocalFile(QFileInfo(output).absoluteFilePath()).toString(QUrl::FullyEncoded);
  return fromWrite(writeFileAtomically(output, mhtmlArchive(title, page, location, parts)));
}

}  // namespace pravella
