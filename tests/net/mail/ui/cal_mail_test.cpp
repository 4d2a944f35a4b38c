// The mail sheet end to end: its drawer, its sends to a loopback SMTP server (aiosmtpd), its
// alerts and sounds, the remembered addressees and the settings dialog.

#include "net/mail/ui/cal_mail.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QDockWidget>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTextEdit>
#include <QTimer>
#include <QtTest/QTest>

#include <functional>

#include <memory>

#include "diary/diary_globals.h"
#include "lang/values.h"
#include "net/mail/address_list.h"
#include "net/mail/mail_settings.h"
#include "net/mail/ui/mail_settings_dialog.h"
#include "platform/atomic_file.h"
#include "platform/property_list.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/sound_player.h"
#include "support/folder_snapshot.h"
#include "support/loopback_smtp.h"
#include "support/test_home.h"

namespace mail = pravella::mail;
using pravella::test::LoopbackSmtp;

#include <sys/stat.h>

namespace {

// Tests the mail sheet end to end, from its menu items and open action through sends to a loopback
// SMTP server, the remembered addressees and the settings dialog. The fixture scripts every alert
// into dialogs_->asked, records sounds, and builds the CalMail lazily with a host whose callbacks
// count side-view closes and keep the toggle number. configure() starts the server and writes
// settings that point at it, so it must run before any send that should arrive. SettingsAnswer
// answers the modal settings dialog from a polling timer while a menu trigger blocks. modeOf gives
// a file's permission bits, or 01000 when stat fails, so a missing file never reads as 0600.
unsigned modeOf(const QString& path) {
  struct stat info {};
  return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode & 0777 : 01000;
}

class MailSheet : public ::testing::Test {
 protected:
  // The scripted handler and the sound recorder go in before any sheet is built, so every alert
  // and sound the sheet makes lands in dialogs_ and sounds_ instead of reaching the screen or
  // speakers.
  void SetUp() override {
    dialogs_ = std::make_shared<pravella::dialogs::Scripted>();
    pravella::dialogs::setHandler(dialogs_);
    pravella::setSoundRecorder([this](const QString& s) { sounds_ << s; });
    pvSoundStatus = 0;  // the sheet's sounds do not ask the switch
  }
  // The sheet goes first: it holds a pointer to memo_, which is declared after sheet_ and so would
  // otherwise be destroyed before it. The globals are then put back so later tests see the
  // defaults, and the recorder, whose lambda captures this, is cleared.
  void TearDown() override {
    sheet_.reset();
    server_.reset();
    pvSoundStatus = 1;
    pravella::setSoundRecorder({});
    pravella::dialogs::setHandler(nullptr);
  }
  void configure() {
    server_ = std::make_unique<LoopbackSmtp>(pravella::test::home() + "/mails");
    ASSERT_GT(server_->port(), 0);
    mail::MailSettings s;
    s.host = "127.0.0.1";
    s.port = server_->port();
    s.security = mail::Security::None;
    s.sender = "Me <me@example.org>";
    ASSERT_TRUE(mail::writeMailSettings(s).ok);
  }
  // Built on first use, so a test can write settings or select memo text first; awakeFromNib runs
  // once per sheet.
  CalMail& sheet() {
    if (!sheet_) {
      CalMail::Host host;
      host.closeAllToggleView = [this] { ++closes_; };
      host.setToggleStatus = [this](int n) { toggle_ = n; return 0; };
      host.documentView = &memo_;
      sheet_ = std::make_unique<CalMail>(host);
      sheet_->awakeFromNib();
    }
    return *sheet_;
  }
  // Fills the fields and sends; answers whether the send succeeded.
  bool send(const QString& to, const QString& subject, const QString& bcc = {}) {
    CalMail& m = sheet();
    m.mailToField()->setEditText(to);
    m.subjectField()->setText(subject);
    m.BccField()->setText(bcc);
    QSignalSpy done(&m, &CalMail::deliveryFinished);
    m.sendMailAction();
    if (done.isEmpty() && !done.wait(60000)) return false;
    return done.first().first().toBool();
  }
  // The anchor stays at from and the cursor moves to to, so "memo text here" with 5 and 9 selects
  // "text".
  void selectInMemo(const QString& text, int from, int to) {
    memo_.setPlainText(text);
    QTextCursor c(memo_.document());
    c.setPosition(from);
    c.setPosition(to, QTextCursor::KeepAnchor);
    memo_.setTextCursor(c);
  }

