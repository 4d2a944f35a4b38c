/*
 * Holds, behind one mutex, what the application's end shares between the GUI thread and the last
 * limit's thread: the names still to be saved, whether the end's saves began, whether edits were
 * secured, the views holding unsaved text, and the documents whose edit was lost. Every exported
 * function takes that mutex, so any thread may read while another writes. forgetEndSaves resets
 * the list, begun and secured, but leaves unsaved views and lost documents as they are.
 */
#include "platform/end_saves.h"

#include <map>
#include <mutex>

namespace pravella {

namespace {

// Function-local statics are built on first use, so no cross-file static initialisation order
// matters.
std::mutex& savesMutex() {
  static std::mutex m;
  return m;
}

QStringList& left() {
  static QStringList names;
  return names;
}

bool& begun() {
  static bool flag = false;
  return flag;
}

bool& secured() {
  static bool flag = false;
  return flag;
}

QStringList& lost() {
  static QStringList documents;
  return documents;
}

struct Unsaved {
  std::string name;
  bool copied = false;
};

std::map<const void*, Unsaved>& unsaved() {
  static std::map<const void*, Unsaved> views;
  return views;
}

}  // namespace

void noteUnsavedView(const void* view, const QString& name, bool copied) {
  const std::lock_guard lock(savesMutex());
  // Noting a view again replaces its entry: one entry per view key.
  unsaved()[view] = Unsaved{name.toStdString(), copied};
}

void noteViewHoldsNothing(const void* view) {
  const std::lock_guard lock(savesMutex());
  unsaved().erase(view);
}

int unsavedViews() {
  const std::lock_guard lock(savesMutex());
  return static_cast<int>(unsaved().size());
}

std::string unsavedViewNames() {
  const std::lock_guard lock(savesMutex());
  std::string names;
  for (const auto& [view, held] : unsaved()) {
    if (!names.empty()) names += ", ";
    // Entries "" and "notes" (copied) give: a new text, "notes" (a copy is…), in key order.
    names += held.name.empty() ? std::string("a new text") : "\"" + held.name + "\"";
    if (held.copied) names += " (a copy is in the recovery folder, offered at the next start)";
  }
  return names;
}

void beginEndSaves(const QStringList& names) {
  const std::lock_guard lock(savesMutex());
  left() = names;
  begun() = true;
}

void forgetEndSaves() {
  const std::lock_guard lock(savesMutex());
  left().clear();
  begun() = false;
  secured() = false;
}

void noteEditsSecured() {
  const std::lock_guard lock(savesMutex());
  secured() = true;
}

bool editsSecured() {
  const std::lock_guard lock(savesMutex());
  return secured();
}

bool endSavesBegun() {
  const std::lock_guard lock(savesMutex());
  return begun();
}

void endSaveDone(const QString& name) {
  const std::lock_guard lock(savesMutex());
  // A name not in the list changes nothing.
  left().removeAll(name);
}

std::string endSavesLeft() {
  const std::lock_guard lock(savesMutex());
  return left().join(QStringLiteral(", ")).toStdString();
}

void noteLostEdit(const QString& document) {
  const std::lock_guard lock(savesMutex());
  // A document is listed once, however often its edit is lost.
  if (!lost().contains(document)) lost() << document;
}

void noteEditKept(const QString& document) {
  const std::lock_guard lock(savesMutex());
  lost().removeAll(document);
}

bool editsWereLost() {
  const std::lock_guard lock(savesMutex());
  return !lost().isEmpty();
}

}  // namespace pravella
