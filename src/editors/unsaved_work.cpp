#include "editors/unsaved_work.h"

#include <QDate>
#include <algorithm>
#include <vector>

#include "editors/edit_journal.h"
#include "platform/end_saves.h"
#include "platform/paths.h"

namespace pravella {

namespace {

std::vector<UnsavedWork*>& list() {
  static std::vector<UnsavedWork*> views;
  return views;
}

bool onList(const UnsavedWork* work) {
  return std::find(list().begin(), list().end(), work) != list().end();
}

}  // namespace

UnsavedWork::UnsavedWork(View view) : view_(std::move(view)) { list().push_back(this); }

UnsavedWork::~UnsavedWork() { list().erase(std::remove(list().begin(), list().end(), this), list().end()); }

bool UnsavedWork::putAllAside() {
  bool all = EditJournal::secureAll();
  // A save may make or take views: the list as it was, each while it is still there.
  const std::vector<UnsavedWork*> views = list();
  for (UnsavedWork* work : views)
    if (onList(work) && work->view_.putAside && work->view_.edited())
      all = work->view_.putAside() && all;
  return all;
}

bool UnsavedWork::saveAll(SaveMoment moment) {
  bool all = true;
  const std::vector<UnsavedWork*> views = list();
  for (UnsavedWork* work : views) {
    if (!onList(work)) continue;
    const View& view = work->view_;
    if (view.save && view.edited()) all = view.save(moment) && all;
    if (moment != SaveMoment::ViewsClose) endSaveDone(view.name);
  }
  return all;
}

QStringList UnsavedWork::names(bool heldOnly) {
  QStringList all;
  for (const UnsavedWork* work : list())
    if (!heldOnly || work->view_.edited()) all << work->view_.name;
  return all;
}

UnsavedText::UnsavedText(QTextDocument* document, UnsavedWork::View view, std::function<QString()> intended)
    : journal_(std::make_unique<EditJournal>(document, EditJournal::Source{view.edited, std::move(intended)},
                                             nullptr)),
      work_(std::move(view)) {}

UnsavedText::UnsavedText(QTextDocument* document, UnsavedWork::View view, const QString& dayDocument)
    : journal_(std::make_unique<EditJournal>(
          document,
          EditJournal::Source{view.edited, [dayDocument] { return documentOfToday(dayDocument); }, view.name},
          nullptr)),
      work_(std::move(view)) {}

UnsavedText::~UnsavedText() = default;

void UnsavedText::saved() { journal_->covered(); }

QString documentOfToday(const QString& name) {
  const QDate today = QDate::currentDate();
  return paths::dayFolder(today.year(), today.month(), today.day()) + QLatin1Char('/') + name +
         QStringLiteral(".rtfd");
}

}  // namespace pravella
