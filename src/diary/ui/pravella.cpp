/*
 * Links the month diary drawer to the calendar and the memo views, and lists memos that match a
 * search text in the drawer's table. Searches run in one of three ways: a background scanner over
 * folders that hands batches to updateData and ends in queryDone; a walk of one or two month
 * folders that finishes before walkMonth returns; or a list of database hits posted by another
 * view. The rows live in tableArray_, and reloadTable copies them into the table. tmpRows_ keeps
 * the last database hits so that category clicks can filter them without a new search.
 * awakeFromNib must run before any other method that touches drawer_, and registerObservers lets
 * programs drive all of this through named notifications.
 */
#include "diary/ui/pravella.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTextCursor>
#include <QTextEdit>
#include <QUrl>

#include <algorithm>
#include <cmath>

#include "diary/day_documents.h"
#include "diary/diary_globals.h"
#include "diary/memo_search_text.h"
#include "diary/month_list_requests.h"
#include "diary/ui/calcndar.h"
#include "diary/ui/main_window.h"
#include "diary/ui/month_diary_drawer.h"
#include "diary/ui/side_view_drawers.h"
#include "editors/edit_journal.h"
#include "editors/open_documents.h"
#include "editors/ui/document_save.h"
#include "editors/ui/main_text_view.h"
#include "editors/web_launch.h"
#include "lang/builtins/command_bridge.h"
#include "lang/values.h"
#include "platform/notification_center.h"
#include "platform/progress_bar.h"
#include "platform/ui/sound_player.h"
#include "tools/bookmarks/document_moves.h"

// Set only at the end of awakeFromNib, once the drawer and its wiring exist. Cleared in the
// destructor.
Pravella* Pravella_X = nullptr;

namespace {

// The bar holds integers; the shared indicator's range is any pair of doubles.
constexpr int kBarSteps = 10000;

// Reads an integer, then falls back to a decimal cut toward zero. Anything else gives 0, and so
// does a decimal that is not finite or not under 1e9 in size. For example, " 2 " gives 2, "3.9"
// gives 3, "-3.9" gives -3, "1e10" gives 0 and "abc" gives 0.
int intValue(const QString& text) {
  bool ok = false;
  const int n = text.trimmed().toInt(&ok);
  if (ok) return n;
  const double d = text.trimmed().toDouble(&ok);
  return ok && std::isfinite(d) && std::abs(d) < 1e9 ? static_cast<int>(d) : 0;
}

}  // namespace

// Sets the default sound, clock, URL and file-opening functions as members. The row slot's hooks
// are made here too, before the drawer exists, so any hook that reads drawer_ must allow for it
// being null.
Pravella::Pravella(Calcndar* calcndar, pravella::MainWindow* window, QObject* parent)
    : QObject(parent), calcndar_(calcndar), window_(window) {
  playSound_ = [](const char* name) { pravella::playSound(QString::fromLatin1(name)); };
  // Counts ticks at 60 per second from its first call: 1500 ms elapsed gives 1500 * 60 / 1000 =
  // 90. The timer is held by shared_ptr, so every copy of this function shares one start.
  tickClock_ = [timer = std::make_shared<QElapsedTimer>()] {
    if (!timer->isValid()) timer->start();
    return static_cast<quint64>(timer->elapsed() * 60 / 1000);
  };
  launchURL_ = [](const QString& text) { pravella::webLaunchURL(text.toUtf8().toStdString()); };
  clock_ = [] { return QDateTime::currentDateTime(); };
  pravella::DocumentSlot::Hooks hooks;
  // drawer_ stays null until awakeFromNib. Until then the row memo counts as unedited.
  hooks.edited = [this] { return drawer_ && drawer_->durtyButton()->isChecked(); };
  hooks.reload = [this] { reloadSubTextView(); };
  hooks.changedElsewhere = [this] { pravella::markChangedElsewhere(subTextView(), nowDisplayedDocPath_); };
  hooks.follow = [this](const QString& path) { nowDisplayedDocPath_ = path; };
  hooks.trashed = [this] { letGoOfTrashedDocument(); };
  rowSlot_ = std::make_unique<pravella::DocumentSlot>(std::move(hooks));
  opener_ = [](const QString& path) { return QDesktopServices::openUrl(QUrl::fromLocalFile(path)); };
}

