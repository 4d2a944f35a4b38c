/*
 * Runs the dictionary drawer: a word typed or handed in is widened by han2zen, searched through
 * the index files aside, and its hits fill the table. The chosen row's body entry is then read
 * aside into the read-only view. Each search and each entry read takes a number from searches_ or
 * entries_, and an answer whose number is no longer the latest is dropped. Keys in the table, the
 * drawer toggle and web searches arrive as notifications that awakeFromNib subscribes to, so
 * nothing reacts to them before it is called. Every way of opening the drawer goes through
 * openDrawer, which returns false while SheetCanOpen is unset.
 */
#include "tools/dictionaries/ui/cal_dictionary.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTextCursor>
#include <QTextEdit>
#include <QVBoxLayout>

#include "diary/diary_globals.h"
#include "diary/word_separation.h"
#include "editors/ui/guarded_text_edit.h"
#include "platform/notification_center.h"
#include "platform/read_aside.h"
#include "platform/text_encoding.h"
#include "platform/ui/selected_text.h"

using pravella::NotificationCenter;
namespace textdic = pravella::textdic;

namespace {


}  // namespace

// Return, Enter, Up and Down are not handled by Qt's own table movement. They are posted, and
// CalDictionary's observers select and show the row, keeping the shown entry and the history in
// step with the selection.
void dicTableView::keyPressEvent(QKeyEvent* event) {
  auto& center = NotificationCenter::defaultCenter();
  switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      center.post(QStringLiteral("selectItemActionOnDictionary"));
      return;
    case Qt::Key_Up:
      center.post(QStringLiteral("dicFindListTableUp"));
      return;
    case Qt::Key_Down:
      center.post(QStringLiteral("dicFindListTableDown"));
      return;
    default:
      QTableWidget::keyPressEvent(event);
  }
}

CalDictionary::CalDictionary(Host host, QObject* parent) : QObject(parent), host_(std::move(host)) {
  // The dock widget has no parent, which is why the destructor deletes it. The widgets placed in
  // it belong to it through their layouts.
  drawer_ = new QDockWidget(QStringLiteral("Dictionary"));
  drawer_->setObjectName(QStringLiteral("DicDrawer"));
  auto* body = new QWidget;
  auto* layout = new QVBoxLayout(body);

  auto* searchRow = new QHBoxLayout;
  wordField_ = new QComboBox;
  wordField_->setEditable(true);
  // NoInsert keeps typed words out of the list. Only addHistory fills it, and only for searches
  // that found hits.
  wordField_->setInsertPolicy(QComboBox::NoInsert);
  wordField_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  hitCount_ = new QLabel;
  useInternet_ = new QCheckBox(QStringLiteral("use internet"));
  searchRow->addWidget(wordField_);
  searchRow->addWidget(hitCount_);
  searchRow->addWidget(useInternet_);
  layout->addLayout(searchRow);

  progress_ = new QProgressBar;
  progress_->setRange(0, 1);
  progress_->setValue(0);
  progress_->setTextVisible(false);
  layout->addWidget(progress_);

  // Three columns in the order showFound fills them: group, dictionary, word.
  table_ = new dicTableView(0, 3);
  table_->setHorizontalHeaderLabels({QStringLiteral("group"), QStringLiteral("dictionary"), QStringLiteral("Word")});
  table_->setSelectionBehavior(QAbstractItemView::SelectRows);
  table_->setSelectionMode(QAbstractItemView::SingleSelection);
  table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table_->verticalHeader()->hide();
  table_->horizontalHeader()->setStretchLastSection(true);
  layout->addWidget(table_, 1);

  auto* locationRow = new QHBoxLayout;
  prev_ = new QPushButton(QStringLiteral("<"));
  next_ = new QPushButton(QStringLiteral(">"));
  location_ = new QLineEdit;
  location_->setReadOnly(true);
  locationRow->addWidget(prev_);
  locationRow->addWidget(next_);
  locationRow->addWidget(location_, 1);
  layout->addLayout(locationRow);

  honbun_ = new pravella::GuardedTextEdit;
  honbun_->setReadOnly(true);
  layout->addWidget(honbun_, 1);

  // Hand-offs: the body's selection searched again here or on the web; the memo's selection
  // in the memo database.
  auto* handOffs = new QHBoxLayout;
  auto* again = new QPushButton(QStringLiteral("Search Selection"));
  auto* web = new QPushButton(QStringLiteral("Web"));
  auto* memos = new QPushButton(QStringLiteral("Memos"));
  handOffs->addWidget(again);
  handOffs->addWidget(web);
  handOffs->addWidget(memos);
  layout->addLayout(handOffs);
  connect(again, &QPushButton::clicked, this, &CalDictionary::searchSelectedItemAction);
  connect(web, &QPushButton::clicked, this, &CalDictionary::internetSearchAction);
  connect(memos, &QPushButton::clicked, this, [this] {
    // The hand-off sends the main memo's selection, not the body's. An empty selection posts
    // nothing.
    searchAllMemoDataBaseAction(host_.mainMemoSelection ? host_.mainMemoSelection() : QString());
  });
  drawer_->setWidget(body);
  // The drawer stays hidden until openDrawer shows it.
  drawer_->hide();

  connect(wordField_->lineEdit(), &QLineEdit::returnPressed, this, &CalDictionary::goSearchAction);
  // Picking a past word from the list searches it exactly as Return does.
  connect(wordField_, &QComboBox::activated, this, [this](int) { goSearchAction(); });
  connect(table_, &QTableWidget::cellClicked, this, [this](int, int) { selectItemAction(); });
  connect(prev_, &QPushButton::clicked, this, &CalDictionary::prevItemAction);
  connect(next_, &QPushButton::clicked, this, &CalDictionary::nextItemAction);
}

