#pragma once
// CalIndex: the outline drawer of the main memo. Its table lists the heading lines (or every
// line) with their levels; selecting rows selects whole sections and jumps there, optionally
// tinting them; dragging a row moves its section, Alt+D duplicates it. The calendar asks for a
// rebuild ("showIndexAction") after it shows or deletes a document and a second after an edit;
// programs open and close it and set its colours through cal_ commands. A long memo's outline
// is read off the window's thread; the table shows the rows through a model.

#include <QDockWidget>
#include <QObject>
#include <QPointer>
#include <QTableView>

#include <atomic>
#include <functional>
#include <thread>
#include <vector>

#include "tools/text/outline_index.h"
#include "tools/text/ui/outline_rows_model.h"

class QCheckBox;
class QLineEdit;
class QTextEdit;

namespace pravella {
class IndexTable;
}

class CalIndex : public QObject {
  Q_OBJECT
 public:
  static constexpr int kToggleNumber = 8;
  static constexpr const char* kPboardType = pravella::OutlineRowsModel::kPboardType;
  // Memos of more characters than this have their outline read off the window's thread.
  static constexpr qsizetype kReadOnThread = 100000;

  struct Host {
    std::function<void()> closeAllToggleView;
    std::function<int(int)> setToggleStatus;
    std::function<int()> toggleStatus;
    std::function<void(QDockWidget*)> addSideView;
    std::function<void()> selectCellSelectedDay;
    std::function<void(const char*)> playSound;  // decides whether sounds are on
  };

  CalIndex(QTextEdit* documentField, Host host, QObject* parent = nullptr);
  ~CalIndex() override;

  // Reads the index characters (writing the file when there is none) and registers the
  // observers; gives the drawer to the host.
  void awakeFromNib();

  void showIndexAction();    // all lines or headings, as the switch says
  void showIndexAction_B();  // headings
  void allLineAction();
  void reIndexAction();      // a quiet rebuild of the headings
  void jumpToIndexAction();
  void selectIndexTable();
  void duplicateIndex();
  void editIndexCharAction();
  void closeIndexAction();
  void closeIndexSheet();
  void indexListUp();
  void indexListDown();
  void changeTableFontForeColor(long mode);
  void toggleTableFontForeColor();
  // A drop of a dragged row above row `row` (rowCount for the end); false when refused.
  bool acceptDrop(const QMimeData* data, int row);

  QDockWidget* docIndexDrawer() const { return drawer_; }
  QTableView* docIndexField() const;
  QLineEdit* indexCharField() const { return indexCharField_; }
  QCheckBox* allLineSwitch() const { return allLineSwitch_; }
  QCheckBox* emphasisSwitch() const { return emphasisSwitch_; }
  const std::vector<pravella::outline::Row>& rows() const;
  // Whether an outline is being read off the window's thread now.
  bool building() const { return building_; }
  int tableFontColorMode() const { return changeTableViewFontColor_; }

 private:
  // Reads the outline; `then` runs once its rows show (at once for a short memo).
  void build(bool allLines, bool quiet, std::function<void()> then = {});
  // Reads the outline of the memo now, on the window's thread when it is short.
  void read(bool allLines, bool quiet, std::function<void()> then);
  // The outline read again as it shows, then `then` (after a move or a copy of a section).
  void rebuildThen(std::function<void()> then);
  void showRows(std::vector<pravella::outline::Row> rows, bool quiet);
  void stopBuilder();
  int rowCount() const;
  void selectRow(int row);
  void sound(const char* name);
  void posted(const char* name);

  QPointer<QTextEdit> documentField_;
  Host host_;
  QPointer<QDockWidget> drawer_;  // the main window owns it once it is a side view
  pravella::IndexTable* table_ = nullptr;
  QLineEdit* indexCharField_ = nullptr;
  QCheckBox* allLineSwitch_ = nullptr;
  QCheckBox* emphasisSwitch_ = nullptr;
  QString indexCharString_;
  pravella::OutlineRowsModel* model_ = nullptr;
  int changeTableViewFontColor_ = 0;
  std::thread builder_;
  std::atomic<bool> stopBuilding_{false};
  bool building_ = false;
  int buildNumber_ = 0;  // the outline read last; an earlier one coming in late is dropped
  bool selecting_ = false;
};

namespace pravella {

// The drawer's table: its keys and the drag of a row.
class IndexTable : public QTableView {
  Q_OBJECT
 public:
  explicit IndexTable(CalIndex* controller, QWidget* parent = nullptr);
  int currentRow() const { return currentIndex().row(); }

 protected:
  void dropEvent(QDropEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  // The row a drop at `at` (viewport coordinates) goes above; rowCount below the last row.
  int dropRow(const QPoint& at) const;

  CalIndex* controller_;
};

}  // namespace pravella
