/*
 * Runs the mail drawer: To, Cc, Bcc and Subject fields over a body editor, whose unsent contents
 * are kept for recovery. After construction, awakeFromNib loads the remembered addressees and
 * hands the drawer to the host. Sending checks the fields and the account, builds the message, and
 * delivers it on one worker thread at a time. The handler of that thread's end re-enables Send and
 * either reports the failure or clears the unsaved state and remembers the To text.
 */
#include "net/mail/ui/cal_mail.h"

#include <QComboBox>
#include <QDateTime>
#include <QDockWidget>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTextDocument>
#include <QTextEdit>
#include <QThread>
#include <QVBoxLayout>

#include <memory>

#include "diary/diary_globals.h"
#include "editors/ui/guarded_text_edit.h"
#include "editors/ui/unsaved_fields.h"
#include "editors/unsaved_work.h"
#include "net/mail/address_list.h"
#include "net/mail/mail_message.h"
#include "net/mail/mail_settings.h"
#include "net/mail/smtp_delivery.h"
#include "net/mail/ui/mail_settings_dialog.h"
#include "platform/console_log.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/selected_text.h"
#include "platform/ui/sound_player.h"

namespace mail = pravella::mail;

namespace {

// The body as the mail's text: paragraphs as line ends, pictures and other attachments left out.
QString plainBody(const QTextEdit* view) {
  // toPlainText gives the object replacement character where a picture or other object sits;
  // dropping it leaves only the text.
  QString text = view->toPlainText();
  text.remove(QChar::ObjectReplacementCharacter);
  return text;
}

}  // namespace

CalMail::CalMail(Host host, QObject* parent) : QObject(parent), host_(std::move(host)) { buildDrawer(); }

CalMail::~CalMail() {
  // A send in flight finishes first: its thread must not outlive what it reports to.
  if (worker_) {
    worker_->wait();
    delete worker_;
  }
  // The drawer is made without a parent, so it is deleted here.
  delete drawer_;
}

void CalMail::buildDrawer() {
  drawer_ = new QDockWidget(tr("Mail"));
  drawer_->setObjectName(QStringLiteral("mailSheet"));
  auto* body = new QWidget;
  auto* layout = new QVBoxLayout(body);
  auto* form = new QFormLayout;
  mailTo_ = new QComboBox;
  mailTo_->setObjectName(QStringLiteral("mailToField"));
  // The combo box adds no typed address to its list itself; only a successful send adds one,
  // through addAddress.
  mailTo_->setEditable(true);
  mailTo_->setInsertPolicy(QComboBox::NoInsert);
  connect(mailTo_, &QComboBox::activated, this, [this] { selectAddressAction(); });
  cc_ = new QLineEdit;
  cc_->setObjectName(QStringLiteral("mailCcField"));
  bcc_ = new QLineEdit;
  bcc_->setObjectName(QStringLiteral("mailBccField"));
  subject_ = new QLineEdit;
  subject_->setObjectName(QStringLiteral("mailSubjectField"));
  form->addRow(tr("To:"), mailTo_);
  form->addRow(tr("Cc:"), cc_);
  form->addRow(tr("Bcc:"), bcc_);
  form->addRow(tr("Subject:"), subject_);
  layout->addLayout(form);
  body_ = new pravella::GuardedTextEdit;
  body_->setObjectName(QStringLiteral("mailTextField"));
  layout->addWidget(body_, 1);
  auto* buttons = new QHBoxLayout;
  // Makes a button that calls the given member action and returns it, so that Send can be kept and
  // switched off during a send.
  const auto button = [this, buttons](const QString& title, void (CalMail::*action)()) {
    auto* b = new QPushButton(title);
    connect(b, &QPushButton::clicked, this, [this, action] { (this->*action)(); });
    buttons->addWidget(b);
    return b;
  };
  button(tr("Copy Memo"), &CalMail::copyMemoAction);
  button(tr("Close"), &CalMail::closeAction);
  buttons->addStretch(1);
  send_ = button(tr("Send"), &CalMail::sendMailAction);
  layout->addLayout(buttons);
  drawer_->setWidget(body);
  drawer_->hide();
  // A body not sent yet has no file: its copy in the recovery folder keeps it against a crash
  // and past the end, and the next start offers it (saved, it becomes a document of the day).
  QTextDocument* text = body_->document();
  // The new document starts unmodified, and the view below counts the body as work only while it
  // is modified and not empty; the QPointer guards against a deleted document.
  text->setModified(false);
  bodyText_ = std::make_unique<pravella::UnsavedText>(
      text,
      pravella::UnsavedWork::View{
          QStringLiteral("the mail body"),
          [text = QPointer<QTextDocument>(text)] { return text && text->isModified() && !text->isEmpty(); },
          {},
          {}},
      QStringLiteral("Mail"));
  // The addressees and the subject, kept as the body is.
  fields_ = std::make_unique<pravella::UnsavedFields>(QStringLiteral("the mail's addressees and subject"),
                                                      QStringLiteral("Mail Addressees"));
  // The combo box's own line edit is registered, since To is typed there.
  fields_->add(tr("To"), mailTo_->lineEdit());
  fields_->add(tr("Cc"), cc_);
  fields_->add(tr("Bcc"), bcc_);
  fields_->add(tr("Subject"), subject_);
}

