#pragma once
// The copy against a kill of a view whose work is no text (the table drawer's table, the movie
// builder's frames), as a text view's journal keeps one of its text (edit_journal.h). About two
// seconds after the work last changed (at the latest ten seconds after it began to change) it
// is taken as it stands on the GUI thread and written into the recovery folder on a thread of
// its own, replacing the view's earlier copy of the same work; a kill then leaves it to be
// offered at the next start. Nothing is written while the copy there holds the work already; a
// change during a write waits for it to end. The copy goes once the view holds nothing unsaved.
// GUI thread.

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>
#include <functional>
#include <memory>
#include <optional>

#include "platform/atomic_file.h"

namespace pravella {

class WorkCopy : public QObject {
 public:
  // The work as it stands, taken for a copy.
  struct Taken {
    // Which work it is: a copy replaces the view's earlier copy of the same work alone.
    QString key;
    // Where the work belongs, as the copy's note names it, and the copy's kind ("tbld", "mov").
    QString intended;
    QString extension;
    // As the console names it when it could not be kept ("the movie builder's frames").
    QString named;
    // Writes it at the path given, on a thread of its own: it reads only what was taken.
    std::function<WriteResult(const QString& path)> write;
    // Once the copy holds it (GUI thread).
    std::function<void()> kept;
  };
  // The work as it stands; nothing when the view holds nothing unsaved, or when the copy there
  // holds it already (holds()).
  using Take = std::function<std::optional<Taken>()>;

  explicit WorkCopy(Take take, QObject* parent = nullptr);
  // Whatever it holds stays for the next start.
  ~WorkCopy() override;
  WorkCopy(const WorkCopy&) = delete;
  WorkCopy& operator=(const WorkCopy&) = delete;

  // After every change of the work: `held`, the view holds it unsaved (the copy follows at the
  // next pause); else the copy goes.
  void changed(bool held);
  // After a change that the view takes into its work only when asked (typing in a cell's open
  // editor): the copy is made once it pauses, as after a change.
  void typed();

  enum class Write {
    Aside,      // on a thread of its own; false only when it could not be started
    Here,       // on this thread
    Answering,  // on a thread of its own, waited for while the window answers (the end)
  };
  // The work as it stands into the recovery folder now, unless the copy there holds it
  // already. A copy still being written aside is waited for first (Aside: it is taken again
  // once that one is there).
  bool keepNow(Write how = Write::Aside);
  // The copy of the work `key`, written whole and still there.
  bool holds(const QString& key) const;
  // The copy in the recovery folder; empty without one.
  const QString& copy() const { return copy_; }
  // What the view held is saved, or given up: the copy goes, and one being written is called off.
  void drop();
  // The view moves on without saving: its copy stays for the next start and is no longer the
  // view's (a newer one takes a name of its own).
  void leave();

 private:
  struct Copying;
  void landed(const std::shared_ptr<Copying>& copying);
  void callOff();

  Take take_;
  QTimer pause_;
  QElapsedTimer firstChange_;
  QString copy_;
  QString copyKey_;
  std::shared_ptr<Copying> copying_;  // the copy being written aside
  bool again_ = false;                // changed while it was written
};

}  // namespace pravella