  std::shared_ptr<pravella::dialogs::Scripted> dialogs_;
  std::unique_ptr<LoopbackSmtp> server_;
  std::unique_ptr<CalMail> sheet_;
  QTextEdit memo_;
  QStringList sounds_;
  // closes_ counts closeAllToggleView calls; toggle_ keeps the last number passed to
  // setToggleStatus.
  int closes_ = 0, toggle_ = 0;
};

// Answers the mail settings dialog each time one shows, through its own widgets.
class SettingsAnswer {
 public:
  // The dialog runs modally inside trigger(), and this timer still fires within its event loop
  // every 20 ms. answered_ is a QPointer, so one visible dialog is answered once and a deleted one
  // reads as null. The reason line's text is recorded only while it is visible, otherwise an empty
  // string. The answerer must exist before the trigger.
  explicit SettingsAnswer(std::function<void(MailSettingsDialog*)> answer) {
    QObject::connect(&poll_, &QTimer::timeout, [this, answer] {
      for (QWidget* w : QApplication::topLevelWidgets()) {
        auto* dialog = qobject_cast<MailSettingsDialog*>(w);
        if (!dialog || !dialog->isVisible() || dialog == answered_) continue;
        answered_ = dialog;
        ++shown;
        reasons << (dialog->reasonLine()->isVisible() ? dialog->reasonLine()->text() : QString());
        answer(dialog);
      }
    });
    poll_.start(20);
  }
  // A real mouse click on the button box's button, so the dialog's own accept or reject handling
  // runs.
  static void press(MailSettingsDialog* dialog, QDialogButtonBox::StandardButton which) {
    QTest::mouseClick(dialog->findChild<QDialogButtonBox*>()->button(which), Qt::LeftButton);
  }
  int shown = 0;
  QStringList reasons;

