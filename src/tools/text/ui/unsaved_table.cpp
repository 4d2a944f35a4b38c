#include "tools/text/ui/unsaved_table.h"

#include <QFileInfo>

#include "editors/edit_journal.h"
#include "editors/recovered_edits.h"
#include "platform/console_log.h"

UnsavedTable::UnsavedTable(std::function<Open()> open, std::function<bool(pravella::SaveMoment)> save,
                           std::function<bool()> keepRecovered, QObject* parent)
    : QObject(parent), open_(std::move(open)), keepRecovered_(std::move(keepRecovered)) {
  pause_.setSingleShot(true);
  pause_.setInterval(pravella::EditJournal::kPauseMs);
  connect(&pause_, &QTimer::timeout, this, [this] { keepNow(); });
  work_ = std::make_unique<pravella::UnsavedWork>(pravella::UnsavedWork::View{
      QStringLiteral("the table drawer"), [this] { return open_().edited; }, std::move(save),
      [this] { return keepNow(); }});
}

// Whatever it holds stays for the next start.
UnsavedTable::~UnsavedTable() = default;

void UnsavedTable::changed() {
  const Open open = open_();
  if (!open.edited) {
    pause_.stop();
    dropCopy();
    return;
  }
  pause_.start();
}

bool UnsavedTable::keepNow() {
  pause_.stop();
  const Open open = open_();
  if (!open.edited || !open.table) return true;
  if (open.recovered) return keepRecovered_();
  const bool sameTable = copyFor_ == open.folder && copyName_ == open.name;
  if (sameTable && copied_ == *open.table && QFileInfo::exists(copy_)) return true;
  const pravella::sheet::SheetTable table = *open.table;
  const QString name = open.name;
  // Written over the copy there, as the text views' copies are.
  const pravella::Recovery kept = pravella::writeRecoveryCopy(
      open.folder, sameTable ? copy_ : QString(), QStringLiteral("tbld"),
      [&table, &name](const QString& path) { return table.save(path, name); });
  if (!kept.ok) {
    showErrMessageToConsole(QStringLiteral("Pravella: unsaved edits of the table \"%1\" of %2 could not be kept "
                                           "in the recovery folder: %3\n")
                                .arg(name, open.folder, kept.error)
                                .toStdString());
    return false;
  }
  if (!copy_.isEmpty() && copy_ != kept.path) pravella::removeRecoveryCopy(copy_);
  copy_ = kept.path;
  copyFor_ = open.folder;
  copyName_ = name;
  copied_ = table;
  return true;
}

void UnsavedTable::dropCopy() {
  if (copy_.isEmpty()) return;
  pravella::removeRecoveryCopy(copy_);
  copy_.clear();
  copyFor_.clear();
  copyName_.clear();
  copied_ = pravella::sheet::SheetTable();
}
