// The reader in two halves (parsed, then built a piece at a time) against the reader in one:
// for every input the document built is the one read() builds, written out to the same bytes.

#include <gtest/gtest.h>

#include <QDirIterator>
#include <QFile>
#include <QRandomGenerator>
#include <QTextDocument>

#include "platform/rich_text_file.h"
#include "platform/rtf.h"
#include "rtf_mutations.h"
#include "support/console_capture.h"

namespace {

using namespace pravella;

const QString kTests = QStringLiteral(PRAVELLA_TEST_DATA_DIR);

std::optional<rtf::Attachment> load(const QString& name) {
  if (!name.startsWith(u'p')) return std::nullopt;
  return rtf::Attachment{name, "\x89PNG\r\n\x1a\n not really", {}};
}

// Built with a step of 0 ms: one piece a step, as on the most loaded machine, into a document
// that held text before.
void expectSameDocument(const QByteArray& rtf, const std::string& what) {
  QTextDocument whole;
  const rtf::ReadResult expected = rtf::read(rtf, whole, load);
  QTextDocument stepped;
  stepped.setPlainText(QStringLiteral("what the view held before"));
  const std::shared_ptr<rtf::SteppedRead> read = rtf::SteppedRead::parse(rtf, load);
  int steps = 0;
  while (!read->buildInto(stepped, 0)) ++steps;
  EXPECT_EQ(read->result().ok, expected.ok) << what;
  EXPECT_EQ(read->result().complete, expected.complete) << what;
  EXPECT_EQ(plainTextOf(stepped), plainTextOf(whole)) << what;
  EXPECT_EQ(rtf::write(stepped, rtf::AttachmentMode::Embed).rtf.toStdString(),
            rtf::write(whole, rtf::AttachmentMode::Embed).rtf.toStdString())
      << what << " (" << steps << " steps)\n" << rtf.toStdString();
  EXPECT_TRUE(stepped.isUndoRedoEnabled()) << what;
}

class RtfSteppedRead : public testing::Test {
 protected:
  test::ConsoleCapture console_;  // missing attachments and odd pictures are reported there
};

TEST_F(RtfSteppedRead, BuildsWhatTheReaderBuildsFromEveryKeptFileAndItsCuts) {
  QStringList files;
  for (const QString& root : {kTests, kTests + QStringLiteral("/../fuzz")}) {
    QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
      const QString path = it.next();
      if (path.endsWith(QLatin1String(".rtf"), Qt::CaseInsensitive) || path.contains(QLatin1String("/rtf/")))
        files << path;
    }
  }
  ASSERT_GE(files.size(), 4) << "the fixtures and corpora were not found under " << kTests.toStdString();
  for (const QString& path : files) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
    const QByteArray data = f.readAll();
    expectSameDocument(data, path.toStdString());
    for (qsizetype n = 1; n < data.size() && data.size() < 20000; n += 7)
      expectSameDocument(data.left(n), path.toStdString() + " cut at " + std::to_string(n));
    if (HasFailure()) return;
  }
}

TEST_F(RtfSteppedRead, BuildsWhatTheReaderBuildsFromMutatedDocuments) {
  QFile entry(kTests + QStringLiteral("/platform/fixtures/diary_entry.rtfd/TXT.rtf"));
  ASSERT_TRUE(entry.open(QIODevice::ReadOnly));
  const QByteArray seeds[] = {entry.readAll(), test::listsAndTableRtf()};
  QRandomGenerator rng(116);
  for (int round = 0; round < 400; ++round) {
    expectSameDocument(test::mutateRtf(seeds[static_cast<size_t>(round) % std::size(seeds)], rng),
                       "round " + std::to_string(round));
    if (HasFailure()) return;
  }
}

TEST_F(RtfSteppedRead, LongRunsAreCutNeverWithinACharacterOrALineEnd) {
  // Runs far longer than a piece, with surrogate pairs and "\r\n" at every offset around the cuts.
  const struct {
    const char* name;
    QByteArray unit;
  } kRuns[] = {
      {"surrogate pairs", "\\u-10179?\\u-8694?a"},
      {"CR LF", "ab\\'0d\\'0a"},
      {"line breaks", "xy\\line "},
      {"plain", "word "},
  };
  for (const auto& run : kRuns) {
    for (int lead = 0; lead < 3; ++lead) {
      QByteArray rtf = "{\\rtf1\\ansi\\ansicpg1252 " + QByteArray(lead, 'z');
      for (int i = 0; i < 2000; ++i) rtf += run.unit;
      rtf += "\\par end}";
      expectSameDocument(rtf, std::string(run.name) + " after " + std::to_string(lead));
    }
  }
}

TEST_F(RtfSteppedRead, NoRtfLeavesTheDocumentEmpty) {
  QTextDocument doc;
  doc.setPlainText(QStringLiteral("held before"));
  const std::shared_ptr<rtf::SteppedRead> read = rtf::SteppedRead::parse("plain words, no RTF");
  EXPECT_TRUE(read->buildInto(doc, 0));
  EXPECT_FALSE(read->result().ok);
  EXPECT_TRUE(doc.isEmpty());
}

}  // namespace