 private:
  QTimer poll_;
  QPointer<MailSettingsDialog> answered_;
};

// Matches the whole text, mnemonic ampersand included; with no match it records a failure that
// does not end the test and returns null, which callers then ASSERT on.
QAction* menuItem(QMenu& menu, const QString& text) {
  for (QAction* a : menu.actions())
    if (a->text() == text) return a;
  ADD_FAILURE() << "no menu item " << text.toStdString();
  return nullptr;
}

// Tools > Mail without an account opens the settings, with a line that says why; once they
// are filled in, the sheet opens. Cancelled, nothing opens and nothing is written.
TEST_F(MailSheet, TheMenuItemAsksForAnAccountFirst) {
  selectInMemo("memo text here", 5, 9);
  QMenu tools;
  sheet().addMenuActions(&tools);
  QAction* mail = menuItem(tools, "M&ail");
  ASSERT_TRUE(mail);
  {
    // Each answerer lives in its own block, so its timer stops before the next one is made and an
    // old lambda never answers a later dialog.
    SettingsAnswer cancel([](MailSettingsDialog* d) { SettingsAnswer::press(d, QDialogButtonBox::Cancel); });
    mail->trigger();
    ASSERT_EQ(cancel.shown, 1);
    EXPECT_TRUE(cancel.reasons.first().startsWith("Mail needs an account to send through"))
        << cancel.reasons.first().toStdString();
  }
  EXPECT_FALSE(sheet().mailSheetView()->isVisible());
  EXPECT_FALSE(QFileInfo::exists(mail::settingsPath()));

  // The server has to exist before the fill lambda reads its port.
  server_ = std::make_unique<LoopbackSmtp>(pravella::test::home() + "/mails");
  ASSERT_GT(server_->port(), 0);
  {
    SettingsAnswer fill([this](MailSettingsDialog* d) {
      QTest::keyClicks(d->hostField(), "127.0.0.1");
      QTest::keyClicks(d->senderField(), "Me <me@example.org>");
      d->portField()->setValue(server_->port());
      d->securityField()->setCurrentIndex(int(mail::Security::None));
      SettingsAnswer::press(d, QDialogButtonBox::Ok);
    });
    mail->trigger();
    EXPECT_EQ(fill.shown, 1);
  }
  EXPECT_TRUE(mail::readMailSettings().configured());
  EXPECT_TRUE(sheet().mailSheetView()->isVisible());
  EXPECT_EQ(toggle_, CalMail::kToggleNumber);
  // The memo's selection, "text", became the body.
  EXPECT_EQ(sheet().textField()->toPlainText(), "text");
  // With an account the item asks nothing: it closes the open sheet, and a send goes through.
  sheet().mailToField()->setEditText("ann@example.org");
  QSignalSpy done(&sheet(), &CalMail::deliveryFinished);
  sheet().sendMailAction();
  ASSERT_TRUE(done.wait(60000));
  EXPECT_TRUE(done.first().first().toBool());
  {
    // shown staying 0 proves a configured account opens no dialog; this trigger only closes the
    // open sheet.
    SettingsAnswer none([](MailSettingsDialog* d) { SettingsAnswer::press(d, QDialogButtonBox::Cancel); });
    mail->trigger();
    EXPECT_EQ(none.shown, 0);
    EXPECT_FALSE(sheet().mailSheetView()->isVisible());
  }
  // "Mail Settings…" shows the stored account, without a reason line.
  SettingsAnswer settings([](MailSettingsDialog* d) {
    EXPECT_EQ(d->hostField()->text(), "127.0.0.1");
    SettingsAnswer::press(d, QDialogButtonBox::Cancel);
  });
  menuItem(tools, "Mail Settings…")->trigger();
  EXPECT_EQ(settings.shown, 1);
  // One empty entry means the dialog showed once with its reason line hidden.
  EXPECT_EQ(settings.reasons, QStringList{QString()});
}

// A damaged settings file is no account never set: the dialog and the sheet's menu item say it
// could not be read and where it was kept, and the file stays, byte-exact, beside its place.
TEST_F(MailSheet, DamagedSettingsAreReportedAndKept) {
  // A property list cut off mid-string, so it cannot be parsed.
  const QByteArray damaged =
      "<?xml version=\"1.0\"?>\n<plist version=\"1.0\">\n<dict><key>host</key><string>smtp.ex";
  const QString folder = QFileInfo(mail::settingsPath()).absolutePath();
  ASSERT_TRUE(QDir().mkpath(folder));
  ASSERT_TRUE(pravella::writeFileAtomically(mail::settingsPath(), damaged));
  // Taken after the damaged file is written, so changedOnly can check that only the settings file
  // and its kept copy differ afterwards.
  const auto before = pravella::test::FolderSnapshot::of(folder);
  QMenu tools;
  sheet().addMenuActions(&tools);
  const QString kept = mail::settingsPath() + ".damaged";
  // Both items read the same file; after the first moves it aside, the second must still give the
  // same reason and the same kept path.
  for (const char* item : {"Mail Settings…", "M&ail"}) {
    SCOPED_TRACE(item);
    SettingsAnswer cancel([](MailSettingsDialog* d) {
      EXPECT_EQ(d->hostField()->text(), "");
      SettingsAnswer::press(d, QDialogButtonBox::Cancel);
    });
    menuItem(tools, item)->trigger();
    ASSERT_EQ(cancel.shown, 1);
    const QString reason = cancel.reasons.first();
    EXPECT_TRUE(reason.startsWith("The mail settings could not be read. The settings file \"" +
                                  mail::settingsPath() +
                                  "\" cannot be used (it is not a valid property list"))
        << reason.toStdString();
    EXPECT_TRUE(reason.contains("it was kept as \"" + kept + "\"")) << reason.toStdString();
  }
  EXPECT_FALSE(sheet().mailSheetView()->isVisible());
  QFile file(kept);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.readAll(), damaged);
  EXPECT_TRUE(before.changedOnly({"mailSettings.plist", "mailSettings.plist.damaged"}));
}

