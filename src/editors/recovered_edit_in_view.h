#pragma once
// A recovered edit a view shows stays the user's: it is offered at every start until its text
// stands in a document the user can find (its own document, or a file the user chose) or the
// user gives it up with an answer that says so. A view shows it as an unsaved edit of the
// document it belongs to, never as a file of the recovery folder, and only the user's own Save
// writes it anywhere: into its document (asking first when the document changed since the copy
// was kept), or, when the document is gone, was never saved or its place is not known, where
// the user chooses on its day. Quit, the end's signals, the view moving on and a drawer closing
// write nothing: the copy stays offered, and what was typed into it since goes to a newer copy
// that takes its place (the view's journal, editors/edit_journal.h). The memo sheet and the
// table drawer both follow this; nothing is ever written into the copy itself.

#include <QDateTime>
#include <QString>
#include <functional>
#include <memory>

#include "editors/recovered_edits.h"

namespace pravella {

class RecoveredEditInView {
 public:
  // Holds `copy` (another start neither offers nor moves it while the view shows it) and reads
  // where it belongs.
  explicit RecoveredEditInView(const QString& copy);

  const QString& copy() const { return hold_->path(); }
  // The document the text belongs in; empty when its note does not say.
  const QString& document() const { return hold_->intended(); }
  // When the copy was kept: the document as it was then is what the text was typed over.
  const QDateTime& kept() const { return hold_->kept(); }
  // Its Save may go into its document: the document is there. Otherwise the user chooses.
  bool documentThere() const;
  // Another program moved or removed the copy meanwhile.
  bool copyGone() const { return hold_->gone(); }

  // For a view without a journal of its own (the table drawer): what was typed into it since it
  // was shown goes to a newer copy written with `write`, its note saying what this one's did,
  // which takes this one's place (this one goes) and is held from now on.
  Recovery keepNewer(const std::function<WriteResult(const QString&)>& write);
  // Its text stands in a document now (or the user gave it up): the copy goes.
  void done();

  // While one lives (the user's own Save, on the GUI thread), a view that shows a recovered edit
  // writes it; every other save (the end's, a view moving on or closing) leaves it offered.
  class UsersSave {
   public:
    UsersSave();
    ~UsersSave();
    UsersSave(const UsersSave&) = delete;
    UsersSave& operator=(const UsersSave&) = delete;
    static bool active();
  };
  // Whether a save asked for now may write the shown recovered edit.
  static bool mayWrite() { return UsersSave::active(); }

 private:
  std::unique_ptr<RecoveredEditHold> hold_;
};

}  // namespace pravella