CalDictionary::~CalDictionary() {
  // Observers go first, so no notification reaches this object while its drawer is being deleted.
  NotificationCenter::defaultCenter().removeObservers(this);
  delete drawer_;
}

void CalDictionary::awakeFromNib() {
  // The list of index files is taken once here. Dictionaries added later are not searched until
  // this runs again.
  dicFiles_ = textdic::findDictionaryFiles();
  hitCount_->clear();
  location_->clear();
  adjustRireki();
  auto& center = NotificationCenter::defaultCenter();
  const auto on = [this, &center](const char* name, std::function<void(pravella::Notification&)> fn) {
    center.addObserver(QString::fromLatin1(name), this, std::move(fn));
  };
  on("dicFindListTableUp", [this](pravella::Notification&) { dicFindListTableUp(); });
  on("dicFindListTableDown", [this](pravella::Notification&) { dicFindListTableDown(); });
  on("selectItemActionOnDictionary", [this](pravella::Notification&) { selectItemAction(); });
  on("cal_toggleDicSheet", [this](pravella::Notification&) { toggleDicSheetAction(); });
  on("internetSearchOnDic", [this](pravella::Notification& n) { internetSearch(n.text); });
  // The host is given the drawer only after the observers are registered.
  if (host_.addSideView) host_.addSideView(drawer_);
}

void CalDictionary::sound(const char* name) {
  if (host_.playSound) host_.playSound(name);
}

void CalDictionary::goSearchAction() {
  const QString typed = wordField_->currentText();
  // The field shows the widened word, for example "abc1" becomes "ａｂｃ１", and that form is what
  // gets searched.
  const QString word = textdic::han2zen(typed);
  wordField_->setEditText(word);
  if (word.isEmpty()) return;
  honbun_->clear();
  // Taking a new entry number drops any entry still being read, and setting entriesShown_ to it
  // keeps reading() from reporting that dropped read.
  entriesShown_ = ++entries_;  // an entry still being read belongs to the last search
  location_->clear();
  hits_.clear();
  table_->setRowCount(0);
  hitCount_->setText(QStringLiteral("0"));
  // The bar's range is the number of index files, and the search reports f + 1 as it starts each
  // file.
  progress_->setRange(0, int(dicFiles_.size()));
  progress_->setValue(0);
  // Searched aside: index files can be large, and the window answers meanwhile. Its progress
  // comes back through the window's own queue; a newer search drops an older one's answers.
  const quint64 number = ++searches_;
  // The bar is reached from the search thread only through queued calls on the window's queue, and
  // the QPointer is what those calls capture.
  QPointer<QProgressBar> progress = progress_;
  pravella::runAside<textdic::SearchResult>(
      this,
      [files = dicFiles_, word, progress] {
        return textdic::search(files, word, [progress](int n) {
          QMetaObject::invokeMethod(
              progress, [progress, n] { progress->setValue(n); }, Qt::QueuedConnection);
        });
      },
      [this, number, word, typed](textdic::SearchResult found) {
        if (number != searches_) return;
        searchesShown_ = number;
        // The typed text, not the widened word, goes on so that a web search sees what the user
        // entered.
        showFound(found, word, typed);
      });
}