TEST_F(MailSheet, OpensOnlyWhenConfiguredAndCopiesTheMemoSelectionAtTheInsertionPoint) {
  selectInMemo("memo text here", 5, 9);
  configure();
  // The global is put back at once so no later open is blocked.
  SheetCanOpen = 0;
  sheet().openMailSheetAction();
  SheetCanOpen = 1;
  EXPECT_FALSE(sheet().mailSheetView()->isVisible());

  // Position 5 of "Dear ," is before the comma, so the copied "text" gives "Dear text,".
  sheet().textField()->setPlainText("Dear ,");
  QTextCursor at(sheet().textField()->document());
  at.setPosition(5);
  sheet().textField()->setTextCursor(at);
  sheet().openMailSheetAction();
  EXPECT_TRUE(sheet().mailSheetView()->isVisible());
  EXPECT_EQ(toggle_, CalMail::kToggleNumber);
  EXPECT_EQ(sheet().textField()->toPlainText(), "Dear text,");
  sheet().openMailSheetAction();  // open: closes every side view
  EXPECT_FALSE(sheet().mailSheetView()->isVisible());
  // Counts every closeAllToggleView call made so far.
  EXPECT_EQ(closes_, 2);
  memo_.moveCursor(QTextCursor::End);  // no selection: the body stays
  sheet().openMailSheetAction();
  EXPECT_EQ(sheet().textField()->toPlainText(), "Dear text,");
}

TEST_F(MailSheet, TwoSendsToOneAddresseeArriveAndLeaveItOnceAndFirst) {
  configure();
  // The list starts as bob, ann; sending to bob, carol, bob moves each addressee to the end, once,
  // leaving ann, carol, bob.
  ASSERT_TRUE(mail::writeAddressList({"bob@example.org", "ann@example.org"}).ok);
  sheet().textField()->setPlainText(QString::fromUtf8("こんにちは"));
  ASSERT_TRUE(send("bob@example.org", "First", "hidden@example.org"));
  ASSERT_TRUE(send("carol@example.org", "Second"));
  ASSERT_TRUE(send("bob@example.org", "Third"));
  EXPECT_EQ(sounds_, (QStringList{"Ping", "Ping", "Ping"}));
  EXPECT_EQ(dialogs_->asked.count("Mail delvery succeeded !: "), 3);
  EXPECT_EQ(mail::readAddressList(), (QStringList{"ann@example.org", "carol@example.org", "bob@example.org"}));
  // The combo box shows the list newest first: bob at index 0, ann at index 2.
  ASSERT_EQ(sheet().numberOfItemsInComboBox(), 3);
  EXPECT_EQ(sheet().mailToField()->itemText(0), "bob@example.org");
  EXPECT_EQ(sheet().comboBoxObjectValueForItemAtIndex(2), "ann@example.org");
  EXPECT_EQ(sheet().mailToField()->currentText(), "bob@example.org");  // the fields keep their text

  const QStringList stored = server_->messages();
  ASSERT_EQ(stored.size(), 3);
  // The blind copy is in the envelope only; the next check shows it is absent from the text.
  EXPECT_EQ(LoopbackSmtp::recipientsOf(stored.first()), (QStringList{"bob@example.org", "hidden@example.org"}));
  const QByteArray first = LoopbackSmtp::read(stored.first());
  EXPECT_TRUE(first.contains("\r\nTo: bob@example.org\r\n"));
  EXPECT_TRUE(first.contains("\r\nSubject: First\r\n"));
  EXPECT_FALSE(first.contains("hidden"));
  // A non-ASCII body goes as base64 of its UTF-8 bytes, with a CRLF ending, so that encoding
  // appears verbatim.
  EXPECT_TRUE(first.contains(QString::fromUtf8("こんにちは\r\n").toUtf8().toBase64()));
}