Pravella::~Pravella() {
  query_.reset();  // joins the scan before the controller goes
  // Cleared only while it still names this object, so a newer controller that took the pointer
  // keeps it.
  if (Pravella_X == this) Pravella_X = nullptr;
}

// The drawer is made first: the journal, the connects and setScopeButtons below all reach its
// widgets. Pravella_X is set last, so the global only points at a controller that is fully wired.
void Pravella::awakeFromNib() {
  drawer_ = new pravella::MonthDiaryDrawer(window_);
  calcndar_->addSideView(drawer_);
  rowJournal_ = std::make_unique<pravella::EditJournal>(subTextView()->document(), *rowSlot_, nullptr);
  // Its close button saves the row memo view as every other way of closing it does.
  pravella::saveBeforeClosing(drawer_, this, [this] { return saveDocAction(); });
  // Each batch of hits goes to updateData, and the end of the scan goes to queryDone, both called
  // with this controller alive (the destructor resets the scanner first).
  query_ = std::make_unique<pravella::MemoScanner>(
      this, [this](const pravella::MemoSearchBatch& b) { updateData(b); }, [this] { queryDone(); });

  connect(drawer_->searchButton(), &QPushButton::clicked, this, [this] { goSearchAction(); });
  connect(drawer_->searchTextField()->lineEdit(), &QLineEdit::returnPressed, this, [this] { goSearchAction(); });
  connect(drawer_->oneMonthButton(), &QRadioButton::clicked, this, [this] { oneMonthAction(); });
  connect(drawer_->twoMonthButton(), &QRadioButton::clicked, this, [this] { twoMonthAction(); });
  connect(drawer_->allMemoButton(), &QRadioButton::clicked, this, [this] { findAllMemoAction(); });
  connect(drawer_->searchCategoryButton(), &QButtonGroup::idClicked, this, [this](int tag) { categoryAction(tag); });

  // Found by the object name that MainWindow::buildMenus gives the View menu. Without that menu
  // the drawer has no menu entry, but everything else still works.
  if (QMenu* view = window_->findChild<QMenu*>(QStringLiteral("viewMenu"))) {
    auto* show = view->addAction(tr("Month &Diary"));
    show->setObjectName(QStringLiteral("showMonthDiaryAction"));
    show->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_D));
    connect(show, &QAction::triggered, this, [this] { showMonthDiaryAction(); });
  }

  // Start state: no month walk running, results counted as search results rather than database
  // hits, the scanner path for month searches, and the "all memos" scope.
  searchIsRunning_ = false;
  nowSearchMode_ = 1;
  spotlightStatus_ = 1;
  setScopeButtons(false, false, true);
  wireRowMemoView();
  registerObservers();
  Pravella_X = this;
}

// ---------------------------------------------------------------- small helpers

void Pravella::sound(const char* name) {
  // Silent while pvSoundStatus is 0 or no player is set.
  if (pvSoundStatus != 0 && playSound_) playSound_(name);
}

void Pravella::nowSearchingAlert() {
  sound("Basso");
  const QString title = QStringLiteral("Now Searching !");
  const QString message = QStringLiteral("Sorry, I can not accept your request");
  // A panel function, when one is set, takes the place of the modal message box.
  if (alertPanel_) {
    alertPanel_(title, message, {QStringLiteral("Ok")});
    return;
  }
  QMessageBox::warning(window_, title, message);
}

QString Pravella::searchText() const { return drawer_->searchTextField()->currentText(); }

