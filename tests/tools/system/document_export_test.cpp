// The document converter and the HTML export, read back from what they write.

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTextDocument>
#include <QUrl>
#include <QXmlStreamReader>

#include <functional>

#include "platform/paths.h"
#include "platform/rich_text_file.h"
#include "support/folder_snapshot.h"
#include "support/test_home.h"
#include "tools/system/html_export.h"
#include "tools/system/japanese_memo.h"
#include "tools/text_converter.h"

namespace {

using namespace pravella;

// Returns an empty array when the file cannot be opened, so a missing export reads as empty text
// and the checks that follow fail on content instead of crashing.
QByteArray slurp(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// pandoc's reading of a file in `format` as `to`.
QString pandocReads(const QString& path, const QString& format, const QString& to = QStringLiteral("plain")) {
  // Waits up to 60 seconds and returns an empty string if pandoc has not finished by then, so a
  // hung or absent pandoc fails the caller's content check. The "--" keeps a path that begins with
  // a dash from being read as an option.
  QProcess pandoc;
  pandoc.start(QStringLiteral("pandoc"), {"-f", format, "-t", to, "--", path});
  if (!pandoc.waitForFinished(60000)) return {};
  return QString::fromUtf8(pandoc.readAllStandardOutput());
}

// The page's visible text as Qt lays it out, with tags dropped and entities resolved, so checks
// compare words rather than markup.
QString htmlText(const QByteArray& html) {
  QTextDocument doc;
  doc.setHtml(QString::fromUtf8(html));
  return doc.toPlainText();
}

// Every file of a folder with its content's digest.
QMap<QString, QByteArray> digests(const QString& folder) {
  // Keys are full paths and hidden files and subfolders are included, so comparing two maps
  // catches an added, removed or changed file anywhere under the folder.
  QMap<QString, QByteArray> out;
  QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString path = it.next();
    out.insert(path, QCryptographicHash::hash(slurp(path), QCryptographicHash::Sha256));
  }
  return out;
}

// One part of a multipart archive: header names mapped to their values, and the body after the
// blank line that ends the headers.
struct MimePart {
  QMap<QString, QString> headers;
  QByteArray body;  // decoded
};

// The parts of an MHTML file, their base64 bodies decoded.
QList<MimePart> mimeParts(const QByteArray& archive) {
  // The boundary comes from the first quoted boundary parameter in the archive. Each part lies
  // between a line "--boundary" and the next CRLF followed by "--boundary". The closing
  // "--boundary--" is never followed directly by CRLF, so the search for another opening finds
  // nothing there and the loop ends.
  const QRegularExpression boundaryPattern(QStringLiteral("boundary=\"([^\"]+)\""));
  const QRegularExpressionMatch m = boundaryPattern.match(QString::fromLatin1(archive));
  if (!m.hasMatch()) return {};
  const QByteArray boundary = "--" + m.captured(1).toLatin1();
  QList<MimePart> parts;
  const QList<QByteArray> pieces = archive.split('\n');
  QByteArray joined = archive;
  qsizetype at = joined.indexOf(boundary + "\r\n");
  while (at >= 0) {
    const qsizetype start = at + boundary.size() + 2;
    const qsizetype next = joined.indexOf("\r\n" + boundary, start);
    if (next < 0) break;
    const QByteArray part = joined.mid(start, next - start);
    // Headers end at the first blank line. Header lines are split on LF and their values trimmed,
    // which drops the CR. Each body is base64-decoded from just after that blank line.
    const qsizetype split = part.indexOf("\r\n\r\n");
    MimePart p;
    for (const QByteArray& line : part.left(split).split('\n')) {
      const qsizetype colon = line.indexOf(':');
      if (colon > 0) p.headers.insert(QString::fromLatin1(line.left(colon)), QString::fromUtf8(line.mid(colon + 1).trimmed()));
    }
    p.body = QByteArray::fromBase64(part.mid(split + 4));
    parts << p;
    at = joined.indexOf(boundary + "\r\n", next + 2);
  }
  return parts;
}

// True if either LibreOffice executable name is found on PATH. The office-format test expects
// success or a refusal depending on this.
bool officeInstalled() {
  return !QStandardPaths::findExecutable("soffice").isEmpty() || !QStandardPaths::findExecutable("libreoffice").isEmpty();
}

class DocumentExport : public testing::Test {
 protected:
  // Before each test, writes a fresh Japanese memo into the test home's "day" folder. Its text
  // includes test::kJapaneseLine and, as the checks below show, one 40×20 picture.
  void SetUp() override { memo = test::writeJapaneseMemo(test::home() + "/day"); }
  QString memo;
};

TEST_F(DocumentExport, TheJapaneseMemoSurvivesEveryFormat) {
  // How each format's output is read back, and whether it kept the picture.
  struct Case {
    QString format;
    std::function<QString(const QString&)> text;
    // An empty picture function means the format is only checked for its text. Plain text is the
    // one case with no picture check.
    std::function<bool(const QString&)> picture;
  };
  // Has pandoc convert the document to HTML and passes if any <img> tag comes out, so the picture
  // only has to survive pandoc's reading.
  const auto pandocImage = [](const QString& format) {
    return [format](const QString& path) { return pandocReads(path, format, "html").contains("<img"); };
  };
  const Case cases[] = {
      {"txt", [](const QString& p) { return QString::fromUtf8(slurp(p)); }, {}},
      {"rtf", [](const QString& p) { return plainTextOfRichTextFile(p); },
       [](const QString& p) { return plainTextOfRichTextFile(p).contains(QChar::ObjectReplacementCharacter); }},
      {"html", [](const QString& p) { return htmlText(slurp(p)); },
       [](const QString& p) {
         // The page must point at the picture in a sibling "Memo_files" folder, and that file must
         // decode at the memo picture's 40×20 size.
         return slurp(p).contains("src=\"./Memo_files/picture001.jpg\"") &&
                QImage(QFileInfo(p).absolutePath() + "/Memo_files/picture001.jpg").size() == QSize(40, 20);
       }},
      {"odt", [](const QString& p) { return pandocReads(p, "odt"); }, pandocImage("odt")},
      {"docx", [](const QString& p) { return pandocReads(p, "docx"); }, pandocImage("docx")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format.toStdString());
    // Each format is written to the Desktop under the memo's name. The fixture gives every test a
    // fresh memo, so "Memo.<format>" is expected with no numbered suffix.
    const ConversionResult r = convertOntoDesktop(c.format, memo);
    ASSERT_TRUE(r.ok) << r.reason.toStdString();
    EXPECT_EQ(r.output, paths::desktop() + "/Memo." + c.format);
    EXPECT_TRUE(c.text(r.output).contains(test::kJapaneseLine)) << c.text(r.output).toStdString();
    if (c.picture) {
      EXPECT_TRUE(c.picture(r.output));
    }
  }
  // The plain-text export must leave out the object-replacement character (U+FFFC, here as its
  // UTF-8 bytes) that stands for the picture in rich text.
  EXPECT_FALSE(slurp(paths::desktop() + "/Memo.txt").contains("\xEF\xBF\xBC"));  // no picture placeholder
}

// A member of a zip file (an ODT or DOCX), read with the system's Python.
QByteArray zipMember(const QString& zip, const QString& member) {
  // Takes python3 from a fixed path. The archive path and member name go to Python as arguments,
  // not spliced into the script. Returns empty output if Python has not finished within 60
  // seconds.
  QProcess python;
  python.start(
      QStringLiteral("/usr/bin/python3"),
      {"-c", "import sys, zipfile; sys.stdout.buffer.write(zipfile.ZipFile(sys.argv[1]).read(sys.argv[2]))",
       zip, member});
  if (!python.waitForFinished(60000)) return {};
  return python.readAllStandardOutput();
}

// The text of an office file's body as a reader takes it: a paragraph a line, a blank run, a
// tab and a line break as their own elements say (ODT: text:s, text:tab, text:line-break;
// DOCX: w:t, w:tab, w:br), the blanks the text holds as they stand.
QString officeText(const QString& path, const QString& format) {
  const bool docx = format == QLatin1String("docx");
  // DOCX keeps its body in word/document.xml and ODT keeps it in content.xml. Both are read with
  // the same element-by-element walk.
  QXmlStreamReader xml(zipMember(path, docx ? "word/document.xml" : "content.xml"));
  QStringList paragraphs;
  QString paragraph;
  bool inBody = false, inParagraph = false, inText = false;
  while (!xml.atEnd()) {
    xml.readNext();
    const QStringView name = xml.qualifiedName();
    if (xml.isStartElement()) {
      // Elements before the body, such as styles and fonts, are skipped. Once the body starts,
      // inBody stays set until the end.
      if (name == (docx ? u"w:body" : u"office:text")) inBody = true;
      if (!inBody) continue;
      if (name == (docx ? u"w:p" : u"text:p")) {
        inParagraph = true;
        paragraph.clear();
      } else if (docx && name == u"w:t") {
        inText = true;
      } else if (name == (docx ? u"w:tab" : u"text:tab")) {
        paragraph += u'\t';
      } else if (name == (docx ? u"w:br" : u"text:line-break")) {
        // A line break becomes U+2028, the line separator, kept apart from the '\n' that joins
        // paragraphs.
        paragraph += QChar(0x2028);
      } else if (!docx && name == u"text:s") {
        // An ODT blank run carries its length in text:c. For example, <text:s text:c="3"/> adds
        // three blanks, and a run with no count adds one.
        const QStringView count = xml.attributes().value(QStringLiteral("text:c"));
        paragraph += QString(count.isEmpty() ? 1 : count.toInt(), u' ');
      }
    } else if (xml.isEndElement()) {
      if (name == (docx ? u"w:p" : u"text:p") && inParagraph) {
        paragraphs << paragraph;
        inParagraph = false;
      } else if (docx && name == u"w:t") {
        inText = false;
      }
    } else if (xml.isCharacters() && inParagraph && (inText || !docx)) {
      paragraph += xml.text();
    }
  }
  // Joined with '\n' and no trailing newline, so an empty paragraph shows up as an empty line
  // between its neighbours.
  return paragraphs.join(u'\n');
}

// The text of every export read back: blanks, tabs, indentation, empty paragraphs and Japanese
// as the memo holds them, in every format a converter here writes.
TEST_F(DocumentExport, EveryExportKeepsTheTextToTheCharacter) {
  // The text mixes tabs between words, a four-blank indent, double blanks, an empty paragraph,
  // leading tabs, trailing blanks and Japanese. These are the spots where a writer or reader most
  // often changes whitespace.
  const QString text = QString::fromUtf8(
      "tabs:\tone\ttwo\n"
      "    indented  by four,  two blanks\n"
      "\n"
      "\t\tleading tabs and trailing blanks  \n"
      "あいう 日本語");
  QTextDocument doc;
  doc.setPlainText(text);
  const QString memo = test::home() + "/day/Blanks.rtfd";
  ASSERT_TRUE(writeRtfdFile(memo, doc));
  const auto pageText = [](const QByteArray& html) {
    QTextDocument page;
    page.setHtml(QString::fromUtf8(html));
    return page.toPlainText();
  };
  const struct {
    QString format;
    std::function<QString(const QString&)> read;
  } cases[] = {
      {"txt", [](const QString& p) { return QString::fromUtf8(slurp(p)).chopped(1); }},
      {"rtf", [](const QString& p) { return plainTextOfRichTextFile(p); }},
      {"html", [&](const QString& p) { return pageText(slurp(p)); }},
      {"webarchive", [&](const QString& p) { return pageText(mimeParts(slurp(p)).value(0).body); }},
      {"odt", [](const QString& p) { return officeText(p, "odt"); }},
      {"docx", [](const QString& p) { return officeText(p, "docx"); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.format.toStdString());
    const ConversionResult r = convertOntoDesktop(c.format, memo);
    ASSERT_TRUE(r.ok) << r.reason.toStdString();
    // Compared as std::string so that a failure prints both texts in full.
    EXPECT_EQ(c.read(r.output).toStdString(), text.toStdString());
  }
}

TEST_F(DocumentExport, TheWebArchiveHoldsThePageAndItsPicture) {
  const ConversionResult r = convertOntoDesktop("webarchive", memo);
  ASSERT_TRUE(r.ok) << r.reason.toStdString();
  const QByteArray archive = slurp(r.output);
  EXPECT_TRUE(archive.startsWith("From: ")) << archive.left(200).toStdString();
  EXPECT_TRUE(archive.contains("MIME-Version: 1.0\r\n"));
  const QList<MimePart> parts = mimeParts(archive);
  // Exactly two parts: the HTML page first, then the JPEG picture.
  ASSERT_EQ(parts.size(), 2);
  EXPECT_TRUE(parts[0].headers["Content-Type"].startsWith("text/html"));
  EXPECT_TRUE(htmlText(parts[0].body).contains(test::kJapaneseLine));
  EXPECT_EQ(parts[1].headers["Content-Type"], "image/jpeg");
  EXPECT_EQ(QImage::fromData(parts[1].body).size(), QSize(40, 20));
  // The page names the picture by the identifier its part carries.
  const QRegularExpression src(QStringLiteral("src=\"cid:([^\"]+)\""));
  const QRegularExpressionMatch m = src.match(QString::fromUtf8(parts[0].body));
  ASSERT_TRUE(m.hasMatch());
  // Content-ID holds the identifier in angle brackets, while the cid: URL in the page holds it
  // bare.
  EXPECT_EQ("<" + m.captured(1) + ">", parts[1].headers["Content-ID"]);
}

TEST_F(DocumentExport, OfficeFormatsNeedLibreOfficeAndSaySo) {
  // Both branches run on any machine. Without LibreOffice, the failure must name it and leave no
  // output file behind.
  for (const QString format : {"doc", "wordml"}) {
    SCOPED_TRACE(format.toStdString());
    const ConversionResult r = convertOntoDesktop(format, memo);
    if (officeInstalled()) {
      EXPECT_TRUE(r.ok) << r.reason.toStdString();
      EXPECT_GT(QFileInfo(r.output).size(), 0);
    } else {
      EXPECT_FALSE(r.ok);
      EXPECT_TRUE(r.reason.contains("LibreOffice")) << r.reason.toStdString();
      EXPECT_FALSE(QFileInfo::exists(r.output));
    }
  }
}

// The Desktop is the user's: an export never writes over what is there (an earlier export, a
// file of the user's that has the name, a page's picture folder) but takes a free name, and a
// failed one changes nothing at all.
TEST_F(DocumentExport, AnExportTakesAFreeNameAndAFailureChangesNothing) {
  // Takes both names an unnumbered export would use. Memo.docx is taken by a file, and Memo_files
  // already exists as a folder holding a user file.
  QDir().mkpath(paths::desktop() + "/Memo_files");
  for (const QString name : {"Memo.docx", "Memo_files/mine.txt"}) {
    QFile file(paths::desktop() + "/" + name);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("the user's");
  }
  auto before = test::FolderSnapshot::of(paths::desktop());
  int started = 0;
  // The callback must fire exactly once for a conversion that runs.
  ConversionResult r = convertOntoDesktop("docx", memo, [&] { ++started; });
  ASSERT_TRUE(r.ok) << r.reason.toStdString();
  EXPECT_EQ(started, 1);
  EXPECT_EQ(r.output, paths::desktop() + "/Memo-2.docx");
  EXPECT_TRUE(slurp(r.output).startsWith("PK"));  // a zip
  EXPECT_TRUE(before.changedOnly({"Memo-2.docx"}));
  // A page and its picture folder: both names free.
  r = convertOntoDesktop("html", memo);
  ASSERT_TRUE(r.ok) << r.reason.toStdString();
  EXPECT_EQ(r.output, paths::desktop() + "/Memo-2.html");
  // Still compared against the first snapshot, so the changed set accumulates both exports.
  EXPECT_TRUE(before.changedOnly({"Memo-2.docx", "Memo-2.html", "Memo-2_files"}));

  before = test::FolderSnapshot::of(paths::desktop());
  const QByteArray path = qgetenv("PATH");
  // With PATH pointing at a folder that does not exist, pandoc cannot be found. PATH is restored
  // right after the call, before any check runs.
  qputenv("PATH", "/nonexistent-folder");
  r = convertOntoDesktop("docx", memo);
  qputenv("PATH", path);
  EXPECT_FALSE(r.ok);
  EXPECT_TRUE(r.reason.contains("pandoc")) << r.reason.toStdString();
  // pdf is a format the converter refuses, and its reason has to name it.
  r = convertOntoDesktop("pdf", memo);
  EXPECT_FALSE(r.ok);
  EXPECT_TRUE(r.reason.contains("pdf"));
  // The snapshot retaken above lets this check cover only the two failed conversions.
  EXPECT_TRUE(before.unchanged());
}

TEST_F(DocumentExport, PlainTextInputsAreUtf8OrShiftJis) {
  const QString folder = test::home() + "/texts";
  QDir().mkpath(folder);
  const struct {
    QString name;
    QByteArray bytes;
  } inputs[] = {
      {"utf8.txt", QString::fromUtf8("あいう 日本語\n").toUtf8()},
      {"sjis.txt", QByteArray("\x82\xa0\x82\xa2\x82\xa4 \x93\xfa\x96\x7b\x8c\xea\n")},
  };
  for (const auto& input : inputs) {
    QFile file(folder + "/" + input.name);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(input.bytes);
    file.close();
    const ConversionResult r = convertOntoDesktop("rtf", file.fileName());
    ASSERT_TRUE(r.ok) << r.reason.toStdString();
    EXPECT_EQ(plainTextOfRichTextFile(r.output), test::kJapaneseLine + "\n") << input.name.toStdString();
  }
}

TEST_F(DocumentExport, TheHtmlExportReplacesItsFolderAndLeavesTheMemoAlone) {
  // Taken before any export, so the last check can show that the memo folder was only read.
  const QMap<QString, QByteArray> before = digests(memo);
  HtmlExportResult r = exportHtmlFolder(memo);
  ASSERT_TRUE(r.ok) << r.reason.toStdString();
  EXPECT_EQ(r.page, paths::desktop() + "/vkHTML_folder/Memo.htmld/index.html");
  // A file added to the export folder must be gone after the next export. That shows the folder is
  // replaced, not merged into.
  QFile stale(r.folder + "/stale.txt");
  ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
  stale.close();

  r = exportHtmlFolder(memo);
  ASSERT_TRUE(r.ok) << r.reason.toStdString();
  EXPECT_EQ(QDir(r.folder).entryList(QDir::Files, QDir::Name), QStringList({"index.html", "memoPicture001.jpg"}));
  const QByteArray page = slurp(r.page);
  EXPECT_FALSE(page.contains("file:///"));
  EXPECT_TRUE(page.contains("tmp/notes.txt"));  // the link, without its scheme
  EXPECT_TRUE(page.contains("src=\"./memoPicture001.jpg\""));
  EXPECT_TRUE(htmlText(page).contains(test::kJapaneseLine));
  const QImage picture(r.folder + "/memoPicture001.jpg");
  ASSERT_EQ(picture.size(), QSize(40, 20));
  // Red on the left and blue on the right show the picture came out unflipped and with its colour
  // channels in order.
  EXPECT_GT(qRed(picture.pixel(5, 10)), 200);
  EXPECT_GT(qBlue(picture.pixel(35, 10)), 200);
  EXPECT_EQ(digests(memo), before);
}

TEST(FileSchemeRemoval, ScansLeftToRightAndLeavesAnOversizedPageAlone) {
  const struct {
    QString page, expected;
  } cases[] = {
      {"<a href=\"file:///tmp/a\">", "<a href=\"tmp/a\">"},
      {"file:///file:///x", "x"},
      {"file://file:///x", "file://x"},
      {"no scheme", "no scheme"},
  };
  for (const auto& c : cases) EXPECT_EQ(withoutFileScheme(c.page), c.expected) << c.page.toStdString();
  const QString huge = "file:///" + QString(8'000'000, u'x');
  EXPECT_EQ(withoutFileScheme(huge), huge);
}

}  // namespace