void CalMail::awakeFromNib() {
  addressArray_ = mail::readAddressList();
  reloadComboBox();
  if (host_.addSideView) host_.addSideView(drawer_);
}

// The combo lists the stored array newest first: with [a, b, c], index 0 gives c and index 2 gives
// a; an index outside the array gives an empty string.
QString CalMail::comboBoxObjectValueForItemAtIndex(int index) const {
  if (index < 0 || index >= addressArray_.size()) return QString();
  return addressArray_.at(addressArray_.size() - 1 - index);
}

void CalMail::reloadComboBox() {
  // clear() also empties the edit text, so what was typed is put back afterwards.
  const QString typed = mailTo_->currentText();
  mailTo_->clear();
  for (int i = 0; i < numberOfItemsInComboBox(); ++i) mailTo_->addItem(comboBoxObjectValueForItemAtIndex(i));
  mailTo_->setEditText(typed);
}

void CalMail::addMenuActions(QMenu* menu) {
  QAction* sheet = menu->addAction(tr("M&ail"));
  sheet->setObjectName(QStringLiteral("mailSheetAction"));
  connect(sheet, &QAction::triggered, this, [this] { openMailSheetAction(); });
  QAction* settings = menu->addAction(tr("Mail Settings…"));
  settings->setObjectName(QStringLiteral("mailSettingsAction"));
  connect(settings, &QAction::triggered, this,
          [this] { MailSettingsDialog::editMailSettings(host_.dialogParent); });
}

void CalMail::openMailSheetAction() {
  if (SheetCanOpen.load() == 0) return;
  if (!mail::readMailSettings().configured()) {
    // Nothing to send through yet: the settings come first, the sheet once they are written.
    const bool written = MailSettingsDialog::editMailSettings(
        host_.dialogParent, tr("Mail needs an account to send through: fill in at least the server and the "
                               "sender, then the mail sheet opens."));
    // Settings are read again, since the dialog may close without writing them or write them
    // without a host or sender.
    if (!written || !mail::readMailSettings().configured()) return;
  }
  // The action toggles: a visible drawer is hidden after the host's closeAllToggleView runs.
  if (drawer_->isVisible()) {
    if (host_.closeAllToggleView) host_.closeAllToggleView();
    drawer_->hide();
    return;
  }
  if (host_.closeAllToggleView) host_.closeAllToggleView();
  drawer_->show();
  // Each opening inserts the document's current selection at the body's cursor.
  copyMemoAction();
  if (host_.setToggleStatus) host_.setToggleStatus(kToggleNumber);
}

void CalMail::closeAction() {
  if (host_.closeAllToggleView) host_.closeAllToggleView();
  drawer_->hide();
}

void CalMail::copyMemoAction() {
  if (!host_.documentView) return;
  QString selected = pravella::selectedPlainText(host_.documentView);
  selected.remove(QChar::ObjectReplacementCharacter);
  if (!selected.isEmpty()) body_->textCursor().insertText(selected);
}