void Pravella::setSearchText(const QString& text) {
  drawer_->searchTextField()->setEditText(text);
  // Drawn at once, since the callers may go on to long work before the event loop runs again.
  drawer_->searchTextField()->repaint();
}

void Pravella::setScopeButtons(bool one, bool two, bool all) {
  drawer_->oneMonthButton()->setChecked(one);
  drawer_->twoMonthButton()->setChecked(two);
  drawer_->allMemoButton()->setChecked(all);
}

bool Pravella::oneMonth() const { return drawer_->oneMonthButton()->isChecked(); }
bool Pravella::twoMonth() const { return drawer_->twoMonthButton()->isChecked(); }
bool Pravella::allMemo() const { return drawer_->allMemoButton()->isChecked(); }

bool Pravella::drawerIsOpen() const { return drawer_->isVisible(); }

// Other toggle views are closed first, so the drawer is the only one shown.
void Pravella::openDrawer() {
  calcndar_->closeAllToggleView();
  drawer_->show();
  calcndar_->setToggleStatus(kToggleStatus);
}

// Only two views count: the main document view and the memo sheet's toggle field. Any other focus
// gives null, and then showMonthDiaryAction toggles the drawer instead of searching.
QTextEdit* Pravella::focusedTextView() const {
  QWidget* focus = QApplication::focusWidget();
  if (!focus) return nullptr;
  if (focus == window_->documentView()) return window_->documentView();
  if (calcndar_->memoSheet() && focus == calcndar_->memoSheet()->toggleMemoField())
    return calcndar_->memoSheet()->toggleMemoField();
  return nullptr;
}

void Pravella::takeMainMemoSelection() {
  QTextEdit* memo = window_->documentView();
  QTextCursor c = memo->textCursor();
  if (!c.hasSelection()) return;
  // Qt puts U+2029 between paragraphs in selectedText, so a selection across paragraphs becomes
  // one line of search text.
  setSearchText(c.selectedText().replace(QChar::ParagraphSeparator, QLatin1Char(' ')));
  // The selection shrinks to a cursor at its start, so the same selection is not taken again on
  // the next search.
  c.setPosition(c.selectionStart());
  memo->setTextCursor(c);
}

void Pravella::showHitMemoNumber() {
  drawer_->numOfFilesField()->setText(QString::number(static_cast<int>(tableArray_.size())));
}

// The row count follows tableArray_, and existing items are reused, with an item made only where a
// cell has none.
void Pravella::reloadTable() {
  QTableWidget* table = drawer_->monthDiaryField();
  table->setRowCount(static_cast<int>(tableArray_.size()));
  for (int row = 0; row < static_cast<int>(tableArray_.size()); ++row) {
    const pravella::MonthListEntry& e = tableArray_[static_cast<size_t>(row)];
    // A manual row has no day to show, and a package is shown by its name alone.
    const QString day = pravella::leadingInteger(e.day.section(QLatin1Char('/'), 0, 0)) > 0 ? e.day : QString();
    const QString name = pravella::documentDisplayName(e.diaryFiles.section(QLatin1Char('/'), -1));
    for (int column = 0; column < 2; ++column) {
      QTableWidgetItem* item = table->item(row, column);
      if (!item) {
        item = new QTableWidgetItem;
        table->setItem(row, column, item);
      }
      item->setText(column == 0 ? day : name);
      item->setToolTip(QString());
    }
    colourRow(row);
    // goneRows_ holds paths found missing when clicked. The lookup is skipped while it is empty.
    if (!goneRows_.isEmpty() && goneRows_.contains(pravella::monthListEntryPath(e))) {
      // Clicked and found gone: the row says so, and is shown as one that leads nowhere.
      QTableWidgetItem* item = table->item(row, 1);
      item->setText(tr("%1 (moved or deleted)").arg(name));
      item->setToolTip(tr("\"%1\" is no longer there: another program moved or deleted it.").arg(name));
      for (int column = 0; column < 2; ++column) table->item(row, column)->setForeground(QColor(Qt::gray));
    }
  }
  table->viewport()->update();
}

