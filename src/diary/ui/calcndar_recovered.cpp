// The edits kept in the recovery folder, offered at the start: each says what happened to it,
// and is opened where it can be shown (the memo sheet for a text, the table drawer for a
// table), moved where the user chooses, or left there for later. Of several copies of one
// document only the newest is offered.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>

#include "diary/day_documents.h"
#include "diary/day_folders.h"
#include "diary/ui/calcndar.h"
#include "diary/ui/side_view_drawers.h"
#include "editors/recovered_edits.h"
#include "editors/ui/cal_option.h"
#include "platform/bounded_read.h"
#include "platform/notification_center.h"
#include "platform/paths.h"
#include "platform/rich_text_file.h"
#include "tools/text/sheet_table.h"

namespace {

QString kept(const pravella::RecoveredEdit& edit) {
  return QLocale::system().toString(edit.kept, QLocale::ShortFormat);
}

// Where a copy can be shown, and why not when it cannot.
struct Opening {
  enum Where { MemoSheet, TableDrawer, Nowhere } where = Nowhere;
  QString table;  // the table of a table copy
  QString whyNot;
};

// The first bytes of a rich text. A file that cannot be read at all gives the system's reason
// in `whyNot` (a pipe or a device is never opened: it would wait).
bool startsAsRichText(const QString& file, QString& whyNot) {
  const pravella::BoundedRead head = pravella::readRegularFileHead(file, 5);
  if (!head) {
    const qsizetype colon = head.error.indexOf(QLatin1String("\": "));
    whyNot = QStringLiteral("it cannot be read: ") + (colon < 0 ? head.error : head.error.mid(colon + 3));
    if (whyNot.endsWith(u'.')) whyNot.chop(1);  // it stands in brackets in the question
    return false;
  }
  return head.data == "{\\rtf";
}

Opening openingOf(const QString& copy) {
  Opening opening;
  const QFileInfo info(copy);
  const QString ext = pravella::fileExtension(info.fileName()).toLower();
  if (info.isDir() && ext == QLatin1String("tbld")) {
    // Tables are kept one in a copy; the first that reads is shown.
    QStringList names = QDir(copy).entryList({QStringLiteral("*.col")}, QDir::Files, QDir::Name);
    for (QString name : names) {
      name.chop(4);
      pravella::sheet::SheetTable table;
      if (pravella::sheet::validName(name) && table.load(copy, name, pravella::settings_files::WhenUnusable::LeaveAlone)) {
        opening.where = Opening::TableDrawer;
        opening.table = name;
        return opening;
      }
    }
    opening.whyNot = QStringLiteral("it holds no whole table");
    return opening;
  }
  QString unreadable;
  const bool richText =
      startsAsRichText(info.isDir() ? copy + QLatin1Char('/') + QLatin1String(pravella::kRtfdTextName) : copy,
                       unreadable);
  const bool plainText = ext == QLatin1String("txt") || ext == QLatin1String("text");
  if (richText || (plainText && unreadable.isEmpty())) {
    opening.where = Opening::MemoSheet;
    return opening;
  }
  opening.whyNot = unreadable.isEmpty() ? QStringLiteral("it is neither a text nor a table") : unreadable;
  return opening;
}

// What happened, in the words of the question; `subject` names the edit with its quotes.
QString whatHappened(const pravella::RecoveredEdit& edit, const QString& subject) {
  // A view with no file of its own (the mail body) belonged nowhere: the document a save of
  // the copy makes never was.
  if (!edit.what.isEmpty()) {
    if (edit.reason == pravella::RecoveryReason::Unsaved)
      return QStringLiteral(
                 "Pravella ended while %1 held text kept nowhere else. The text, as it was on %2, was "
                 "kept in %3.")
          .arg(edit.what, kept(edit), edit.path);
    return QStringLiteral("Text of %1 was kept in %2 on %3.").arg(edit.what, edit.path, kept(edit));
  }
  const QString belonged = edit.intended.isEmpty() ? QStringLiteral("its place is not known") : edit.intended;
  switch (edit.reason) {
    case pravella::RecoveryReason::Unsaved:
      return QStringLiteral(
                 "Pravella ended before an edit of %1 was saved where it belongs (%2). The edit, as it "
                 "was on %3, was kept in %4.")
          .arg(subject, belonged, kept(edit), edit.path);
    case pravella::RecoveryReason::FailedSave:
      return QStringLiteral(
                 "An edit of %1 could not be saved where it belongs (%2) on %3. It was kept in %4.")
          .arg(subject, belonged, kept(edit), edit.path);
    case pravella::RecoveryReason::Trashed: {
      QString sentence = QStringLiteral(
                             "%1 (%2) went to the Trash while it held changes not saved. The changes, "
                             "as they were on %3, were kept in %4.")
                             .arg(subject, belonged, kept(edit), edit.path);
      sentence[0] = sentence[0].toUpper();
      return sentence;
    }
    case pravella::RecoveryReason::Unknown:
      break;
  }
  return QStringLiteral("An edit of %1 was not saved where it belongs (%2). It was kept in %3 on %4.")
      .arg(subject, belonged, edit.path, kept(edit));
}

}  // namespace

void Calcndar::offerRecoveredEdits() { offerRecoveredEdits(pravella::recoveredEditsToOffer()); }

