// Line edits on the list of unsaved work: what is typed into them is kept in the recovery folder
// once typing pauses, and at the end, as one text of "Label: text" lines named as the fields
// are (not after the day's document a save of it would make); what their action took is no
// longer kept.

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTest>
#include <QWidget>

#include "editors/edit_journal.h"
#include "editors/recovered_edits.h"
#include "editors/ui/unsaved_fields.h"
#include "editors/unsaved_work.h"
#include "platform/rich_text_file.h"
#include "support/wait_for.h"

namespace {

using pravella::test::becomesTrue;

std::string s(const QString& q) { return q.toStdString(); }

// What the recovery folder holds: each copy as "what | where a save puts it | its text".
QStringList kept() {
  QStringList all;
  for (const pravella::RecoveredEdit& edit : pravella::recoveredEdits())
    all << edit.what + " | " + edit.intended + " | " + pravella::plainTextOfRichTextFile(edit.path);
  return all;
}

class Fields : public testing::Test {
 protected:
  void SetUp() override {
    form.show();
    fields.add("To", &to);
    fields.add("Subject", &subject);
  }
  static void type(QLineEdit& field, const QString& text) {
    field.setFocus();
    QTest::keyClicks(&field, text);
  }

  const QString copyOf =
      "the mail's addressees and subject | " + pravella::documentOfToday("Mail Addressees") + " | ";
  QWidget form;
  QLineEdit to{&form};
  QLineEdit subject{&form};
  pravella::UnsavedFields fields{"the mail's addressees and subject", "Mail Addressees"};
};

TEST_F(Fields, TypedTextIsKeptOnceTypingPausesAndGoesOnceItsActionTookIt) {
  EXPECT_FALSE(fields.edited());
  type(to, "ann@example.org");
  type(subject, "lunch");
  EXPECT_TRUE(pravella::UnsavedWork::names().contains("the mail's addressees and subject"));
  ASSERT_TRUE(becomesTrue([] { return !kept().isEmpty(); }, 20000));
  EXPECT_EQ(s(kept().join('\n')), s(copyOf + "To: ann@example.org\nSubject: lunch"));
  // Sent with what it held then: nothing left to keep.
  fields.usedNow({&to, &subject});
  EXPECT_FALSE(fields.edited());
  EXPECT_TRUE(becomesTrue([] { return kept().isEmpty(); }, 20000)) << s(kept().join('\n'));
  // Changed again: unsaved again, the fields as they stand now.
  type(subject, " at one");
  EXPECT_TRUE(fields.edited());
  ASSERT_TRUE(pravella::EditJournal::secureAll());
  EXPECT_EQ(s(kept().join('\n')), s(copyOf + "To: ann@example.org\nSubject: lunch at one"));
}

// At the end, before any pause, everything typed is put aside; a field its action took alone
// is not unsaved, and empty fields make no line.
TEST_F(Fields, TheEndPutsAsideWhatNoActionTook) {
  type(to, "bob@example.org");
  fields.usedNow({&to});
  EXPECT_FALSE(fields.edited());
  ASSERT_TRUE(pravella::UnsavedWork::putAllAside());
  EXPECT_TRUE(kept().isEmpty()) << s(kept().join('\n'));
  type(subject, "plans");
  ASSERT_TRUE(pravella::UnsavedWork::putAllAside());
  EXPECT_EQ(s(kept().join('\n')), s(copyOf + "To: bob@example.org\nSubject: plans"));
}

}  // namespace
