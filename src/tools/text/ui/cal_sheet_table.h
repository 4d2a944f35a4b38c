#pragma once
// CalSheetTable: the table drawer (side view 15). The calendar asks for it with the name a memo
// holds between "<" and ">" at the caret; the drawer shows that table of the shown memo (a row
// number column first, then the data columns, whose titles are edited in a field), keeps edits
// in memory until Save, and is saved when it closes (its Close button, the drawer's close
// button, or the calendar closing its side views). Once closed it writes nothing more. It
// follows its memo to a new name or place, and closes when its tables go to the Trash with their
// memo: nothing is ever written for a memo that is gone, and unsaved edits go to the recovery
// folder, as the memo views' do. A table kept in the recovery folder is opened from the start's
// question as an unsaved edit of its memo's table (editors/recovered_edit_in_view.h): only the
// user's Save writes it, into its memo's tables; closing or the end leaves it offered.

#include <QDockWidget>
#include <QObject>

#include <functional>
#include <memory>
#include <optional>

#include "editors/open_documents.h"
#include "tools/text/sheet_table.h"

namespace pravella {
class ProvisionalDayFolder;
class RecoveredEditInView;
}
class UnsavedTable;

class QLabel;
class QLineEdit;
class QStatusBar;
class QTableView;

namespace pravella::sheet {
class SheetTableModel;
}

class CalSheetTable : public QObject {
  Q_OBJECT
 public:
  static constexpr int kToggleNumber = 15;
  // A table whose cells file is larger than this is read aside.
  static constexpr qint64 kLoadHereBytes = qint64{1} << 20;
  // The user's Save of a table of more cells than this is written aside.
  static constexpr qint64 kSaveHereCells = qint64{1} << 16;

  struct Host {
    std::function<void()> closeAllToggleView;
    std::function<int(int)> setToggleStatus;
    std::function<void(QDockWidget*)> addSideView;
    std::function<QString()> nowDisplayedDocument;
    std::function<void(const char*)> playSound;
    // The save panel on the day of `document` (a recovered edit's place), as the memo's own
    // recovered edit opens it; the path chosen for a new document, or empty. `day` keeps a
    // day folder made for the panel while something is written into it.
    std::function<QString(const QString& document, std::shared_ptr<pravella::ProvisionalDayFolder>* day)>
        choosePlaceForRecoveredEdit;
    std::function<void()> showDiaryFiles;
  };

  explicit CalSheetTable(Host host, QObject* parent = nullptr);
  // Watches the cells' editors as they are made: typing in one arms the copy against a kill.
  bool eventFilter(QObject* watched, QEvent* event) override;
  ~CalSheetTable() override;

  void awakeFromNib();

  void sheetOpenAction(const QString& name);
  // Opens the table `name` of a copy in the recovery folder (`folder`, a "….tbld") as an unsaved
  // edit of its memo's table; false, with the drawer as it was, when it holds no such table.
  bool openRecoveredTable(const QString& folder, const QString& name);
  void saveAction();
  void revertAction();
  void sheetCloseAction();
  void addRowAction();
  void deleteRowAction();
  void addColumnAction();
  void deleteColumnAction();
  void changeColumnTitleAction();

  QDockWidget* sheetTableDrawer() const { return drawer_; }
  QTableView* sheetTableView() const { return view_; }
  QLineEdit* columnNameField() const { return columnNameField_; }
  const pravella::sheet::SheetTable& table() const { return table_; }
  QString sheetName() const { return sheetName_; }

 private:
  void reload();
  void forget();                                           // no table open any more
  void noteHeld();                                         // tells the end whether it is unsaved
  void memoMoved(const QString& from, const QString& to);  // a document or folder got a new path
  void memoTrashed();                                      // something went to the Trash
  bool folderHasMemo() const;
  // How a large table is written: Aside on a worker from a copy of it taken now, the drawer
  // going on meanwhile (the user's Save, Ctrl+S, closing the drawer); AsideWaiting the same,
  // waited for while the window answers (the end, Quit), which first waits for a write still
  // going and takes its outcome. Any other save leaves that write going: a newer one waits for
  // it on its own thread, and the same table is not written twice.
  enum class Write { Here, Aside, AsideWaiting };
  bool saveTable(Write how = Write::Here);
  // A table being written aside: its copy, and the outcome once it is written.
  struct Writing;
  std::shared_ptr<Writing> writing_;
  void startWriting();
  // Waits for the write aside, if one is going (`answering`: the window answering meanwhile),
  // and takes its outcome; false when it failed.
  bool finishWriting(bool answering = false);
  void writingDone(const std::shared_ptr<Writing>& job);
  // Typing in a cell's open editor: its text is not in the table yet.
  void cellTyped();
  // Puts the text of a cell still being edited into the table.
  void commitOpenEdit();  // false when the table could not be written (said on the console)
  // The user's Save of a recovered table: into its memo's tables while the memo is there, else
  // into a new memo of its day that names it, where the user chooses.
  bool saveRecoveredTable();
  bool saveRecoveredTableElsewhere();
  // Its memo's table kept over it, by the user's answer: the copy goes to the Trash.
  bool giveUpRecoveredTable();
  // Any other save of it: what was typed since it was shown goes to a newer copy, still offered.
  bool keepRecoveredTable();
  // The memo or its tables were moved or removed by another program.
  bool keepTableOfGoneMemo();
  void sound(const char* name);
  // A failed save said in the drawer and on its window's status line, with the reason and
  // where the edits are (`then`); a later save that writes takes it back.
  void sayNotSaved(const QString& name, const QString& why, const QString& then);
  // Files of the table that could not be used (set aside or left), said the same way.
  void sayNotRead(const QString& report);
  void sayOnDrawer(const QString& line);
  void saySaved();
  QStatusBar* statusLine() const;
  QLabel* saveFailure_ = nullptr;
  QString failureSaid_;
  int selectedColumnPosition() const;  // display position, -1 without a selected column
  int selectedRow() const;

  Host host_;
  pravella::sheet::SheetTable table_;
  pravella::sheet::SheetTable saved_;  // as last loaded or saved: the table differs when edited
  QString sheetName_;
  QString folder_;
  QString memo_;  // the memo the table was opened from, as it is followed (empty when not known)
  QDockWidget* drawer_ = nullptr;
  QTableView* view_ = nullptr;
  pravella::sheet::SheetTableModel* model_ = nullptr;
  quint64 loads_ = 0;          // counts the loads asked for: an older one read aside is dropped
  bool tableLoading_ = false;  // a large table is being read aside
  // The table's files as they were when it was last read or saved.
  QList<pravella::FileStamp> stamps_;
  static QList<pravella::FileStamp> tableStamps(const QString& folder, const QString& name);
  QLabel* tableName_ = nullptr;
  QLineEdit* columnNameField_ = nullptr;
  bool reloading_ = false;
  // The recovered edit the open table came from, and the table its copy holds.
  std::unique_ptr<pravella::RecoveredEditInView> recovered_;
  pravella::sheet::SheetTable recoveredTable_;
  // Its copies against a kill, and its place on the list the end saves.
  std::unique_ptr<UnsavedTable> unsaved_;
};