void Pravella::finishListing() {
  drawer_->monthDiaryField()->clearSelection();
  reloadTable();
  drawer_->spinningIndicator()->hide();
  showHitMemoNumber();
  drawer_->monthDiaryField()->scrollToTop();
  // The indicator and its stored value go back to 0, so the next showProcessIndicator without a
  // value starts from 0.
  drawer_->searchProcessIndicator()->setValue(0);
  indicatorValue_ = 0;
}

// ---------------------------------------------------------------- opening the drawer

void Pravella::showMonthDiaryAction(const QString& posted) {
  QTextEdit* view = focusedTextView();
  // Whatever way it is reached, the drawer opens with the "all memos" scope.
  setScopeButtons(false, false, true);
  // A view the drawer cannot see into (a link in the finder's text, the web sheet's memo)
  // posts the text to search for.
  if (!posted.isEmpty()) {
    searchWithTextView(nullptr, QString(posted).replace(QChar::ParagraphSeparator, QLatin1Char(' ')));
    return;
  }
  if (!view) {
    // A SheetCanOpen of 0 blocks the drawer from opening here, and also blocks every search path
    // that checks it.
    if (SheetCanOpen.load() == 0) return;
    if (!drawerIsOpen()) {
      openDrawer();
      showHitMemoNumber();
    } else {
      calcndar_->closeAllToggleView();
    }
    return;
  }
  searchWithTextView(view, view->textCursor().selectedText().replace(QChar::ParagraphSeparator, QLatin1Char(' ')));
}

// The view argument is not read. With an empty selection this toggles: an open drawer closes, a
// closed one opens and shows the count. With text, it starts a new search and remembers the shown
// document's path, so its row is selected as soon as some batch lists it.
void Pravella::searchWithTextView(QTextEdit*, const QString& selected) {
  const QString path = calcndar_->nowDisplayedDocument();
  if (SheetCanOpen.load() == 0) return;
  if (selected.isEmpty() && drawerIsOpen()) {
    calcndar_->closeAllToggleView();
    return;
  }
  openDrawer();
  showHitMemoNumber();
  if (selected.isEmpty()) return;
  tableArray_.clear();
  setSearchText(selected);
  goSearchAction();
  // The shown document's row is selected as soon as the search lists it.
  pendingSelection_ = path;
  pravella::NotificationCenter::defaultCenter().post(QStringLiteral("selectDocumentListOnMonthTable"), path);
  // Tried at once for rows already listed. If none matches, the path stays pending for updateData
  // and queryDone.
  applyPendingSelection();
}

void Pravella::DoSearchMemoInSearchSheet(const QString& text) {
  // A null text does nothing, while an empty but non-null text still reaches searchWithTextView
  // and toggles the drawer.
  if (text.isNull()) return;
  searchWithTextView(nullptr, text);
}

void Pravella::findMemoDatabaseToMonthSheet(const QString& text) { searchWithTextView(nullptr, text); }

void Pravella::openMonthSheet() {
  if (!drawerIsOpen()) showMonthDiaryAction();
}

void Pravella::closeMonthSheet() {
  stopQuery();
  calcndar_->closeAllToggleView();
}

void Pravella::DoSpotlightSearch(const QString& text, bool) {
  if (!drawerIsOpen()) showMonthDiaryAction();
  setSearchText(text);
  setScopeButtons(false, false, true);
  goSearchAction();
}

// ---------------------------------------------------------------- searches