// Hits fill the table in the order the index files and lines were scanned. With tooMany set the
// table is filled but the body shows the notice, no row is chosen and the word is not kept.
// Because hits are then non-empty, no web search follows.
void CalDictionary::showFound(const textdic::SearchResult& found, const QString& word, const QString& typed) {
  hits_ = found.hits;
  progress_->setValue(0);
  table_->setRowCount(int(hits_.size()));
  for (int row = 0; row < hits_.size(); ++row) {
    const textdic::Hit& hit = hits_.at(row);
    table_->setItem(row, 0, new QTableWidgetItem(hit.group));
    table_->setItem(row, 1, new QTableWidgetItem(hit.dictionary));
    table_->setItem(row, 2, new QTableWidgetItem(hit.word));
  }
  if (found.tooMany) {
    honbun_->setPlainText(QString::fromLatin1(textdic::kTooManyItems));
  } else if (!hits_.isEmpty()) {
    addHistory(word);
    selectRow(0);
  }
  hitCount_->setText(QString::number(hits_.size()));
  // A search with no hits goes to the web sheet only while "use internet" is checked.
  if (hits_.isEmpty() && useInternet_->isChecked())
    NotificationCenter::defaultCenter().post(QStringLiteral("openWebSheetAndConnectURL_X"), typed);
}

void CalDictionary::addHistory(const QString& word) {
  words_.add(word);
  const QString shown = wordField_->currentText();
  // Clearing the combo box also clears its edit text, so the text shown is saved first and
  // restored afterwards.
  wordField_->clear();
  wordField_->addItems(words_.newestFirst());
  wordField_->setEditText(shown);
}

void CalDictionary::selectRow(int row) {
  table_->selectRow(row);
  // The view scrolls to the row before its entry is read.
  table_->scrollToItem(table_->item(row, 0));
  selectItemAction();
}

void CalDictionary::showRirekiHonbun(const QString& path, int line) {
  // The entry is read aside: a body can be tens of megabytes. The place shows at once.
  const quint64 number = ++entries_;
  location_->setText(textdic::historyEntry(line, path));
  pravella::runAside<QString>(
      this, [path, line] { return textdic::entryText(path, line); },
      [this, number](QString text) {
        if (number != entries_) return;  // another entry was asked for meanwhile
        entriesShown_ = number;
        honbun_->setPlainText(text);
        honbun_->moveCursor(QTextCursor::Start);
        honbun_->ensureCursorVisible();
        // The sound is played only once the entry is shown, never for a dropped read.
        sound("Pop");
      });
}

void CalDictionary::selectItemAction() {
  const int row = table_->currentRow();
  if (row < 0 || row >= hits_.size()) return;
  const textdic::Hit& hit = hits_.at(row);
  // A line field that is not a number gives 0, and entryText then returns an empty body.
  const int line = hit.line.toInt();
  showRirekiHonbun(hit.path, line);
  // Each time a row is shown, it is added again as the newest history entry.
  rireki_.add(textdic::historyEntry(line, hit.path));
  adjustRireki();
}

void CalDictionary::adjustRireki() {
  prev_->setEnabled(rireki_.canGoBack());
  next_->setEnabled(rireki_.canGoForward());
}

void CalDictionary::prevItemAction() {
  // With an empty history, back() gives an empty string, which does not split, so nothing is shown
  // and only the buttons are updated.
  const QString entry = rireki_.back();
  int line = 0;
  QString path;
  if (textdic::splitHistoryEntry(entry, &line, &path)) showRirekiHonbun(path, line);
  adjustRireki();
}