void CalMail::sendMailAction() {
  if (worker_) return;  // one send at a time; the button is off meanwhile
  const mail::MailFields fields{mailTo_->currentText(), cc_->text(), bcc_->text(), subject_->text()};
  // Checks run in this order and the first failure stops the send: line breaks in the fields, an
  // account that could not be read, a missing account, unusable settings, no addressee.
  if (const QString field = mail::fieldWithLineBreak(fields); !field.isEmpty())
    return failed(tr("The %1 field holds a line break; nothing was sent.").arg(field));
  const mail::MailSettings settings = mail::readMailSettings();
  // An unreadable settings file leaves the fields empty, so its stated problem is shown instead of
  // the plain missing-account message.
  if (!settings.configured() && !settings.problem.isEmpty())
    return failed(tr("The mail settings could not be read. ") + settings.problem +
                  tr(" (Tools > Mail Settings…)"));
  if (!settings.configured()) return failed(tr("No mail account is set (Tools > Mail Settings…)."));
  if (const QString problem = mail::settingsProblem(settings); !problem.isEmpty())
    return failed(problem + tr(" (Tools > Mail Settings…)"));
  const QStringList recipients = mail::recipients(fields);
  if (recipients.isEmpty()) return failed(tr("There is no addressee."));
  // The message is built here, on the calling thread, from the body as it is now; later edits do
  // not reach it.
  const QByteArray message =
      mail::buildMimeMessage(settings.sender, fields, plainBody(body_), QDateTime::currentDateTime());

  auto result = std::make_shared<mail::DeliveryResult>();
  // The thread works on captured copies and touches no widget; result is shared so it outlives the
  // thread's lambda until the finished handler reads it.
  worker_ = QThread::create([settings, recipients, message, result] {
    *result = mail::deliverMessage(settings, recipients, message);
  });
  // With this as context the handler runs in this object's thread, where the widgets may be
  // touched.
  connect(worker_, &QThread::finished, this, [this, result, fields] {
    // deleteLater, since the thread's own finished signal is being handled here.
    worker_->deleteLater();
    worker_ = nullptr;
    send_->setEnabled(true);
    if (!result->ok) return failed(result->error);
    // Sent: the body and the fields it went with are no longer work that could be lost.
    body_->document()->setModified(false);
    bodyText_->saved();
    // These sounds speak whatever the sound switch says.
    pravella::playSound(QStringLiteral("Ping"));
    // An empty To (a mail to blind copies only) leaves nothing worth offering again.
    if (!fields.to.trimmed().isEmpty()) addAddress(fields.to);
    fields_->used(mailTo_->lineEdit(), fields.to);
    fields_->used(cc_, fields.cc);
    fields_->used(bcc_, fields.bcc);
    fields_->used(subject_, fields.subject);
    pravella::dialogs::alert(host_.dialogParent, QStringLiteral("Mail delvery succeeded !"), QString(),
                             QStringLiteral("Ok"));
    emit deliveryFinished(true);
  });
  send_->setEnabled(false);
  worker_->start();
}

// Every failure, whether found before sending or reported by delivery, plays a sound, logs to the
// console, shows an alert and emits deliveryFinished(false).
void CalMail::failed(const QString& reason) {
  pravella::playSound(QStringLiteral("Basso"));
  showErrMessageToConsole(("Mail not sent: " + reason + '\n').toStdString());
  pravella::dialogs::alert(host_.dialogParent, QStringLiteral("Mail delver failed !"),
                           QStringLiteral("Sorry !\n") + reason, QStringLiteral("Ok"));
  emit deliveryFinished(false);
}

void CalMail::addAddress(const QString& text) {
  // The text moves to the list's newest place, so it heads the combo box after the reload.
  addressArray_ = mail::withAddress(addressArray_, text);
  reloadComboBox();
  // The list is a convenience: a failed write costs only the remembered addressee.
  if (const pravella::WriteResult written = mail::writeAddressList(addressArray_); !written)
    showErrMessageToConsole((written.error + '\n').toStdString());
}