void Pravella::goSearchAction() {
  // A running scan is stopped first. searchIsRunning_ is true only inside walkMonth, so the alert
  // comes only when a search is asked for during a month walk.
  stopQuery();
  if (searchIsRunning_) {
    nowSearchingAlert();
    return;
  }
  // Month scopes go through searchThisMonthAction. Only the "all memos" scope starts a scan over
  // all memo folders here, and only that scope adds its text to the history.
  if (oneMonth() || twoMonth()) {
    searchThisMonthAction();
    return;
  }
  const QString text = searchText();
  if (!pravella::hasSearchText(text)) {
    sound("Basso");
    return;
  }
  startSearch(pravella::allMemoScopes(drawer_->manualSWbutton()->isChecked()), text);
  sound("Tink");
  addStringToSearchList(text);
}

// Takes one of two paths. With spotlightStatus_ 1, it starts a background scan of this month's
// folder, plus the previous month's for the two-month scope. With 0, which an empty search text
// forces, it walks the month folders at once. The status ends at 1 on either path.
void Pravella::searchThisMonthAction() {
  takeMainMemoSelection();
  const QString text = searchText();
  if (text.isEmpty()) spotlightStatus_ = 0;
  if (spotlightStatus_ == 1) {
    drawer_->allMemoButton()->setChecked(false);
    stopQuery();
    if (searchIsRunning_) {
      nowSearchingAlert();
      return;
    }
    if (!pravella::hasSearchText(text)) {
      sound("Basso");
      return;
    }
    if (oneMonth() || twoMonth()) {
      const QDate day = calcndar_->selectedDay();
      QStringList scopes{pravella::monthFolder(day.year(), day.month())};
      if (twoMonth()) {
        int y = day.year(), m = day.month();
        pravella::previousMonth(y, m);
        scopes << pravella::monthFolder(y, m);
      }
      startSearch(scopes, text);
    }
    sound("Tink");
    return;
  }
  // The walk path needs a month scope, so "all memos" falls back to one month.
  if (allMemo()) setScopeButtons(true, false, false);
  tableArray_.clear();
  showHitMemoNumber();
  reloadTable();
  goSearchAction_X();
  nowSearchMode_ = 1;
  // The current month is listed first and the previous month is appended below it.
  if (twoMonth()) goSearchAction_beforeMonth();
  sound("Tink");
  spotlightStatus_ = 1;
}

// Runs to the end before returning, so searchIsRunning_ is true throughout and any search asked
// for during it gets the alert. The bar's range is the number of days in the month.
void Pravella::walkMonth(int year, int month) {
  calcndar_->setToggleStatus(kToggleStatus);
  searchIsRunning_ = true;
  QProgressBar* bar = drawer_->searchProcessIndicator();
  bar->setRange(0, pravella::daysOfMonth(year, month));
  drawer_->nowSearchFileNameField()->clear();
  const pravella::MonthList rows = pravella::walkMonthFolders(year, month, searchText());
  // Appended in the reverse of the walk's order.
  tableArray_.insert(tableArray_.end(), rows.rbegin(), rows.rend());
  finishListing();
  drawer_->nowSearchFileNameField()->clear();
  sound("Purr");
  searchIsRunning_ = false;
}

void Pravella::goSearchAction_X() {
  const QDate day = calcndar_->selectedDay();
  walkMonth(day.year(), day.month());
}

void Pravella::goSearchAction_beforeMonth() {
  const QDate day = calcndar_->selectedDay();
  int y = day.year(), m = day.month();
  pravella::previousMonth(y, m);
  walkMonth(y, m);
}

void Pravella::goAllSearchAction() {
  takeMainMemoSelection();
  setScopeButtons(false, false, true);
  if (spotlightStatus_ == 1) {
    goSearchAction();
    return;
  }
  const QString text = searchText();
  if (!text.isEmpty())
    pravella::NotificationCenter::defaultCenter().post(QStringLiteral("findAllMemoDatabase_X"), text);
}

void Pravella::oneMonthAction() {
  setScopeButtons(true, false, false);
  searchThisMonthAction();
}

void Pravella::twoMonthAction() {
  setScopeButtons(false, true, false);
  searchThisMonthAction();
}

