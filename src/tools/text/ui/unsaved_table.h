#pragma once
// The table drawer's place on the list of views holding unsaved work (editors/unsaved_work.h):
// about two seconds after its edits pause, the open table goes into the recovery folder, where
// a kill leaves it to be offered at the next start (editors/work_copy.h); before the end's saves
// it goes there again when it changed since; the copy goes once nothing unsaved is held. The
// table is copied when kept (its cells are shared until the drawer changes them), and written
// on a thread of its own; the end waits for it there with the window answering.

#include <QObject>
#include <QString>
#include <functional>
#include <memory>

#include "editors/unsaved_work.h"
#include "editors/work_copy.h"
#include "tools/text/sheet_table.h"

class UnsavedTable : public QObject {
 public:
  // What the drawer holds now.
  struct Open {
    QString folder;  // the memo's tables, "Name.tbld"
    QString name;
    const pravella::sheet::SheetTable* table = nullptr;
    bool edited = false;     // it differs from what its files (or its recovered copy) hold
    bool recovered = false;  // a recovered table: its own copy keeps it (keepRecovered)
  };

  UnsavedTable(std::function<Open()> open, std::function<bool(pravella::SaveMoment)> save,
               std::function<bool()> keepRecovered, QObject* parent = nullptr);
  ~UnsavedTable() override;

  // After every change of the table or of what the drawer holds.
  void changed();
  // After typing in a cell's open editor, which the table takes only when asked (`open`): the
  // copy is made once the typing pauses, as after a change.
  void typed();
  // The table as it stands into the recovery folder, unless the copy there holds it already.
  bool keepNow(pravella::WorkCopy::Write how = pravella::WorkCopy::Write::Here);

 private:
  std::function<Open()> open_;
  std::function<bool()> keepRecovered_;
  pravella::sheet::SheetTable copied_;  // what the copy holds
  pravella::WorkCopy copy_;
  std::unique_ptr<pravella::UnsavedWork> work_;
};
