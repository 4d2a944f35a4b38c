#pragma once
// Unsaved edits kept against a kill, a crash or a power cut. While a view holds edits not yet
// saved, a copy of its text waits in the recovery folder (editors/recovered_edits.h), written
// about two seconds after typing pauses (at the latest ten seconds after it began) and before
// every program run, and replaced whole by each newer one; the view's own file is never
// touched. A save that covers the edits takes the copy away, and so does the end for a view
// that holds nothing unsaved; whatever is left there is offered at the next start.
//
// A keystroke costs only the note that the text changed (and, in a long text, its characters
// brought into a mirror of them). At the pause the text is taken on the GUI thread (a clone of a
// short rich text; of one of many paragraphs its characters and the runs of their formats, with
// its lists, pictures and tables, a clone only of what runs cannot carry; of a long one its
// characters from the mirror, which are written as a plain RTF file without building a
// document) and written on a thread of its own.
// Nothing is written while the text stays as it was; a change made during a write waits for
// it to end. Nothing ever waits for a copy being written: a save that covers the text, and the
// end, call it off (what it put in place goes, and it puts nothing there afterwards).
//
// What a program prints while it runs is copied with the user's next pause of typing, or at the
// pause after the run: a flood of output never makes copies of its own.

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>
#include <functional>
#include <memory>
#include <vector>

#include "editors/recovered_edits.h"

class QTextDocument;

namespace pravella {

class DocumentSlot;
class TextMirror;

class EditJournal : public QObject {
 public:
  struct Source {
    std::function<bool()> edited;       // the view holds edits not yet saved
    std::function<QString()> intended;  // the file its text belongs in
    // A view with no file of its own: what it is ("the mail body"), as its copy's offer names
    // it; `intended` is then where a save of that copy goes. Empty for a document's view.
    QString what = {};
  };

  // A view that shows its file through `slot`: its edited mark and its file are the slot's;
  // `unnamed` names where a text that shows no file would go (a new memo).
  EditJournal(QTextDocument* document, const DocumentSlot& slot, QObject* parent,
              std::function<QString()> unnamed = {});
  EditJournal(QTextDocument* document, Source source, QObject* parent);
  // Waits for its writes that were not called off; the copy stays (the view may still have
  // held edits). A view's controller holds its journal as a member after the slot, so that it
  // goes first.
  ~EditJournal() override;

  // Writes the copy now when the text changed since the last one.
  void keepNow();
  // Everything the view held was saved (or kept by the save's own way): the copy goes, and a
  // copy being written is called off.
  void covered();
  // The view's unsaved text into the recovery folder now, on this thread, in its cheapest form
  // (its characters as a plain RTF file, one write), unless the copy there holds it already;
  // copies being written are called off once it is there. False when it could not be written
  // (the earlier copy and the writes under way stay then).
  bool secureNow();
  // The copy in the recovery folder, once written (waits for writes going on).
  QString copy();
  // The view's text as it stands is the recovered edit `copy` (editors/recovered_edit_in_view.h):
  // it is the view's copy from now on. Nothing is written while the text stays as it is; a newer
  // copy takes its place. Such a copy (and each newer one) ends only here: by covered() (a save
  // wrote its text where the user finds it, or the user's answer gave it up) or leave(); a view
  // whose edited mark is cleared some other way (a read finishing, the end) keeps it offered.
  // Called again once a read of the copy into the view has ended: that read was no edit.
  void adopt(const QString& copy);
  // The view moves on from its unsaved text without saving it: what it holds stays in the
  // recovery folder for the next start (written now when it changed since the last copy), and
  // is no longer the view's copy.
  bool leave();

  // The journal of `slot`'s view, told that a save covered it.
  static void covered(const DocumentSlot& slot);
  // Before a program runs: every view's changed text is taken now; the function returned
  // waits (on any thread) until those copies are written.
  static std::function<void()> keepAllNow();
  // The end, before its saves: every view's unsaved text secured (secureNow). False when
  // some could not be.
  static bool secureAll();
  // The end, after its saves: writes still going are called off, a view that holds nothing
  // unsaved leaves no copy, and one that does keeps a copy of all it holds.
  static void settleAll();
  // Copies called off that are still being written on their threads (they will put nothing
  // in place): the process may end without waiting for them.
  static bool writesGoing();

  // While one lives (on the GUI thread), changes of the views are a program's output.
  class ProgramOutput {
   public:
    ProgramOutput();
    ~ProgramOutput();
    ProgramOutput(const ProgramOutput&) = delete;
    ProgramOutput& operator=(const ProgramOutput&) = delete;
  };
  // A run ended: what programs printed into the views is copied at the next pause.
  static void programsDone();

  static constexpr int kPauseMs = 2000;
  static constexpr int kLongestWaitMs = 10000;
  // Cloning a rich text costs about 0.1 s per million characters on the GUI thread: a longer
  // text is kept as its plain characters (its formats and pictures are lost from the copy,
  // never a character), taken from its mirror at no cost to speak of.
  static constexpr int kLongestRichCopy = 250000;
  // A clone also makes every paragraph again, some 5 microseconds each on a busy machine: 30,000
  // short lines held the window 150 to 240 ms before each run and at each pause. A text of more
  // paragraphs is taken as its characters and the runs of their formats and of its paragraphs'
  // formats, its lists' formats, its pictures' data and a copy of each table (a tenth of the
  // clone; made again on the writer's thread, nothing lost); one holding what runs cannot carry
  // is still cloned, so that its copy keeps it.
  static constexpr int kMostClonedParagraphs = 10000;

 private:
  struct Write;

  void changed();
  // Takes the text as it stands and writes it on a thread of its own; `reuse`: over the copy
  // there (no other write may be under way then).
  void startWrite(bool reuse);
  // A write ended (on the GUI thread).
  void landed(const std::shared_ptr<Write>& write);
  // Every write under way is called off; what one put in place already goes (but the copy).
  void callOffWrites();
  void waitForWrites();
  // The copy goes, unless it holds a recovered edit not yet covered (adopt).
  void dropCopy();
  // The view holds text not saved: its edited mark, or a recovered edit it shows.
  bool holds() const;
  // Tells the end's last limit whether this view holds unsaved text (platform/end_saves.h), now
  // and once more after the events under way (a save clears its mark after the text changed).
  void noteHeld();
  void noteHeldSoon();

  QTextDocument* document_;
  std::unique_ptr<TextMirror> mirror_;  // the characters of a long text, taken at a pause
  Source source_;
  const DocumentSlot* slot_ = nullptr;
  QTimer pause_;
  QTimer held_;             // noteHeld, once the events under way are done
  bool heldNoted_ = false;  // what the last limit was told
  bool copyNoted_ = false;
  QElapsedTimer firstChange_;
  bool changed_ = false;    // the text changed since the last copy began
  bool again_ = false;      // changed during the write going on
  quint64 started_ = 0;     // writes begun, counted
  quint64 copyNumber_ = 0;  // the write `copy_` came from
  std::vector<std::shared_ptr<Write>> writes_;
  QString copy_;
  bool adopted_ = false;  // copy_ holds a recovered edit the view shows (adopt)
  bool failedBefore_ = false;  // the last write failed (said once on the console)
};

}  // namespace pravella