void Pravella::findAllMemoAction() {
  setScopeButtons(false, false, true);
  goAllSearchAction();
}

// Always searches the month of the selected day, whatever scope buttons are checked.
void Pravella::goSearchWithString(const QString& text) {
  if (SheetCanOpen.load() == 0) return;
  stopQuery();
  if (searchIsRunning_) {
    nowSearchingAlert();
    return;
  }
  openDrawer();
  setSearchText(text);
  if (!pravella::hasSearchText(text)) {
    sound("Basso");
  } else {
    const QDate day = calcndar_->selectedDay();
    startSearch({pravella::monthFolder(day.year(), day.month())}, text);
    sound("Tink");
  }
  nowSearchMode_ = 1;
}

// When the text gives no words, it only sounds: the current list and any running scan are kept.
// Otherwise the list is emptied before the scan starts. If the scanner refuses to start, the list
// stays empty and the spinner stays hidden.
void Pravella::startSearch(const QStringList& scopes, const QString& text) {
  const QStringList words = pravella::searchWords(text);
  if (words.isEmpty()) {
    sound("Basso");
    return;
  }
  stopQuery();
  tableArray_.clear();
  showHitMemoNumber();
  reloadTable();
  // The file-name button chooses whether names or contents are matched.
  const auto kind = drawer_->searchFileNamebutton()->isChecked() ? pravella::MemoSearchKind::Name
                                                                  : pravella::MemoSearchKind::Content;
  if (!query_->start(scopes, words, kind)) return;
  drawer_->spinningIndicator()->show();
}

bool Pravella::queryIsRunning() const { return query_ && query_->isRunning(); }

void Pravella::stopQuery() {
  if (!query_ || !query_->isRunning()) return;
  query_->stop();
  drawer_->spinningIndicator()->hide();
}

// Each batch is appended, the whole table is rebuilt, and a pending selection is tried again.
void Pravella::updateData(const pravella::MemoSearchBatch& batch) {
  tableArray_.insert(tableArray_.end(), batch.rows.begin(), batch.rows.end());
  drawer_->nowSearchFileNameField()->setText(batch.lastLookedAt);
  showHitMemoNumber();
  reloadTable();
  applyPendingSelection();
}

void Pravella::queryDone() {
  sound("Purr");
  drawer_->spinningIndicator()->hide();
  drawer_->nowSearchFileNameField()->clear();
  showHitMemoNumber();
  reloadTable();
  applyPendingSelection();
  // Dropped after this last try, so a row that never turned up is not selected by a later search.
  pendingSelection_.clear();
}

// Both lists are pruned, so a category filter over tmpRows_ will not bring the gone documents
// back. The table is rebuilt only when something was dropped.
void Pravella::forgetGoneDocuments(const QString& folder) {
  bool any = false;
  for (pravella::MonthList* rows : {&tableArray_, &tmpRows_})
    if (pravella::dropGoneEntries(*rows, folder)) any = true;
  if (any) reloadTable();
}

// The path is read from its end: name, day, month, year, with at least one part before the year.
// Parts are compared by their leading integers, so "05" matches "5". Only entries whose day has
// exactly three '/' parts and whose file name is the path's last part can match. With no match,
// the selection is cleared.
void Pravella::selectDocumentListOnMonthTable(const QString& path) {
  QTableWidget* table = drawer_->monthDiaryField();
  const QStringList parts = path.split(QLatin1Char('/'));
  const qsizetype n = parts.size();
  if (n < 5) return;
  const long long y = pravella::leadingInteger(parts[n - 4]);
  const long long m = pravella::leadingInteger(parts[n - 3]);
  const long long d = pravella::leadingInteger(parts[n - 2]);
  for (int row = 0; row < static_cast<int>(tableArray_.size()); ++row) {
    const pravella::MonthListEntry& e = tableArray_[static_cast<size_t>(row)];
    const QStringList day = e.day.split(QLatin1Char('/'));
    if (day.size() != 3 || e.diaryFiles != parts[n - 1]) continue;
    if (pravella::leadingInteger(day[0]) == y && pravella::leadingInteger(day[1]) == m &&
        pravella::leadingInteger(day[2]) == d) {
      table->selectRow(row);
      table->scrollToItem(table->item(row, 0));
      return;
    }
  }
  table->clearSelection();
}