TEST_F(MailSheet, ARefusedSendAlertsAndStoresNothing) {
  configure();
  ASSERT_FALSE(send("refuse@example.org", "No"));
  EXPECT_EQ(sounds_, QStringList{"Basso"});
  ASSERT_EQ(dialogs_->asked.size(), 1);
  EXPECT_TRUE(dialogs_->asked.first().startsWith("Mail delver failed !: Sorry !\n"));
  EXPECT_TRUE(server_->messages().isEmpty());
  // A refused send remembers no addressee, so the list file is never created and the combo stays
  // empty.
  EXPECT_FALSE(QFileInfo::exists(mail::addressListPath()));
  EXPECT_EQ(sheet().numberOfItemsInComboBox(), 0);
  EXPECT_EQ(sheet().mailToField()->currentText(), "refuse@example.org");
}

TEST_F(MailSheet, ALineBreakInAHeaderFieldSendsNothingAndNamesTheField) {
  configure();
  const struct {
    const char* to;
    const char* subject;
    const char* bcc;
    const char* named;
  } cases[] = {
      {"ann@example.org\nBcc: evil@example.org", "s", "", "The To field"},
      {"ann@example.org", "Hi\r\nX-Injected: yes", "", "The Subject field"},
      {"ann@example.org", "s", "b@example.org\rRCPT TO:<evil@example.org>", "The Bcc field"},
  };
  for (const auto& c : cases) {
    // Cleared for each case, so exactly one alert per case is checked.
    dialogs_->asked.clear();
    EXPECT_FALSE(send(c.to, c.subject, c.bcc)) << c.named;
    // Nothing is left in flight after a refusal made before sending.
    EXPECT_FALSE(sheet().sending());
    ASSERT_EQ(dialogs_->asked.size(), 1);
    EXPECT_TRUE(dialogs_->asked.first().startsWith("Mail delver failed !: Sorry !\n"));
    EXPECT_TRUE(dialogs_->asked.first().contains(c.named)) << dialogs_->asked.first().toStdString();
  }
  EXPECT_EQ(sounds_, (QStringList{"Basso", "Basso", "Basso"}));
  // A good send afterwards is the first and only message the server holds.
  ASSERT_TRUE(send("ann@example.org", "Fine"));
  const QStringList stored = server_->messages();
  ASSERT_EQ(stored.size(), 1);
  EXPECT_FALSE(LoopbackSmtp::read(stored.first()).contains("evil"));
  // Only the address of the send that succeeded is remembered.
  EXPECT_EQ(mail::readAddressList(), QStringList{"ann@example.org"});
}

TEST_F(MailSheet, TheSettingsDialogWritesWhatItChecks) {
  MailSettingsDialog dialog;
  dialog.hostField()->setText("smtp.example.org/x");
  dialog.senderField()->setText("me@example.org");
  // A host with a path fails the dialog's check: it stays rejected, raises one alert and writes
  // nothing.
  dialog.accept();
  EXPECT_EQ(dialog.result(), QDialog::Rejected);
  ASSERT_EQ(dialogs_->asked.size(), 1);
  EXPECT_FALSE(QFileInfo::exists(mail::settingsPath()));

  dialog.hostField()->setText(" smtp.example.org ");
  dialog.portField()->setValue(2525);
  dialog.securityField()->setCurrentIndex(int(mail::Security::None));
  dialog.userField()->setText("me");
  dialog.passwordField()->setText("secret");
  dialog.accept();
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  const mail::MailSettings s = mail::readMailSettings();
  // Blanks around the host are trimmed before saving.
  EXPECT_EQ(s.host, "smtp.example.org");
  EXPECT_EQ(s.port, 2525);
  EXPECT_EQ(s.security, mail::Security::None);
  EXPECT_EQ(s.password, "secret");
  // The password is kept in its own file, readable by the owner only.
  EXPECT_EQ(modeOf(mail::passwordPath()), 0600u);
  MailSettingsDialog again;
  // settings() gives back what setSettings put in, sender and user included.
  again.setSettings(s);
  EXPECT_EQ(again.settings().sender, "me@example.org");
  EXPECT_EQ(again.settings().user, "me");
}

}  // namespace
