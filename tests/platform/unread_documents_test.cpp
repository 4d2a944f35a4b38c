// Rich text documents that do not read whole are never saved over: the save copies the file
// (the whole package) aside as "<name>.unreadable" first; a package keeps the files its text
// does not name; links are copied as the text they hold.

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTextCursor>
#include <QTextDocument>
#include <unistd.h>

#include <memory>

#include "platform/file_copy.h"
#include "platform/paths.h"
#include "platform/rich_text_file.h"
#include "platform/rtf.h"
#include "platform/unread_documents.h"
#include "support/folder_snapshot.h"
#include "support/test_home.h"
#include "support/test_files.h"

namespace {

using pravella::test::fileBytes;
using pravella::test::linkText;
using pravella::test::writeFile;

using pravella::RichTextRead;
using pravella::test::FolderSnapshot;

QString textOf(const QString& path) {
  QTextDocument doc;
  return pravella::readRichTextFile(path, doc) ? doc.toPlainText() : QStringLiteral("<unreadable>");
}

std::unique_ptr<QTextDocument> typed(const QString& text) {
  auto doc = std::make_unique<QTextDocument>();
  doc->setPlainText(text);
  return doc;
}

const QByteArray kRandom = QByteArray::fromHex("8f00e1ff13c27a9b0004fe7711deadbeef");

struct Unread {
  const char* label;
  QByteArray text;
  RichTextRead::Outcome outcome;
};

const Unread kUnread[] = {
    {"plain text", "just words, no rich text\n", RichTextRead::Outcome::NotRichText},
    {"random bytes", kRandom, RichTextRead::Outcome::NotRichText},
    {"cut in the header", "{\\rt", RichTextRead::Outcome::NotRichText},
    {"cut in half", "{\\rtf1\\ansi {\\b bold} and the rest was lo", RichTextRead::Outcome::Partial},
    {"empty", "", RichTextRead::Outcome::NotRichText},
};

TEST(UnreadDocuments, ASaveKeepsWhatDidNotReadWholeAsideInPackageAndFile) {
  const QString day = pravella::test::home() + "/day";
  for (const Unread& c : kUnread) {
    for (const bool package : {true, false}) {
      SCOPED_TRACE(std::string(c.label) + (package ? " package" : " file"));
      QDir(day).removeRecursively();
      const QString doc = day + (package ? "/Memo.rtfd" : "/Memo.rtf");
      writeFile(doc + (package ? "/TXT.rtf" : ""), c.text);
      if (package) writeFile(doc + "/notes.txt", "the user's own note");
      writeFile(day + "/Memo.rtf.unreadable", "an older one, kept");
      writeFile(day + "/Memo.rtfd.unreadable", "an older one, kept");

      QTextDocument shown;
      EXPECT_EQ(pravella::readRichTextDocument(doc, shown).outcome, c.outcome);
      const FolderSnapshot before = FolderSnapshot::of(day);
      const auto edit = typed("new text");
      if (package)
        ASSERT_TRUE(pravella::writeRtfdFile(doc, *edit).ok);
      else
        ASSERT_TRUE(pravella::writeRtfFile(doc, *edit).ok);
      // A free name: the earlier one stays as it was.
      const QString aside = doc + "-2.unreadable";
      EXPECT_TRUE(before.changedOnly({QFileInfo(doc).fileName(), QFileInfo(aside).fileName()}));
      EXPECT_EQ(fileBytes(aside + (package ? "/TXT.rtf" : "")), c.text);
      if (package) {
        EXPECT_EQ(fileBytes(aside + "/notes.txt"), "the user's own note");
      }
      EXPECT_EQ(textOf(doc), "new text");

      // Read whole now: the next save keeps nothing more aside.
      ASSERT_TRUE(pravella::readRichTextDocument(doc, shown).outcome == RichTextRead::Outcome::Whole);
      const FolderSnapshot saved = FolderSnapshot::of(day);
      ASSERT_TRUE(package ? pravella::writeRtfdFile(doc, *typed("again")).ok
                          : pravella::writeRtfFile(doc, *typed("again")).ok);
      EXPECT_TRUE(saved.changedOnly({QFileInfo(doc).fileName()}));
    }
  }
}

TEST(UnreadDocuments, WholeDocumentsAndTheRecoveryFolderAreSavedAsAlways) {
  const QString day = pravella::test::home() + "/day";
  ASSERT_TRUE(pravella::writeRtfdFile(day + "/Whole.rtfd", *typed("old")).ok);
  const QString copy = pravella::paths::recovered() + "/copy.rtf";
  writeFile(copy, "plain text kept in a hurry");
  const FolderSnapshot days = FolderSnapshot::of(day);
  const FolderSnapshot recovered = FolderSnapshot::of(pravella::paths::recovered());
  ASSERT_TRUE(pravella::writeRtfdFile(day + "/Whole.rtfd", *typed("new")).ok);
  ASSERT_TRUE(pravella::writeRtfFile(copy, *typed("newer")).ok);
  EXPECT_TRUE(days.changedOnly({"Whole.rtfd"}));
  EXPECT_TRUE(recovered.changedOnly({"copy.rtf"}));
}

TEST(UnreadDocuments, WhatCannotBeOpenedIsToldWithTheSystemsReason) {
  const QString day = pravella::test::home() + "/day";
  QDir().mkpath(day + "/Folder.rtf");
  QDir().mkpath(day + "/Empty.rtfd");
  ASSERT_TRUE(QFile::link("Loop.rtf", day + "/Loop.rtf"));
  struct Case {
    const char* name;
    RichTextRead::Outcome outcome;
    const char* reason;
  } cases[] = {
      {"Folder.rtf", RichTextRead::Outcome::CannotRead, "it holds no TXT.rtf."},
      {"Empty.rtfd", RichTextRead::Outcome::CannotRead, "it holds no TXT.rtf."},
      {"Loop.rtf", RichTextRead::Outcome::CannotRead, "Too many levels of symbolic links"},
      {"Missing.rtf", RichTextRead::Outcome::Missing, ""},
  };
  for (const Case& c : cases) {
    QTextDocument doc;
    doc.setPlainText("before");
    const RichTextRead read = pravella::readRichTextDocument(day + "/" + c.name, doc);
    EXPECT_EQ(read.outcome, c.outcome) << c.name;
    EXPECT_EQ(read.reason, c.reason) << c.name;
    EXPECT_TRUE(doc.isEmpty()) << c.name;
  }
}

// A package's text names its attachments; what else is in it was put there by the user.
TEST(UnreadDocuments, ASaveKeepsThePackagesFilesItsTextDoesNotName) {
  const QString doc = pravella::test::home() + "/day/Memo.rtfd";
  QTextDocument withPicture;
  QTextCursor cursor(&withPicture);
  cursor.insertText("see ");
  QImage image(4, 4, QImage::Format_RGB32);
  image.fill(Qt::red);
  QByteArray png;
  {
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
  }
  pravella::rtf::insertAttachment(cursor, "named.png", png);
  ASSERT_TRUE(pravella::writeRtfdFile(doc, withPicture).ok);
  ASSERT_TRUE(QFileInfo(doc + "/named.png").isFile());
  writeFile(doc + "/notes.txt", "kept by the user");
  writeFile(doc + "/Photo.PNG", png + "x");
  ASSERT_TRUE(QFile::link("notes.txt", doc + "/link to notes"));

  const FolderSnapshot before = FolderSnapshot::of(doc);
  // The picture is taken out of the text: it goes; the user's files stay as they were.
  ASSERT_TRUE(pravella::writeRtfdFile(doc, *typed("no picture now")).ok);
  EXPECT_TRUE(before.changedOnly({"TXT.rtf", "named.png"}));
  EXPECT_FALSE(QFileInfo::exists(doc + "/named.png"));
  EXPECT_EQ(textOf(doc), "no picture now");
}

TEST(FileCopy, ALinkIsCopiedAsTheTextItHolds) {
  const QString from = pravella::test::home() + "/from";
  writeFile(from + "/file.txt", "original");
  writeFile(from + "/sub/inner.txt", "inner");
  ASSERT_TRUE(QFile::link("file.txt", from + "/beside"));
  ASSERT_TRUE(QFile::link("../file.txt", from + "/sub/up"));
  ASSERT_TRUE(QFile::link("/nowhere/at/all", from + "/dangling"));
  const QString to = pravella::test::home() + "/to";
  ASSERT_TRUE(pravella::copyRecursively(from, to));
  for (const char* link : {"beside", "sub/up", "dangling"})
    EXPECT_EQ(linkText(to + "/" + link), linkText(from + "/" + link)) << link;
  // The copy's links lead into the copy.
  writeFile(to + "/file.txt", "the copy");
  EXPECT_EQ(fileBytes(to + "/beside"), "the copy");
  EXPECT_EQ(fileBytes(to + "/sub/up"), "the copy");
}

}  // namespace