// The path stays pending until a row is actually selected, so rows that arrive later can still be
// matched.
void Pravella::applyPendingSelection() {
  if (pendingSelection_.isEmpty()) return;
  QTableWidget* table = drawer_->monthDiaryField();
  selectDocumentListOnMonthTable(pendingSelection_);
  if (!table->selectionModel()->selectedRows().isEmpty()) pendingSelection_.clear();
}

// ---------------------------------------------------------------- categories and database hits

void Pravella::categoryAction(int tag) {
  QAbstractButton* cell = drawer_->searchCategoryButton()->button(tag);
  const QString title = cell ? cell->text() : QString();
  setSearchText(title);
  if (!oneMonth() && !twoMonth()) drawer_->twoMonthButton()->setChecked(true);
  drawer_->allMemoButton()->setChecked(false);
  stopQuery();
  spotlightStatus_ = 0;
  if (nowSearchMode_ == 0) {
    tableArray_ = pravella::filterByCategory(tmpRows_, title);
    finishListing();
    drawer_->monthDiaryField()->repaint();
    if (playSound_) playSound_("Pop");  // whatever the sound switch
  } else if (calcndar_->toggleStatus() == 13) {
    goAllSearchAction();
  } else {
    goSearchAction();
  }
  spotlightStatus_ = 1;
}

// tmpRows_ keeps the hits in the order given, and the table shows them reversed. Mode 0 makes
// later category clicks filter tmpRows_.
void Pravella::resultFromTextViewSearch(const QString& text, const QStringList& paths) {
  if (SheetCanOpen.load() == 0) return;
  stopQuery();
  tmpRows_ = pravella::entriesFromDatabaseHits(paths);
  tableArray_.assign(tmpRows_.rbegin(), tmpRows_.rend());
  openDrawer();
  setSearchText(text);
  drawer_->nowSearchFileNameField()->clear();
  finishListing();
  drawer_->monthDiaryField()->repaint();
  nowSearchMode_ = 0;
}

// ---------------------------------------------------------------- what programs ask

void Pravella::cal_setSearchCellTitle(const QString& payload) {
  // The payload is a 1-based cell number, a tab and a title: "3\tWork" sets the title of the
  // button with id 2. A number outside 1 to kCategoryCells, or a payload without a tab, is
  // ignored.
  const int tab = static_cast<int>(payload.indexOf(QLatin1Char('\t')));
  if (tab < 0) return;
  const int n = intValue(payload.left(tab));
  if (n < 1 || n > pravella::MonthDiaryDrawer::kCategoryCells) return;
  if (QAbstractButton* cell = drawer_->searchCategoryButton()->button(n - 1)) cell->setText(payload.mid(tab + 1));
}

void Pravella::setFindStringForMonthList(const QString& text) { setSearchText(text); }

QString Pravella::getFindStringForMonthList() const { return searchText(); }

QString Pravella::getMonthList() const { return pravella::monthListText(tableArray_); }

// Refilling the combo box clears its edit text, so the text shown before is put back.
void Pravella::addStringToSearchList(const QString& text) {
  pravella::addStringToSearchList(searchList_, text);
  QComboBox* field = drawer_->searchTextField();
  const QString shown = field->currentText();
  field->clear();
  field->addItems(searchList_);
  field->setEditText(shown);
}