void CalDictionary::nextItemAction() {
  const QString entry = rireki_.forward();
  int line = 0;
  QString path;
  if (textdic::splitHistoryEntry(entry, &line, &path)) showRirekiHonbun(path, line);
  adjustRireki();
}

bool CalDictionary::drawerOpen() const {
  // Visible alone counts as open when the host gives no toggle status. Otherwise the host's status
  // must also be 20.
  return drawer_->isVisible() && (!host_.toggleStatus || host_.toggleStatus() == kToggleNumber);
}

bool CalDictionary::openDrawer() {
  if (!SheetCanOpen) return false;
  if (!drawerOpen()) {
    // Other side views are closed first, so this drawer is the only one shown. The return is true
    // even when the drawer was already open.
    if (host_.closeAllToggleView) host_.closeAllToggleView();
    drawer_->show();
    if (host_.setToggleStatus) host_.setToggleStatus(kToggleNumber);
  }
  return true;
}

// Words handed in from elsewhere: one of fewer than 2 characters opens the drawer unsearched.
void CalDictionary::searchWord(const QString& word) {
  if (word.size() < 2) return;
  wordField_->setEditText(word);
  goSearchAction();
}

void CalDictionary::openDicSheetAction() {
  if (openDrawer()) searchWord(host_.mainMemoSelection ? host_.mainMemoSelection() : QString());
}

void CalDictionary::closeDicSheetAction() {
  if (host_.closeAllToggleView) host_.closeAllToggleView();
  drawer_->hide();
}

void CalDictionary::toggleDicSheetAction() {
  if (!SheetCanOpen) return;
  const QString selected = host_.mainMemoSelection ? host_.mainMemoSelection() : QString();
  // The drawer closes only when it is open and the main memo selection has at most one character.
  // For example, "辞書" selected while the drawer is open opens it again and searches the word.
  if (selected.size() <= 1 && drawerOpen()) closeDicSheetAction();
  else openDicSheetAction();
}

void CalDictionary::searchSelectedItemAction() {
  // Qt's selectedText gives paragraph breaks as U+2029, not '\n', and that is what gets searched.
  const QString selected = honbun_->textCursor().selectedText();
  if (openDrawer()) searchWord(selected);
}

void CalDictionary::dictionarySearch(const QString& word) {
  if (openDrawer()) searchWord(word);
}

void CalDictionary::searchAllMemoDataBaseAction(const QString& selection) {
  if (!selection.isEmpty()) NotificationCenter::defaultCenter().post(QStringLiteral("findAllMemoDatabase"), selection);
}

void CalDictionary::searchAllMemoDataBaseActionOnBookMarkSheet() {
  searchAllMemoDataBaseAction(pravella::selectedPlainText(host_.bookMarkTextView));
}

void CalDictionary::searchAllMemoDataBaseActionOnMonthSheet() {
  searchAllMemoDataBaseAction(pravella::selectedPlainText(host_.monthSheetTextView));
}

void CalDictionary::internetSearchAction() {
  QString text = honbun_->textCursor().selectedText();
  if (text.isEmpty()) return;
  if (host_.keyWordSearch && host_.keyWordSearch()) {
    // With keyword search on, the separated words replace the selection unless that gives nothing.
    const QString words = pravella::makeWordSeparetedString(text);
    if (!words.isEmpty()) text = words;
  }
  NotificationCenter::defaultCenter().post(QStringLiteral("openWebSheetAndConnectURL_X"), text);
}

void CalDictionary::internetSearch(const QString& text) {
  // The text is sent as Shift-JIS bytes, and the sound plays even when the host gives no
  // launchURL.
  if (host_.launchURL) host_.launchURL(pravella::encoding::encodeLossy(text, pravella::encoding::kShiftJIS));
  sound("Ping");
}

void CalDictionary::dicFindListTableUp() {
  if (hits_.isEmpty()) return;
  const int row = table_->currentRow();
  // With no current row (-1) or at the top, the first row is chosen.
  selectRow(row <= 0 ? 0 : row - 1);
}

void CalDictionary::dicFindListTableDown() {
  if (hits_.isEmpty()) return;
  const int row = table_->currentRow();
  // Past the last row, the last row is chosen again.
  selectRow(std::min(row + 1, int(hits_.size()) - 1));
}