void Calcndar::offerRecoveredEdits(QList<pravella::RecoveredEdit> edits) {
  // The holds of the copies not asked about go with `edits`.
  for (pravella::RecoveredEdit& edit : edits) {
    if (endingUnattended_) return;
    if (!QFileInfo::exists(edit.path)) continue;  // saved or moved since the start
    // Named as its copy is: without the blanks a first line may begin with.
    const QString name = pravella::documentDisplayName(
                             QFileInfo(edit.intended.isEmpty() ? edit.path : edit.intended).fileName())
                             .trimmed();
    const Opening opening = openingOf(edit.path);
    const QString subject = opening.where == Opening::TableDrawer
                                ? QStringLiteral("the table \"%1\" of \"%2\"")
                                      .arg(opening.table, pravella::withoutExtension(name))
                                : QStringLiteral("\"%1\"").arg(name);
    // Only the newest copy of a document is offered; the older ones stay where they are.
    const QString older = edit.older.isEmpty()
                              ? QString()
                              : QStringLiteral("\nOlder copies of it stay in the recovery folder: %1.")
                                    .arg(edit.older.join(QStringLiteral(", ")));
    const QString happened = whatHappened(edit, subject) + older + QLatin1Char('\n');
    if (opening.where == Opening::Nowhere) {
      // Only what can be done is offered; Escape and closing leave it for later.
      const int answer = alert(QStringLiteral("Recovered Edit"),
                               happened + QStringLiteral("It cannot be opened here (%1): move it where you "
                                                         "choose, or leave it there for later.")
                                              .arg(opening.whyNot),
                               {QStringLiteral("Later"), QStringLiteral("Move\u2026")}, 0);
      if (answer == 1) moveRecoveredEdit(edit);
      edit.held.reset();
      continue;
    }
    const QString where = opening.where == Opening::TableDrawer ? QStringLiteral("the table drawer")
                                                                : QStringLiteral("the memo sheet");
    // Return opens it; Escape and closing leave it for later, the answer that changes nothing.
    const int answer = alert(
        QStringLiteral("Recovered Edit"),
        happened + QStringLiteral("Open it in %1, move it where you choose, or leave it there for later.")
                       .arg(where),
        {QStringLiteral("Open"), QStringLiteral("Later"), QStringLiteral("Move\u2026")}, 1);
    if (answer == 2) moveRecoveredEdit(edit);
    if (answer != 0) {
      edit.held.reset();
      continue;
    }
    // One at a time: the others are offered at the next start.
    bool shown = false;
    if (opening.where == Opening::TableDrawer) {
      shown = pravella::NotificationCenter::defaultCenter()
                  .post(QStringLiteral("sheetTableOpenRecovered"), {}, {edit.path, opening.table})
                  .toBool();
    } else {
      openDocumentOnMemo(edit.path);
      shown = calendarOption_ && memoSheet_->isVisible() && calendarOption_->showsRecoveredEdit(edit.path);
    }
    if (!shown)
      alert(QStringLiteral("Can't open the recovered edit !"),
            QStringLiteral("%1 could not be shown in %2; it stays in the recovery folder.")
                .arg(edit.path, where),
            {QStringLiteral("OK")});
    return;
  }
}

void Calcndar::moveRecoveredEdit(const pravella::RecoveredEdit& edit) {
  const QString ext = pravella::fileExtension(QFileInfo(edit.path).fileName());
  const QFileInfo intended(edit.intended);
  const QString folder =
      !edit.intended.isEmpty() && intended.absoluteDir().exists() ? intended.absolutePath() : dayFolder();
  const QString proposed = pravella::withoutExtension(
      edit.intended.isEmpty() ? QFileInfo(edit.path).fileName() : intended.fileName());
  for (;;) {
    QString chosen = savePanel_(QStringLiteral("Move Recovered Edit"), folder, proposed);
    if (chosen.isEmpty()) return;  // it stays for later
    if (!ext.isEmpty() && pravella::fileExtension(QFileInfo(chosen).fileName()) != ext)
      chosen += QLatin1Char('.') + ext;
    const pravella::WriteResult moved = pravella::moveRecoveredEdit(edit, chosen);
    if (moved) {
      showDiaryFiles();
      return;
    }
    alert(QStringLiteral("Can't move the recovered edit !"), moved.error, {QStringLiteral("OK")});
  }
}

QString Calcndar::choosePlaceForRecoveredEdit(const QString& document,
                                              std::shared_ptr<pravella::ProvisionalDayFolder>* day) {
  const QFileInfo belonged(document);
  const QString proposed =
      document.isEmpty() ? QString() : pravella::withoutExtension(belonged.fileName()).trimmed();
  if (!document.isEmpty() && belonged.absoluteDir().exists())
    return chooseNewDocumentPath(belonged.absolutePath(), proposed);
  // A memo never saved on its day finds that day without a folder: the panel opens there all
  // the same, not on the day shown now. Only a diary document has a day; any other goes to the
  // day shown.
  const std::optional<pravella::DayOfPath> own =
      document.isEmpty() ? std::nullopt : pravella::dayOfDiaryDocument(document);
  const QDate date = own ? QDate(own->year, own->month, own->day) : selectedDay_;
  auto provisional = std::make_shared<pravella::ProvisionalDayFolder>(date.year(), date.month(), date.day());
  const QString folder = pravella::paths::dayFolder(date.year(), date.month(), date.day());
  if (!provisional->ok()) {
    alert(QStringLiteral("Can't create a diary folder !"), folder, {QStringLiteral("OK")});
    return {};
  }
  const QString chosen = chooseNewDocumentPath(folder, proposed);
  if (day && !chosen.isEmpty()) *day = std::move(provisional);
  return chosen;
}