// The payload is min, max and an optional value, separated by tabs. Without a value, the last one
// stays. For example, 0, 50 and 10 give a share of 0.2, so the bar is set to 2000 of 10000. A span
// of 0 or less, or one that is not finite, shows 0, and shares outside 0 to 1 are clamped.
void Pravella::showProcessIndicator(const QString& payload) {
  const QStringList f = payload.split(QLatin1Char('\t'));
  if (f.size() < 2) return;
  indicatorMin_ = f[0].toDouble();
  indicatorMax_ = f[1].toDouble();
  if (f.size() >= 3) indicatorValue_ = f[2].toDouble();
  QProgressBar* bar = drawer_->searchProcessIndicator();
  const double span = indicatorMax_ - indicatorMin_;
  const double share = span > 0 && std::isfinite(span) ? (indicatorValue_ - indicatorMin_) / span : 0.0;
  bar->setRange(0, kBarSteps);
  bar->setValue(static_cast<int>(std::clamp(share, 0.0, 1.0) * kBarSteps));
  bar->repaint();  // at once: the work that reports it keeps the event loop from drawing
}

void Pravella::registerObservers() {
  using pravella::Notification;
  auto& center = pravella::NotificationCenter::defaultCenter();
  // Every observer is registered with this object as its owner.
  auto on = [&](const char* name, std::function<void(Notification&)> fn) {
    center.addObserver(QString::fromLatin1(name), this, std::move(fn));
  };
  on("goSearchWithString", [this](Notification& n) { goSearchWithString(n.text); });
  on("resultFromTextViewSearch", [this](Notification& n) {
    // The search text, then the paths of the hits.
    QStringList paths = n.strings;
    // With no strings, the text comes from n.text and there are no hit paths.
    const QString text = paths.isEmpty() ? n.text : paths.takeFirst();
    resultFromTextViewSearch(text, paths);
  });
  on("findAllMemoDatabase", [this](Notification& n) { findMemoDatabaseToMonthSheet(n.text); });
  on(pravella::kDoSpotlightSearch, [this](Notification& n) {
    DoSpotlightSearch(n.text, n.strings.value(0) == QLatin1String("1"));
  });
  on("cal_setSearchCellTitle", [this](Notification& n) { cal_setSearchCellTitle(n.text); });
  on("cal_openMonthListSheet", [this](Notification&) { openMonthSheet(); });
  on("cal_closeMonthListSheet", [this](Notification&) { closeMonthSheet(); });
  on("cal_toggleMonthListSheet", [this](Notification& n) { showMonthDiaryAction(n.text); });
  on("cal_setFindStringForMonthList", [this](Notification& n) { setFindStringForMonthList(n.text); });
  on("cal_getFindStringForMonthList", [this](Notification&) { pravella::answerString(getFindStringForMonthList()); });
  on("cal_goSearchMonth", [this](Notification&) { goSearchAction(); });
  on("cal_goSearchAllMonth", [this](Notification&) { goAllSearchAction(); });
  on("cal_searchKindStateForMonthList", [](Notification&) {});
  on("cal_getMonthList", [this](Notification&) { pravella::answerString(getMonthList()); });
  on(kProcessIndicator, [this](Notification& n) { showProcessIndicator(n.text); });
  on("cal_changeMonthTableForeColor", [this](Notification& n) { changeTableFontForeColor(n.text); });
  on("cal_toggleMonthTableForeColor", [this](Notification&) { toggleTableFontForeColor(); });
  on("selectMonthDiaryAction", [this](Notification&) { selectMonthDiaryAction(); });
  on("selectDocumentListOnMonthTable", [this](Notification& n) { selectDocumentListOnMonthTable(n.text); });
  // A document moved or renamed in another view: its row names it where it is now.
  on(pravella::kDocumentMovedNotification, [this](Notification& n) {
    // Needs the old path and the new path. Both lists follow the move before the table is rebuilt.
    if (n.strings.size() < 2) return;
    for (pravella::MonthList* rows : {&tableArray_, &tmpRows_})
      pravella::followMovedEntries(*rows, n.strings.at(0), n.strings.at(1));
    reloadTable();
  });
}
