#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>

#include "platform/property_list.h"
#include "support/non_regular_files.h"
#include "support/test_home.h"

namespace {

using pravella::plist::parse;

TEST(PropertyList, StringArrayRoundTripsThroughAFile) {
  const QString path = pravella::test::home() + "/recentMemo.dat";
  const QStringList memos = {"/home/u/Documents/diary/2026/12/09/memo.rtfd", "<&> \"quoted\" 日本語", "",
                             "a\rb\r\nc\r"};
  ASSERT_TRUE(pravella::plist::writeStringArray(path, memos));
  QString error;
  auto back = pravella::plist::readStringArray(path, &error);
  ASSERT_TRUE(back) << error.toStdString();
  EXPECT_EQ(*back, memos);
  // A carriage return anywhere in a dictionary comes back as itself, not as a line feed.
  const QVariantMap map{{"key\r", "value\r\n"}, {"list", QStringList{"\r", "x\ry"}}};
  const auto parsed = parse(pravella::plist::serialize(map));
  ASSERT_TRUE(parsed.value) << parsed.error.toStdString();
  EXPECT_EQ(parsed.value->toMap().value("key\r").toString(), "value\r\n");
  EXPECT_EQ(parsed.value->toMap().value("list").toStringList(), (QStringList{"\r", "x\ry"}));
}

QByteArray fileBytes(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST(PropertyList, StringArrayIsWrittenAsSerializeWritesItAtAnySize) {
  // Beyond a megabyte the writer goes on in a further piece: the bytes are the same.
  const QString path = pravella::test::home() + "/cells.dat";
  for (const int count : {0, 3, 120000}) {
    QStringList strings;
    QVariantList values;
    for (int i = 0; i < count; ++i) {
      const QString s = i % 3 == 0 ? QStringLiteral("<&>\"'%1\t\r\n\r").arg(i)
                                   : i % 3 == 1 ? QStringLiteral("日本語 é 😀 %1").arg(i) : QString();
      strings << s;
      values << s;
    }
    ASSERT_TRUE(pravella::plist::writeStringArray(path, strings));
    EXPECT_EQ(fileBytes(path), pravella::plist::serialize(values)) << count;
    EXPECT_EQ(pravella::plist::readStringArray(path), strings) << count;
  }
}

TEST(PropertyList, StringArrayLeavesOutWhatXmlCannotHoldAndKeepsTheFileReadable) {
  // A control character and the non-character U+FFFE are left out; half a surrogate pair is
  // written as U+FFFD, and the strings after it are still there.
  const QString path = pravella::test::home() + "/odd.dat";
  const QStringList strings = {QString(QChar(1)) + "x", QString(QChar(0xFFFE)) + "y", QString(QChar(0xD800)) + "z", "after"};
  ASSERT_TRUE(pravella::plist::writeStringArray(path, strings));
  EXPECT_EQ(pravella::plist::readStringArray(path),
            QStringList({"x", "y", QString(QChar(0xFFFD)) + "z", "after"}));
}

TEST(PropertyList, StringArrayReadsEveryFormAsXmlDoes) {
  // The written form is read by hand; every other form the XML reader reads, alike.
  const QString path = pravella::test::home() + "/forms.dat";
  const QByteArray head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n\t<array>\n";
  const QByteArray tail = "\t</array>\n</plist>\n";
  const struct {
    QByteArray strings;
    QStringList read;
  } cases[] = {
      {"<string>a&#65;&#x42;&apos;&lt;&gt;&amp;&quot;</string><string/>", {"aAB'<>&\"", ""}},
      {"<string>\xC3\xA9 &#x1F600;</string>", {QString::fromUtf8("\xC3\xA9 \xF0\x9F\x98\x80")}},
      {"<string><![CDATA[<x>]]></string>", {"<x>"}},
      {"<string>a\r\nb</string>", {"a\nb"}},
      {"<!-- a note --><string>c</string>", {"c"}},
      {"<string>&#x41</string><string>d</string>", {}},  // refused: no ";"
      {"<string>&nbsp;</string>", {}},                  // refused: not an XML entity
  };
  for (const auto& c : cases) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(head + c.strings + tail);
    file.close();
    const std::optional<QStringList> read = pravella::plist::readStringArray(path);
    if (c.read.isEmpty())
      EXPECT_FALSE(read) << c.strings.toStdString();
    else
      EXPECT_EQ(read, c.read) << c.strings.toStdString();
  }
}

TEST(PropertyList, ReadsTheCommonFormWithDoctypeAndAllValueKinds) {
  const QByteArray xml =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<!DOCTYPE plist PUBLIC \"-//X//DTD PLIST 1.0//EN\" \"plist.dtd\">\n"
      "<plist version=\"1.0\">\n<dict>\n"
      "\t<key>name</key><string>host</string>\n"
      "\t<key>port</key><integer>21</integer>\n"
      "\t<key>scale</key><real>1.5</real>\n"
      "\t<key>on</key><true/>\n"
      "\t<key>raw</key><data>AAEC</data>\n"
      "\t<key>when</key><date>2026-12-09T10:00:00Z</date>\n"
      "\t<key>list</key><array><string>a</string><array/></array>\n"
      "</dict>\n</plist>\n";
  auto r = parse(xml);
  ASSERT_TRUE(r.value) << r.error.toStdString();
  const QVariantMap m = r.value->toMap();
  EXPECT_EQ(m["name"].toString(), "host");
  EXPECT_EQ(m["port"].toLongLong(), 21);
  EXPECT_DOUBLE_EQ(m["scale"].toDouble(), 1.5);
  EXPECT_TRUE(m["on"].toBool());
  EXPECT_EQ(m["raw"].toByteArray(), QByteArray("\x00\x01\x02", 3));
  EXPECT_EQ(m["when"].toDateTime(), QDateTime(QDate(2026, 12, 9), QTime(10, 0), Qt::UTC));
  EXPECT_EQ(m["list"].toList().size(), 2);
  // What we write we read back the same.
  auto again = parse(pravella::plist::serialize(*r.value));
  ASSERT_TRUE(again.value) << again.error.toStdString();
  EXPECT_EQ(*again.value, *r.value);
}

TEST(PropertyList, RefusesMalformedText) {
  const char* cases[] = {
      "",
      "not xml at all",
      "<plist version=\"1.0\"><array><string>a</string></plist>",             // unclosed array
      "<root><array/></root>",                                                 // wrong root
      "<plist><array><string>a<b/></string></array></plist>",                 // element in a string
      "<plist><array><integer>12x</integer></array></plist>",                 // bad number
      "<plist><dict><string>no key</string></dict></plist>",                  // dict without key
      "<plist><dict><key>k</key></dict></plist>",                             // key without value
      "<plist><array/><array/></plist>",                                       // two roots
      "<plist><array>text<string>a</string></array></plist>",                 // stray text
      "<plist><banana/></plist>",                                              // unknown element
      "<plist><data>!!!</data></plist>",                                       // not base64
  };
  for (const char* text : cases) {
    auto r = parse(QByteArray(text));
    EXPECT_FALSE(r.value) << "accepted: " << text;
    EXPECT_FALSE(r.error.isEmpty()) << text;
  }
}

TEST(PropertyList, StringArrayReaderRefusesOtherShapesAndMissingFiles) {
  const QString path = pravella::test::home() + "/x.dat";
  QString error;
  EXPECT_FALSE(pravella::plist::readStringArray(path, &error));
  EXPECT_TRUE(error.contains("x.dat"));

  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("<plist><array><string>a</string><integer>1</integer></array></plist>");
  f.close();
  EXPECT_FALSE(pravella::plist::readStringArray(path, &error));
  EXPECT_TRUE(error.contains("other than strings"));
}

// A stored list replaced by a named pipe, a link to /dev/zero or a folder is refused by its
// kind, never opened for good (a pipe would hold the reader, /dev/zero fill the memory); one
// past the bound is refused before anything is read or mapped.
TEST(PropertyList, ReadsOnlyRegularFilesWithinTheBound) {
  const QString home = pravella::test::home();
  ASSERT_TRUE(pravella::test::makeFifo(home + "/pipe.dat"));
  ASSERT_TRUE(pravella::test::makeLink("/dev/zero", home + "/zero.dat"));
  ASSERT_TRUE(QDir().mkpath(home + "/folder.dat"));
  pravella::test::HangGuard guard({home + "/pipe.dat"});
  const auto sparse = [&home](const QString& name, qint64 size) {
    QFile f(home + "/" + name);
    return f.open(QIODevice::WriteOnly) && f.resize(size);
  };
  ASSERT_TRUE(sparse("huge.dat", pravella::plist::kMaxStringArrayBytes + 1));
  ASSERT_TRUE(sparse("big.plist", pravella::plist::kMaxPropertyListBytes + 1));
  using pravella::ReadRefusal;
  struct Case {
    const char* name;
    ReadRefusal list, value;  // readStringArray's and readFile's
    const char* said;
  };
  const Case cases[] = {
      {"pipe.dat", ReadRefusal::NotRegular, ReadRefusal::NotRegular, "it is a named pipe."},
      {"zero.dat", ReadRefusal::NotRegular, ReadRefusal::NotRegular, "it is a character device."},
      {"folder.dat", ReadRefusal::NotRegular, ReadRefusal::NotRegular, "it is a folder."},
      {"huge.dat", ReadRefusal::TooLarge, ReadRefusal::TooLarge, "it is too large."},
      {"missing.dat", ReadRefusal::Missing, ReadRefusal::Missing, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QString path = home + "/" + c.name;
    QString error;
    ReadRefusal refusal = ReadRefusal::Failed;
    EXPECT_FALSE(pravella::plist::readStringArray(path, &error, &refusal));
    EXPECT_EQ(refusal, c.list);
    if (c.said) {
      EXPECT_TRUE(error.endsWith(QLatin1String(c.said))) << error.toStdString();
    }
    refusal = ReadRefusal::Failed;
    EXPECT_FALSE(pravella::plist::readFile(path, &error, &refusal));
    EXPECT_EQ(refusal, c.value);
  }
  // A value tree's bound is smaller than a list's: it takes many times its text in memory.
  ReadRefusal refusal = ReadRefusal::Failed;
  EXPECT_FALSE(pravella::plist::readFile(home + "/big.plist", nullptr, &refusal));
  EXPECT_EQ(refusal, ReadRefusal::TooLarge);
}

}  // namespace
