// A plain RTF document beside a package of its own name (x.rtf and x.rtfd: two documents), there
// before or made by its save. Its edits go where the day lists it and opens it again, and never
// over the other document.

#include "day_documents_fixture.h"

#include <QCheckBox>
#include <QStatusBar>
#include <QTextCursor>
#include <QTextEdit>

#include "platform/rtf.h"

namespace {

using namespace day_documents_test;

QStringList entriesOf(const QString& folder) {
  return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                QDir::Name);
}

QByteArray bytesOf(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class PlainRtfDay : public DayDocuments {
 protected:
  void SetUp() override {
    QTextDocument rtf;
    rtf.setPlainText("from rtf");
    QDir().mkpath(day());
    ASSERT_TRUE(pravella::writeRtfFile(day() + "/x.rtf", rtf).ok);
  }
  void openRow(const QString& fileName) {
    const int row = static_cast<int>(calendar->diaryFiles().indexOf(fileName));
    ASSERT_GE(row, 0) << s(fileName);
    clickRow(row);
    ASSERT_EQ(calendar->nowDisplayedDocument(), day() + "/" + fileName);
  }
  void saveByKey() { QTest::keyClick(memo(), Qt::Key_S, Qt::ControlModifier); }
  // To the next day and back by the list's arrows: the day opens its first document.
  void reopenDay() {
    table()->setFocus();
    QTest::keyClick(table(), Qt::Key_Right);
    ASSERT_EQ(calendar->selectedDay(), QDate(2008, 2, 29));
    table()->setFocus();
    QTest::keyClick(table(), Qt::Key_Left);
    ASSERT_EQ(calendar->selectedDay(), QDate(2008, 2, 28));
  }
};

// A plain RTF document alone in its day: its save writes the package of its name and leaves the
// plain file as it was. Opened again, the day shows the document that holds the edit; an edit
// typed into the plain file after that is the one shown.
TEST_F(PlainRtfDay, TheDayOpensAgainOnTheDocumentWrittenLast) {
  const QByteArray plainBytes = bytesOf(day() + "/x.rtf");
  start();
  openRow("x.rtf");
  QTest::keyClick(memo(), Qt::Key_Home, Qt::ControlModifier);
  type("edited ");
  saveByKey();

  EXPECT_FALSE(window->isWindowModified());
  EXPECT_TRUE(alerts.isEmpty());
  EXPECT_EQ(calendar->nowDisplayedDocument(), day() + "/x.rtfd");
  EXPECT_EQ(entriesOf(day()), QStringList({"x.rtf", "x.rtfd"}));
  EXPECT_EQ(entriesOf(day() + "/x.rtfd"), QStringList{"TXT.rtf"});
  EXPECT_EQ(textOf(day() + "/x.rtfd"), "edited from rtf");
  EXPECT_EQ(bytesOf(day() + "/x.rtf"), plainBytes);

  reopenDay();
  EXPECT_EQ(rows(), QStringList({"x.rtf", "x"}));
  EXPECT_EQ(calendar->nowDisplayedDocument(), day() + "/x.rtfd");
  EXPECT_EQ(memo()->toPlainText(), "edited from rtf");
  EXPECT_EQ(table()->selectionModel()->selectedRows().value(0).row(), 1);

  // The plain file edited again: what it holds whole goes back into it, and it is shown first.
  openRow("x.rtf");
  QTest::keyClick(memo(), Qt::Key_End, Qt::ControlModifier);
  type(" later");
  saveByKey();
  EXPECT_EQ(calendar->nowDisplayedDocument(), day() + "/x.rtf");
  EXPECT_EQ(entriesOf(day()), QStringList({"x.rtf", "x.rtfd"}));
  EXPECT_EQ(textOf(day() + "/x.rtf"), "from rtf later");
  EXPECT_EQ(textOf(day() + "/x.rtfd"), "edited from rtf");
  reopenDay();
  EXPECT_EQ(calendar->nowDisplayedDocument(), day() + "/x.rtf");
  EXPECT_EQ(memo()->toPlainText(), "from rtf later");
}

class RtfBesideItsPackage : public PlainRtfDay {
 protected:
  void SetUp() override {
    PlainRtfDay::SetUp();
    writeRtfd(day() + "/x.rtfd", "another document");
    packageText = bytesOf(day() + "/x.rtfd/TXT.rtf");
    ASSERT_FALSE(packageText.isEmpty());
  }
  void expectOtherDocumentUntouched() {
    EXPECT_EQ(bytesOf(day() + "/x.rtfd/TXT.rtf"), packageText);
    EXPECT_EQ(entriesOf(day() + "/x.rtfd"), QStringList{"TXT.rtf"});
  }
  QByteArray packageText;
};

TEST_F(RtfBesideItsPackage, AnEditThatAPlainRtfHoldsGoesBackIntoIt) {
  start();
  openRow("x.rtf");
  QTest::keyClick(memo(), Qt::Key_Home, Qt::ControlModifier);
  type("edited ");
  saveByKey();

  EXPECT_FALSE(window->isWindowModified());
  EXPECT_TRUE(alerts.isEmpty());
  EXPECT_EQ(textOf(day() + "/x.rtf"), "edited from rtf");
  EXPECT_EQ(calendar->nowDisplayedDocument(), day() + "/x.rtf");
  EXPECT_EQ(nameField()->text(), "x");
  expectOtherDocumentUntouched();
  // Nothing new in the day: no package of another name, no temporaries.
  EXPECT_EQ(entriesOf(day()), QStringList({"x.rtf", "x.rtfd"}));

  reopenDay();
  EXPECT_EQ(calendar->nowDisplayedDocument(), day() + "/x.rtf");
  EXPECT_EQ(memo()->toPlainText(), "edited from rtf");
}

// An attached file that is no picture lives only in a package: the edit becomes one of a free
// name, and the unedited plain file goes to the Trash rather than stay the day's "x.rtf". A name
// is free only when no document has it, a plain file of that name neither.
struct PackageCase {
  const char* what;
  QStringList plainFiles;  // written beside x.rtf and x.rtfd first
  QString saved;           // where the edit goes
  QStringList entries;     // the day after the save
  QStringList rows;        // the day's list shown again
};

void PrintTo(const PackageCase& c, std::ostream* os) { *os << c.what; }

class RtfBesideItsPackageAndOthers : public RtfBesideItsPackage,
                                     public testing::WithParamInterface<PackageCase> {};

TEST_P(RtfBesideItsPackageAndOthers, AnEditThatNeedsAPackageReplacesThePlainFileInTheDay) {
  const PackageCase& c = GetParam();
  for (const QString& name : c.plainFiles) {
    QTextDocument plain;
    plain.setPlainText("plain " + name);
    ASSERT_TRUE(pravella::writeRtfFile(day() + "/" + name, plain).ok);
  }
  {
    QTextDocument withFile;
    QTextCursor cursor(&withFile);
    cursor.insertText("clip ");
    pravella::rtf::insertAttachment(cursor, "notes.txt", "not a picture");
    ASSERT_TRUE(pravella::writeRtfdFile(day() + "/z.rtfd", withFile).ok);
  }
  const QByteArray zText = bytesOf(day() + "/z.rtfd/TXT.rtf");
  start();
  openRow("z.rtfd");
  QTest::keyClick(memo(), Qt::Key_A, Qt::ControlModifier);
  QTest::keyClick(memo(), Qt::Key_C, Qt::ControlModifier);
  openRow("x.rtf");
  QTest::keyClick(memo(), Qt::Key_End, Qt::ControlModifier);
  QTest::keyClick(memo(), Qt::Key_V, Qt::ControlModifier);
  saveByKey();

  EXPECT_FALSE(window->isWindowModified());
  EXPECT_TRUE(alerts.isEmpty());
  const QString saved = day() + "/" + c.saved;
  EXPECT_EQ(calendar->nowDisplayedDocument(), saved);
  EXPECT_EQ(textOf(saved), QString("from rtfclip ") + QChar(0xFFFC));
  EXPECT_EQ(bytesOf(saved + "/notes.txt"), "not a picture");
  expectOtherDocumentUntouched();
  for (const QString& name : c.plainFiles) EXPECT_EQ(textOf(day() + "/" + name), "plain " + name);
  EXPECT_EQ(bytesOf(day() + "/z.rtfd/TXT.rtf"), zText);
  EXPECT_EQ(entriesOf(day()), c.entries);
  EXPECT_EQ(textOf(paths::trash() + "/files/x.rtf"), "from rtf");
  EXPECT_FALSE(calendar->history().paths().contains(day() + "/x.rtf"));
  EXPECT_EQ(
      s(window->statusBar()->currentMessage()),
      s(QString("Saved as \"%1\" (\"x\" is another document); \"x.rtf\" as it was before the edit is in the "
                "Trash.")
            .arg(pravella::documentDisplayName(c.saved))));

  // The day lists the saved document, and opens it with the edit; nothing there is the old one.
  reopenDay();
  EXPECT_EQ(rows(), c.rows);
  EXPECT_EQ(calendar->nowDisplayedDocument(), day() + "/x.rtfd");
  openRow(c.saved);
  EXPECT_EQ(memo()->toPlainText(), QString("from rtfclip ") + QChar(0xFFFC));
}

INSTANTIATE_TEST_SUITE_P(
    Names, RtfBesideItsPackageAndOthers,
    testing::Values(PackageCase{"FirstFreeName", {}, "x_1.rtfd", {"x.rtfd", "x_1.rtfd", "z.rtfd"}, {"x", "x_1", "z"}},
                    PackageCase{"PlainFileOfTheNextName",
                                {"x_1.rtf"},
                                "x_2.rtfd",
                                {"x.rtfd", "x_1.rtf", "x_2.rtfd", "z.rtfd"},
                                {"x", "x_1.rtf", "x_2", "z"}}),
    [](const testing::TestParamInfo<PackageCase>& info) { return std::string(info.param.what); });

// Changed by another program since the memo read it, the plain file holds what the memo does
// not: it stays where it is.
TEST_F(RtfBesideItsPackage, APlainFileChangedOnDiskIsNotPutAside) {
  {
    QTextDocument withFile;
    QTextCursor cursor(&withFile);
    pravella::rtf::insertAttachment(cursor, "notes.txt", "not a picture");
    ASSERT_TRUE(pravella::writeRtfdFile(day() + "/z.rtfd", withFile).ok);
  }
  start();
  openRow("z.rtfd");
  QTest::keyClick(memo(), Qt::Key_A, Qt::ControlModifier);
  QTest::keyClick(memo(), Qt::Key_C, Qt::ControlModifier);
  openRow("x.rtf");
  QTextDocument other;
  other.setPlainText("changed elsewhere");
  ASSERT_TRUE(pravella::writeRtfFile(day() + "/x.rtf", other).ok);
  QTest::keyClick(memo(), Qt::Key_V, Qt::ControlModifier);
  saveByKey();

  EXPECT_EQ(calendar->nowDisplayedDocument(), day() + "/x_1.rtfd");
  EXPECT_EQ(textOf(day() + "/x.rtf"), "changed elsewhere");
  expectOtherDocumentUntouched();
  EXPECT_EQ(entriesOf(day()), QStringList({"x.rtf", "x.rtfd", "x_1.rtfd", "z.rtfd"}));
  EXPECT_FALSE(QFileInfo::exists(paths::trash() + "/files/x.rtf"));
  // The status line says where the edit went, and why the plain file is still there.
  EXPECT_EQ(s(window->statusBar()->currentMessage()),
            "Saved as \"x_1\" (\"x\" is another document); \"x.rtf\" was changed by another program and stays.");
}

// A plain RTF document of the longest name has no room for its package's "d". An edit it holds
// whole goes back into it (UnreadDocuments); one with an attached file that is no picture goes to
// the package of the name cut short, as the memo sheet saves it, and the plain file stays.
TEST_F(PlainRtfDay, TheLongestNameKeepsAnAttachedFileInAPackageOfItsNameCutShort) {
  const QString plain = QString(251, 'l') + ".rtf";
  const QString package = QString(250, 'l') + ".rtfd";
  ASSERT_TRUE(QFile::rename(day() + "/x.rtf", day() + "/" + plain));
  const QByteArray plainBytes = bytesOf(day() + "/" + plain);
  {
    QTextDocument withFile;
    QTextCursor cursor(&withFile);
    cursor.insertText("clip ");
    pravella::rtf::insertAttachment(cursor, "notes.txt", "not a picture");
    ASSERT_TRUE(pravella::writeRtfdFile(day() + "/z.rtfd", withFile).ok);
  }
  start();
  openRow("z.rtfd");
  QTest::keyClick(memo(), Qt::Key_A, Qt::ControlModifier);
  QTest::keyClick(memo(), Qt::Key_C, Qt::ControlModifier);
  openRow(plain);
  QTest::keyClick(memo(), Qt::Key_End, Qt::ControlModifier);
  QTest::keyClick(memo(), Qt::Key_V, Qt::ControlModifier);
  saveByKey();

  EXPECT_FALSE(window->isWindowModified());
  EXPECT_TRUE(alerts.isEmpty()) << s(alerts.join(", "));
  EXPECT_EQ(s(calendar->nowDisplayedDocument()), s(day() + "/" + package));
  EXPECT_EQ(textOf(day() + "/" + package), QString("from rtfclip ") + QChar(0xFFFC));
  EXPECT_EQ(bytesOf(day() + "/" + package + "/notes.txt"), "not a picture");
  EXPECT_EQ(bytesOf(day() + "/" + plain), plainBytes);
  EXPECT_EQ(entriesOf(day()), QStringList({package, plain, "z.rtfd"}));
  EXPECT_EQ(s(window->statusBar()->currentMessage()),
            s("Saved as \"" + QString(250, 'l') + "\": \"" + plain +
              "\" cannot hold its attached file and stays as it was before the edit."));
  // The memo goes on with its package: the next edit goes there too.
  type(" more");
  saveByKey();
  EXPECT_EQ(textOf(day() + "/" + package), QString("from rtfclip ") + QChar(0xFFFC) + " more");
  EXPECT_EQ(entriesOf(day()), QStringList({package, plain, "z.rtfd"}));
}

// The memo sheet's save of a plain RTF document holding an attached file that is no picture: the
// plain file cannot hold it, so the edit becomes a package as the memo's save makes one (that of
// its name, or one of a free name when that is another document). Nothing of it is lost, and
// the status line says where it went.
struct SheetCase {
  const char* what;
  QString plain;        // the plain RTF document shown on the sheet
  bool packageThere;    // x.rtfd, another document, beside x.rtf before
  QString saved;        // where the edit goes
  QStringList entries;  // the day after the save
  QString message;      // the status line after it
  QString reopened;     // what the day shows first when opened again
};

void PrintTo(const SheetCase& c, std::ostream* os) { *os << c.what; }

class SheetOnPlainRtf : public PlainRtfDay {
 protected:
  QTextEdit* sheet() { return calendar->memoSheet()->toggleMemoField(); }
  // A click on a row's number shows its document on the memo sheet, as a program may ask.
  void openRowOnSheet(const QString& fileName) {
    pravella::NotificationCenter::defaultCenter().post("cal_clickNumberOnDiaryFileTable", "1");
    const int row = static_cast<int>(calendar->diaryFiles().indexOf(fileName));
    ASSERT_GE(row, 0) << s(fileName);
    const QRect rect = table()->visualItemRect(table()->item(row, 0));
    QTest::mouseClick(table()->viewport(), Qt::LeftButton, Qt::NoModifier, rect.center());
    ASSERT_EQ(s(option->nowMemoPath()), s(day() + "/" + fileName));
  }
  // z.rtfd holds a file that is no picture; copied from the memo.
  void copyAnAttachedFile() {
    QTextDocument withFile;
    QTextCursor cursor(&withFile);
    cursor.insertText("clip ");
    pravella::rtf::insertAttachment(cursor, "notes.txt", "not a picture");
    ASSERT_TRUE(pravella::writeRtfdFile(day() + "/z.rtfd", withFile).ok);
  }
};

class SheetSavesPlainRtf : public SheetOnPlainRtf, public testing::WithParamInterface<SheetCase> {};

TEST_P(SheetSavesPlainRtf, AnAttachedFileThatIsNoPictureMakesTheEditAPackage) {
  const SheetCase& c = GetParam();
  if (c.packageThere) writeRtfd(day() + "/x.rtfd", "another document");
  const QByteArray packageText = c.packageThere ? bytesOf(day() + "/x.rtfd/TXT.rtf") : QByteArray();
  if (c.plain != "x.rtf") {
    ASSERT_TRUE(QFile::rename(day() + "/x.rtf", day() + "/" + c.plain));
  }
  const QByteArray plainBytes = bytesOf(day() + "/" + c.plain);
  copyAnAttachedFile();
  start();
  openRow("z.rtfd");
  QTest::keyClick(memo(), Qt::Key_A, Qt::ControlModifier);
  QTest::keyClick(memo(), Qt::Key_C, Qt::ControlModifier);
  openRowOnSheet(c.plain);
  EXPECT_EQ(sheet()->toPlainText(), "from rtf");
  sheet()->setFocus();
  QTest::keyClick(sheet(), Qt::Key_End, Qt::ControlModifier);
  QTest::keyClick(sheet(), Qt::Key_V, Qt::ControlModifier);
  QTest::keyClick(sheet(), Qt::Key_S, Qt::ControlModifier);

  EXPECT_FALSE(calendar->memoSheet()->durtyButton()->isChecked());
  EXPECT_TRUE(alerts.isEmpty());
  const QString saved = day() + "/" + c.saved;
  EXPECT_EQ(s(option->nowMemoPath()), s(saved));
  EXPECT_EQ(textOf(saved), QString("from rtfclip ") + QChar(0xFFFC));
  EXPECT_EQ(bytesOf(saved + "/notes.txt"), "not a picture");
  EXPECT_EQ(entriesOf(saved), QStringList({"TXT.rtf", "notes.txt"}));
  EXPECT_EQ(entriesOf(day()), c.entries);
  if (c.packageThere) {
    EXPECT_EQ(bytesOf(day() + "/x.rtfd/TXT.rtf"), packageText);
    EXPECT_EQ(bytesOf(paths::trash() + "/files/" + c.plain), plainBytes);
  } else {
    EXPECT_EQ(bytesOf(day() + "/" + c.plain), plainBytes);
  }
  EXPECT_EQ(s(window->statusBar()->currentMessage()), s(c.message));
  // The sheet goes on with its package: the next edit goes there too.
  QTest::keyClicks(sheet(), " more");
  QTest::keyClick(sheet(), Qt::Key_S, Qt::ControlModifier);
  EXPECT_EQ(textOf(saved), QString("from rtfclip ") + QChar(0xFFFC) + " more");
  EXPECT_EQ(entriesOf(day()), c.entries);

  reopenDay();
  EXPECT_EQ(calendar->nowDisplayedDocument(), day() + "/" + c.reopened);
}

INSTANTIATE_TEST_SUITE_P(
    Places, SheetSavesPlainRtf,
    testing::Values(
        SheetCase{"Alone",
                  "x.rtf",
                  false,
                  "x.rtfd",
                  {"x.rtf", "x.rtfd", "z.rtfd"},
                  "Saved as \"x\": \"x.rtf\" cannot hold its attached file and stays as it was before "
                  "the edit.",
                  "x.rtfd"},
        SheetCase{"BesideItsPackage",
                  "x.rtf",
                  true,
                  "x_1.rtfd",
                  {"x.rtfd", "x_1.rtfd", "z.rtfd"},
                  "Saved as \"x_1\" (\"x\" is another document); \"x.rtf\" as it was before the edit "
                  "is in the Trash.",
                  "x.rtfd"},
        // No room for the package's extension: a package of the name cut short, never the
        // plain file without the attachment.
        SheetCase{"LongestName",
                  QString(251, 'l') + ".rtf",
                  false,
                  QString(250, 'l') + ".rtfd",
                  {QString(250, 'l') + ".rtfd", QString(251, 'l') + ".rtf", "z.rtfd"},
                  "Saved as \"" + QString(250, 'l') + "\": \"" + QString(251, 'l') +
                      ".rtf\" cannot hold its attached file and stays as it was before the edit.",
                  QString(250, 'l') + ".rtfd"}),
    [](const testing::TestParamInfo<SheetCase>& info) { return std::string(info.param.what); });

// The memo holds unsaved edits of x.rtf while the sheet saves its own edit of it into x_1.rtfd:
// x.rtf stays in the day for the memo's edits, and the same Save writes them there.
TEST_F(SheetOnPlainRtf, APlainFileAnotherViewHoldsEditsOfIsNotPutAside) {
  writeRtfd(day() + "/x.rtfd", "another document");
  copyAnAttachedFile();
  start();
  openRow("z.rtfd");
  QTest::keyClick(memo(), Qt::Key_A, Qt::ControlModifier);
  QTest::keyClick(memo(), Qt::Key_C, Qt::ControlModifier);
  openRow("x.rtf");
  memo()->setFocus();
  QTest::keyClick(memo(), Qt::Key_End, Qt::ControlModifier);
  QTest::keyClicks(memo(), " MAINEDIT");
  openRowOnSheet("x.rtf");
  EXPECT_EQ(sheet()->toPlainText(), "from rtf");
  sheet()->setFocus();
  QTest::keyClick(sheet(), Qt::Key_End, Qt::ControlModifier);
  QTest::keyClick(sheet(), Qt::Key_V, Qt::ControlModifier);
  QTest::keyClick(sheet(), Qt::Key_S, Qt::ControlModifier);

  EXPECT_TRUE(alerts.isEmpty());
  EXPECT_EQ(s(option->nowMemoPath()), s(day() + "/x_1.rtfd"));
  EXPECT_EQ(bytesOf(day() + "/x_1.rtfd/notes.txt"), "not a picture");
  EXPECT_EQ(entriesOf(day()), QStringList({"x.rtf", "x.rtfd", "x_1.rtfd", "z.rtfd"}));
  // Save saves the memo too: its edit goes into x.rtf, left there for it.
  EXPECT_EQ(textOf(day() + "/x.rtf"), "from rtf MAINEDIT");
  EXPECT_FALSE(QFileInfo::exists(paths::trash() + "/files/x.rtf"));
  EXPECT_EQ(s(window->statusBar()->currentMessage()),
            "Saved as \"x_1\" (\"x\" is another document); \"x.rtf\" stays: another view holds unsaved "
            "edits of it.");
  EXPECT_EQ(calendar->nowDisplayedDocument(), day() + "/x.rtf");
  EXPECT_EQ(memo()->toPlainText(), "from rtf MAINEDIT");
  // Typed on, the memo saves into x.rtf again.
  memo()->setFocus();
  QTest::keyClicks(memo(), " AGAIN");
  saveByKey();
  EXPECT_EQ(textOf(day() + "/x.rtf"), "from rtf MAINEDIT AGAIN");
  EXPECT_EQ(entriesOf(day()), QStringList({"x.rtf", "x.rtfd", "x_1.rtfd", "z.rtfd"}));
}

}  // namespace
