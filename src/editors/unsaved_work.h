#pragma once
// The one list of every view that may hold the user's unsaved work. Whatever ends or switches
// views walks it, so that no editor is left out: the end (Quit, the window's close button,
// the signals, the session's end) puts every view's work aside first and then saves each, Ctrl+S
// in the main window and every drawer that closes or gives way to another save them, and a text
// view on the list keeps a copy against a crash about two seconds after typing pauses
// (editors/edit_journal.h), which the next start offers. GUI thread.

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class QTextDocument;

namespace pravella {

class EditJournal;

// When the views on the list are asked to save.
enum class SaveMoment {
  ViewsClose,  // Ctrl+S in the main window, a drawer closing or another one opening
  Quit,        // Quit, File > Quit, the window's close button: a view may ask
  End,         // a signal or the session's end: nothing asks, nothing waits
};

class UnsavedWork {
 public:
  struct View {
    // As the end's console names it when its save did not come to an end.
    QString name;
    // It holds work not saved yet.
    std::function<bool()> edited;
    // Saves it where it belongs; false when it could not (it stays edited, and its copy
    // stays). None: its copy in the recovery folder is what keeps it.
    std::function<bool(SaveMoment)> save;
    // The end, before any save: its work into the recovery folder in the cheapest way; false
    // when it could not be. None: a text view's journal does it.
    std::function<bool()> putAside;
  };

  // On the list while it lives, in the order the views were made.
  explicit UnsavedWork(View view);
  ~UnsavedWork();
  UnsavedWork(const UnsavedWork&) = delete;
  UnsavedWork& operator=(const UnsavedWork&) = delete;

  const View& view() const { return view_; }

  // Every edited view's work into the recovery folder (the text views' journals too); false
  // when some could not be put there.
  static bool putAllAside();
  // Each edited view's save, in turn; false when one failed. At the end each is named done
  // (platform/end_saves.h) once its save returned.
  static bool saveAll(SaveMoment moment);
  // The names of the views on the list (`heldOnly`: of those that hold unsaved work now).
  static QStringList names(bool heldOnly = true);

 private:
  View view_;
};

// A text view on the list: its journal keeps its edits in the recovery folder, offered at the
// next start, until a save covers them (saved()). `intended` names the file its text belongs
// in.
class UnsavedText {
 public:
  UnsavedText(QTextDocument* document, UnsavedWork::View view, std::function<QString()> intended);
  // A view with no file of its own (the mail body, the tool drawer's text): its offered copy is
  // named as the view is (`view.name`), and a save of it makes the document `dayDocument` of
  // the day the copy was kept (documentOfToday).
  UnsavedText(QTextDocument* document, UnsavedWork::View view, const QString& dayDocument);
  ~UnsavedText();
  UnsavedText(const UnsavedText&) = delete;
  UnsavedText& operator=(const UnsavedText&) = delete;

  // What the view held is saved (or given up by the user): its copy goes.
  void saved();
  EditJournal& journal() { return *journal_; }

 private:
  std::unique_ptr<EditJournal> journal_;
  UnsavedWork work_;
};

// Where the text of a view with no file of its own goes when its offered copy is saved:
// "`name`.rtfd" in today's day folder.
QString documentOfToday(const QString& name);

}  // namespace pravella
