/*
 * Builds the main window's desk tools: the constructor fills one DeskToolHost with calendar and
 * window callbacks, then queues one MakingSteps step per tool, each making the tool's controller
 * from a host cut down to the members that tool declares, calling awakeFromNib and adding its
 * Tools menu items and shortcuts. Steps run in the order they are added, and later steps read
 * tools made by earlier ones: the text dictionary reads the bookmarks, the image selector fills
 * the pictures drawer, and the finder's view goes to the search tool. That order must be kept. The
 * last step routes the buttons after the month's day cells to five tools, and two private helpers
 * toggle the outline and open a terminal in the selected day's folder.
 */
#include "app/desk_tools.h"

#include "app/making_steps.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStatusBar>
#include <QTextEdit>

#include "diary/day_folders.h"
#include "diary/program_settings.h"
#include "diary/ui/calcndar.h"
#include "diary/ui/main_window.h"
#include "diary/ui/month_diary_drawer.h"
#include "diary/ui/pravella.h"
#include "diary/ui/side_view_drawers.h"
#include "editors/ui/cal_preference.h"
#include "editors/ui/main_text_view.h"
#include "editors/web_launch.h"
#include "net/edic/ui/cal_edic.h"
#include "net/ftp/ui/cal_ftp.h"
#include "net/mail/ui/cal_mail.h"
#include "net/web/ui/cal_network.h"
#include "net/web/ui/cal_web_view.h"
#include "platform/console_log.h"
#include "platform/desktop_open.h"
#include "platform/paths.h"
#include "platform/ui/sound_player.h"
#include "tools/bookmarks/ui/cal_book_mark.h"
#include "tools/bookmarks/ui/cal_launcher.h"
#include "tools/bookmarks/ui/cal_todo.h"
#include "tools/dictionaries/ui/cal_dictionary.h"
#include "tools/dictionaries/ui/cal_manual.h"
#include "tools/finder/ui/cal_finder.h"
#include "tools/finder/ui/finder_text_view.h"
#include "tools/pictures/ui/cal_change_pict_size.h"
#include "tools/pictures/ui/cal_movie_view.h"
#include "tools/pictures/ui/cal_pict_view.h"
#include "tools/pictures/ui/cal_select_image.h"
#include "tools/text/ui/cal_change_window.h"
#include "tools/text/ui/cal_doc_search.h"
#include "tools/text/ui/cal_index.h"
#include "tools/text/ui/cal_sheet_table.h"
#include "tools/text/ui/calendar_set_param.h"

namespace pravella {

namespace {

// Every calendar callback captures the calendar's address rather than a copy, so the calendar must
// outlive this host and every tool given a part of it. The memo sheet view is null when the
// calendar has no memo sheet, and any tool handed it must allow for that. The document view is
// whatever the window returns at the moment of this call.
DeskToolHost hostFor(MainWindow& window, Calcndar& calendar, QMenu* toolsMenu) {
  DeskToolHost h;
  Calcndar* c = &calendar;
  h.closeAllToggleView = [c] { c->closeAllToggleView(); };
  h.setToggleStatus = [c](int status) { return c->setToggleStatus(status); };
  h.toggleStatus = [c] { return c->toggleStatus(); };
  h.addSideView = [c](QDockWidget* view) { c->addSideView(view); };
  h.save = [c] { return c->save(); };
  h.nowDisplayedDocument = [c] { return c->nowDisplayedDocument(); };
  h.nowDisplayedFileOnMemoSheet = [c] { return c->nowDisplayedFileOnMemoSheet(); };
  h.selectedDay = [c] { return c->selectedDay(); };
  h.setSelectedDay = [c](const QDate& day) { c->setSelectedDay(day); };
  h.showDiaryFiles = [c] { c->showDiaryFiles(); };
  h.selectCellSelectedDay = [c] { c->selectCellSelectedDay(); };
  h.beforeDayToPlain = [c] { c->beforeDayToPlain(); };
  h.refreshCalendar = [c] { c->refreshCalendar(); };
  h.selectDayAction2 = [c](int day) { c->selectDayAction2(day); };
  h.selectDiaryFileFromNameAction = [c](const QString& name) { c->selectDiaryFileFromNameAction(name); };
  h.addDocumentToRireki = [c](const QString& path) { c->addDocumentToRireki(path); };
  // Sound names arrive as Latin-1 C strings, such as the "Basso" and "Tink" used below, and are
  // converted to QString here.
  h.playSound = [](const char* name) { playFeedbackSound(QString::fromLatin1(name)); };
  h.mainWindow = &window;
  h.documentView = window.documentView();
  h.memoSheetView = calendar.memoSheet() ? calendar.memoSheet()->toggleMemoField() : nullptr;
  h.toolsMenu = toolsMenu;
  return h;
}

// A tool's own host filled with the common members it declares: every desk tool keeps only
// the few functions it needs, under the names the desk-tool host gives them.
template <typename ToolHost>
ToolHost toolHost(const DeskToolHost& host) {
  // Each line compiles its assignment only when ToolHost has a member of that name, so a host
  // without, say, playSound simply gets none. Only these nine members are copied. Anything else a
  // tool host needs, including save, setSelectedDay or refreshCalendar from hostFor, must be set
  // by the caller. A same-named member of an incompatible type fails to compile.
  ToolHost h;
  if constexpr (requires { h.closeAllToggleView; }) h.closeAllToggleView = host.closeAllToggleView;
  if constexpr (requires { h.setToggleStatus; }) h.setToggleStatus = host.setToggleStatus;
  if constexpr (requires { h.toggleStatus; }) h.toggleStatus = host.toggleStatus;
  if constexpr (requires { h.addSideView; }) h.addSideView = host.addSideView;
  if constexpr (requires { h.selectCellSelectedDay; }) h.selectCellSelectedDay = host.selectCellSelectedDay;
  if constexpr (requires { h.nowDisplayedDocument; }) h.nowDisplayedDocument = host.nowDisplayedDocument;
  if constexpr (requires { h.selectedDay; }) h.selectedDay = host.selectedDay;
  if constexpr (requires { h.showDiaryFiles; }) h.showDiaryFiles = host.showDiaryFiles;
  if constexpr (requires { h.playSound; }) h.playSound = host.playSound;
  return h;
}

}  // namespace

// host_ is built in the initializer list, before any step is queued, so every step can read it.
// The steps capture window and calendar by reference and run on later event-loop turns, so both
// must still exist until MakingSteps has taken every step.
DeskTools::DeskTools(MainWindow& window, Calcndar& calendar, QMenu* toolsMenu, MakingSteps& steps)
    : host_(hostFor(window, calendar, toolsMenu)) {
  // One tool (its controller, drawer and menu items) a step, in the order of the Tools menu.
  steps.add([this, &window, &calendar] {
    // The search tool gets the trimmed host plus four callbacks set here: mark the window edited,
    // and say whether the month drawer is open and what its find text is.
    auto search = toolHost<CalDocSearch::Host>(host_);
    search.markEdited = [w = &window] { w->setWindowModified(true); };
    // While the month diary drawer is open, its search field is the find text.
    search.monthDrawerOpen = [] {
      // Pravella_X and its drawer are each checked for null, so this answers false before the
      // month diary exists.
      return Pravella_X && Pravella_X->drawer() && Pravella_X->drawer()->isVisible();
    };
    search.monthSearchText = [] { return Pravella_X->drawer()->searchTextField()->currentText(); };
    docSearch_ = std::make_unique<CalDocSearch>(host_.documentView, &window, search);
    // The memo sheet view may be null here, as hostFor leaves it when the calendar has no memo
    // sheet.
    docSearch_->setMemoTextView(host_.memoSheetView);
    docSearch_->awakeFromNib();
    QAction* find = host_.toolsMenu->addAction(QObject::tr("&Find and Replace..."));
    find->setObjectName(QStringLiteral("openSearchSheetAction"));
    find->setShortcut(QKeySequence::Find);
    // The search tool is the connection's context, so the menu item stops reaching it once the
    // tool is destroyed. The connections below follow the same pattern.
    QObject::connect(find, &QAction::triggered, docSearch_.get(), [s = docSearch_.get()] { s->showPanel(); });
    docSearch_->addMenuItems(host_.toolsMenu);
    // Edit > Use Selection for Find gives the search sheet its find text.
    if (auto* useSelection = window.findChild<QAction*>(QStringLiteral("performFindPanelAction")))
      QObject::connect(useSelection, &QAction::triggered, docSearch_.get(),
                       [s = docSearch_.get()] { s->findStringFromDocAction(); });
  });

  steps.add([this, &window, &calendar] {
    auto layout = toolHost<CalChangeWindow::Host>(host_);
    // The layout tool's only item toggles the calendar view. Ctrl+Shift+L is set here and nowhere
    // else in these steps.
    layouts_ = std::make_unique<CalChangeWindow>(&window, layout);
    layouts_->awakeFromNib();
    QAction* change = host_.toolsMenu->addAction(QObject::tr("Change Window &Layout"));
    change->setShortcut(QKeySequence(QStringLiteral("Ctrl+Shift+L")));
    QObject::connect(change, &QAction::triggered, layouts_.get(),
                     [l = layouts_.get()] { l->toggleCalendarView(); });
  });

  steps.add([this, &window, &calendar] {
    auto index = toolHost<CalIndex::Host>(host_);
    outline_ = std::make_unique<CalIndex>(host_.documentView, index);
    outline_->awakeFromNib();
    QAction* outline = host_.toolsMenu->addAction(QObject::tr("&Outline"));
    outline->setShortcut(QKeySequence(QStringLiteral("Ctrl+Shift+O")));
    // This goes through toggleOutline instead of calling the tool, so the menu item and the fifth
    // cell below the days share one open-or-close rule.
    QObject::connect(outline, &QAction::triggered, outline_.get(), [this] { toggleOutline(); });
  });

  steps.add([this, &window, &calendar] {
    // Like the bookmarks, pictures, movies and finder, the modules tool takes the whole
    // DeskToolHost rather than a trimmed one.
    modules_ = std::make_unique<CalPreference>(host_, window.documentView());
    modules_->awakeFromNib();
    QAction* modules = host_.toolsMenu->addAction(QObject::tr("&Modules"));
    QObject::connect(modules, &QAction::triggered, modules_.get(), [m = modules_.get()] { m->openPrefAction(); });
  });

  steps.add([this, &window, &calendar] {
    auto handheld = toolHost<CalendarSetParam::Host>(host_);
    handheld.documentField = host_.documentView;
    // The title is empty when the window has no editing diary file name field.
    handheld.title = [w = &window] { return w->editingDiaryFileName() ? w->editingDiaryFileName()->text() : QString(); };
    handheld.window = &window;
    handheld_ = std::make_unique<CalendarSetParam>(handheld);
    handheld_->awakeFromNib();
    QMenu* palm = host_.toolsMenu->addMenu(QObject::tr("&Handheld"));
    // Adds a titled action to the Handheld submenu and connects its trigger to fn, with no context
    // object, unlike the other items in this constructor.
    const auto item = [palm](const QString& title, auto fn) { QObject::connect(palm->addAction(title), &QAction::triggered, fn); };
    CalendarSetParam* h = handheld_.get();
    item(QObject::tr("Memo to MeDoc"), [h] { h->saveMeDocFileAction(); });
    item(QObject::tr("Day to MeDoc"), [h] { h->saveAllDocToPalmAction(); });
    item(QObject::tr("Memo to Schedule"), [h] { h->addScheduleAction(); });
    item(QObject::tr("Memo to Palm Memo"), [h] { h->addMemoAction(); });
    item(QObject::tr("Set Install Folder..."), [h] { h->setPalmHotSyncFolderAction(); });
  });

  steps.add([this, &window, &calendar] {
    // This step must come before the text dictionary's, which reads this tool's memo field and
    // memo database button.
    bookmarks_ = std::make_unique<CalBookMark>(host_);
    bookmarks_->awakeFromNib();
    QAction* marks = host_.toolsMenu->addAction(QObject::tr("&Bookmarks"));
    QObject::connect(marks, &QAction::triggered, bookmarks_.get(), [b = bookmarks_.get()] { b->openBookMarkAction(); });
    QAction* mark = host_.toolsMenu->addAction(QObject::tr("Boo&kmark This Place"));
    mark->setShortcut(QKeySequence(QStringLiteral("Ctrl+Shift+B")));
    QObject::connect(mark, &QAction::triggered, bookmarks_.get(), [b = bookmarks_.get()] { b->addBookMarkAction(); });
  });

  steps.add([this, &window, &calendar] {
    auto tables = toolHost<CalSheetTable::Host>(host_);
    // The calendar's choice of where a recovered edit goes is passed through unchanged, with the
    // document and the day pointer as given.
    tables.choosePlaceForRecoveredEdit = [c = &calendar](const QString& document,
                                                         std::shared_ptr<pravella::ProvisionalDayFolder>* day) {
      return c->choosePlaceForRecoveredEdit(document, day);
    };
    // The sheet table adds no menu item here; it is only made and woken.
    tables_ = std::make_unique<CalSheetTable>(tables);
    tables_->awakeFromNib();
  });

  steps.add([this, &window, &calendar] {
    auto launcher = toolHost<CalLauncher::Host>(host_);
    launcher_ = std::make_unique<CalLauncher>(launcher);
    launcher_->awakeFromNib();
    QAction* launch = host_.toolsMenu->addAction(QObject::tr("Laun&cher"));
    QObject::connect(launch, &QAction::triggered, launcher_.get(), [l = launcher_.get()] { l->showLauncherAction(); });
  });

  steps.add([this, &window, &calendar] {
    auto toDo = toolHost<CalToDo::Host>(host_);
    // The to-do tool gets the window as a plain QWidget through a callback rather than a stored
    // pointer.
    toDo.mainWindow = [w = &window]() -> QWidget* { return w; };
    toDo_ = std::make_unique<CalToDo>(toDo);
    toDo_->awakeFromNib();
    QAction* toDoAction = host_.toolsMenu->addAction(QObject::tr("&To Do"));
    QObject::connect(toDoAction, &QAction::triggered, toDo_.get(), [t = toDo_.get()] { t->openToDoWindowAction(); });
  });

  steps.add([this, &window, &calendar] {
    auto edic = toolHost<CalEDic::Host>(host_);
    // The dictionary acts on the main document view and parents its dialogs on the window.
    edic.mainDocument = host_.documentView;
    edic.dialogParent = &window;
    dictionary_ = std::make_unique<CalEDic>(edic);
    dictionary_->awakeFromNib();
    QAction* dictionary = host_.toolsMenu->addAction(QObject::tr("&Dictionary"));
    dictionary->setObjectName(QStringLiteral("openDictionaryAction"));
    // Ctrl+Shift+D is the month diary's.
    dictionary->setShortcut(QKeySequence(QStringLiteral("Ctrl+Shift+Y")));
    QObject::connect(dictionary, &QAction::triggered, dictionary_.get(),
                     [d = dictionary_.get()] { d->openSheetAction(); });
  });

  steps.add([this, &window, &calendar] {
    auto texts = toolHost<CalDictionary::Host>(host_);
    // With no document view, the selection is an empty string.
    texts.mainMemoSelection = [v = host_.documentView] { return v ? v->textCursor().selectedText() : QString(); };
    // The URL bytes are viewed in place as a string_view of exactly size() bytes, without relying
    // on a terminating zero.
    texts.launchURL = [](const QByteArray& bytes) { webLaunchURL(std::string_view(bytes.constData(), std::size_t(bytes.size()))); };
    // Internet word search counts as on only when the status is exactly 1.
    texts.keyWordSearch = [] { return internetWordSearchStatus() == 1; };
    // bookmarks_ was made by an earlier step, so the order of steps guarantees it is set here.
    texts.bookMarkTextView = bookmarks_->bookMarkMemoField();
    QPushButton* monthSheetMemos = nullptr;
    // Without a month drawer at this moment, the month sheet text view keeps its default and the
    // month sheet's memo search button is not connected by this step, even if the drawer appears
    // later.
    if (Pravella_X && Pravella_X->drawer()) {
      texts.monthSheetTextView = Pravella_X->drawer()->subTextView();
      monthSheetMemos = Pravella_X->drawer()->commandButton("searchAllMemoDataBaseActionOnMonthSheet");
    }
    textDictionary_ = std::make_unique<CalDictionary>(texts);
    textDictionary_->awakeFromNib();
    QObject::connect(bookmarks_->memoDatabaseButton(), &QPushButton::clicked, textDictionary_.get(),
                     [d = textDictionary_.get()] { d->searchAllMemoDataBaseActionOnBookMarkSheet(); });
    if (monthSheetMemos)
      QObject::connect(monthSheetMemos, &QPushButton::clicked, textDictionary_.get(),
                       [d = textDictionary_.get()] { d->searchAllMemoDataBaseActionOnMonthSheet(); });
    QAction* textDictionary = host_.toolsMenu->addAction(QObject::tr("Te&xt Dictionary"));
    QObject::connect(textDictionary, &QAction::triggered, textDictionary_.get(),
                     [d = textDictionary_.get()] { d->toggleDicSheetAction(); });
  });

  steps.add([this, &window, &calendar] {
    auto manualHost = toolHost<CalManual::Host>(host_);
    // Opening a manual path is delegated to openWithDesktop, whose result is returned to the tool.
    manualHost.open = [](const QString& path) { return openWithDesktop(path); };
    manual_ = std::make_unique<CalManual>(manualHost);
    manual_->awakeFromNib();
    // The calendar receives the manual's document field together with a paste callback: true
    // pastes the date and time, false the date alone.
    calendar.addDateStampView(manual_->manualDocField(),
                              [m = manual_.get()](bool withTime) { withTime ? m->pasteDateTimeAction() : m->pasteDateAction(); });
    QAction* manualAction = host_.toolsMenu->addAction(QObject::tr("Man&ual"));
    QObject::connect(manualAction, &QAction::triggered, manual_.get(), [m = manual_.get()] { m->openManualAction(); });
  });

  steps.add([this, &window, &calendar] {
    auto internet = toolHost<CalNetwork::Host>(host_);
    internet.documentView = host_.documentView;
    internet.dialogParent = &window;
    internet_ = std::make_unique<CalNetwork>(internet);
    internet_->awakeFromNib();
    QAction* sheet = host_.toolsMenu->addAction(QObject::tr("&Internet"));
    QObject::connect(sheet, &QAction::triggered, internet_.get(), [n = internet_.get()] { n->toggleInternetSheet(); });
    QAction* onMemo = host_.toolsMenu->addAction(QObject::tr("Open Memo Selection in Browser"));
    onMemo->setObjectName(QStringLiteral("openURLonMemoAction"));
    // The open memo sheet's selection, else the main memo's: the menu names no one memo.
    QObject::connect(onMemo, &QAction::triggered, internet_.get(), [this, &window] {
      // The memo sheet counts only while it is visible, and the sheet view may itself be null.
      QTextEdit* sheet =
          host_.memoSheetView && host_.memoSheetView->isVisible() ? host_.memoSheetView : nullptr;
      // The visible sheet is tried before the main memo, and null entries are skipped. The first
      // view with a selection is handed to openURLonMemo, which ends the handler.
      for (QTextEdit* view : {sheet, host_.documentView})
        if (view && view->textCursor().hasSelection()) return CalendarNet::openURLonMemo(view);
      // Reached only when neither view has a selection. The hint shows for 10000 ms, ten seconds,
      // and then the failure sound plays.
      window.statusBar()->showMessage(QObject::tr("Select a web address in a memo to open it in the browser."),
                                      10000);
      host_.playSound("Basso");
    });
  });

  steps.add([this, &window, &calendar] {
    auto mailHost = toolHost<CalMail::Host>(host_);
    mailHost.documentView = host_.documentView;
    mailHost.dialogParent = &window;
    mail_ = std::make_unique<CalMail>(mailHost);
    mail_->awakeFromNib();
    // The mail tool adds its own items to the Tools menu, so their titles and shortcuts are not
    // set in this file.
    mail_->addMenuActions(host_.toolsMenu);
  });

  steps.add([this, &window, &calendar] {
    pictures_ = std::make_unique<CalPictView>(host_);
    pictures_->awakeFromNib();
    QAction* pictures = host_.toolsMenu->addAction(QObject::tr("&Pictures"));
    QObject::connect(pictures, &QAction::triggered, pictures_.get(),
                     [p = pictures_.get()] { p->togglePictViewAction(); });
  });

  steps.add([this, &window, &calendar] {
    movies_ = std::make_unique<CalMovieView>(host_);
    movies_->awakeFromNib();
    QAction* movies = host_.toolsMenu->addAction(QObject::tr("Mo&vies"));
    QObject::connect(movies, &QAction::triggered, movies_.get(), [m = movies_.get()] { m->toggleMovieViewAction(); });
  });

  steps.add([this, &window, &calendar] {
    auto select = toolHost<CalSelectImage::Host>(host_);
    select.mainWindow = &window;
    selectImage_ = std::make_unique<CalSelectImage>(select);
    selectImage_->awakeFromNib();
    // pictures_ comes from an earlier step, and its drawer receives the selector's three buttons
    // in this order.
    pictures_->addDrawerButton(selectImage_->makeThumbnailButton());
    pictures_->addDrawerButton(selectImage_->makeDocThumbnailButton());
    pictures_->addDrawerButton(selectImage_->setCurrentDirButton());
  });

  steps.add([this, &window, &calendar] {
    auto size = toolHost<CalChangePictSize::Host>(host_);
    // The focused memo, else the main one.
    size.textView = [main = host_.documentView]() -> QTextEdit* {
      // Any focused QTextEdit qualifies, not only a memo. qobject_cast gives null for other
      // widgets and when nothing has focus, and the main view is used then.
      if (auto* focused = qobject_cast<QTextEdit*>(QApplication::focusWidget())) return focused;
      return main;
    };
    size.mainWindow = &window;
    pictSize_ = std::make_unique<CalChangePictSize>(size);
    // The picture size menu goes in before the Thumbnails submenu. That submenu's three items act
    // on the image selector made by the previous step.
    pictSize_->addMenu(host_.toolsMenu);
    QMenu* thumbnails = host_.toolsMenu->addMenu(QObject::tr("Thumbnail&s"));
    QObject::connect(thumbnails->addAction(QObject::tr("Thumbnails to Memo...")), &QAction::triggered,
                     selectImage_.get(), [s = selectImage_.get()] { s->makeThumbnailToDocumentAction(); });
    QObject::connect(thumbnails->addAction(QObject::tr("Thumbnails with HTML...")), &QAction::triggered,
                     selectImage_.get(), [s = selectImage_.get()] { s->showThumbnailImageAction(); });
    QObject::connect(thumbnails->addAction(QObject::tr("Show Clipboard Picture")), &QAction::triggered,
                     selectImage_.get(), [s = selectImage_.get()] { s->showCBImageAction(); });
  });

  steps.add([this, &window, &calendar] {
    auto ftpHost = toolHost<CalFTP::Host>(host_);
    ftpHost.dialogParent = &window;
    ftp_ = std::make_unique<CalFTP>(ftpHost);
    ftp_->awakeFromNib();
    QAction* ftpAction = host_.toolsMenu->addAction(QObject::tr("FTP"));
    QObject::connect(ftpAction, &QAction::triggered, ftp_.get(), [f = ftp_.get()] { f->toggleFTPSheet(); });
  });

  steps.add([this, &window, &calendar] {
    auto web = toolHost<CalWebView::Host>(host_);
    web.mainWindow = &window;
    web.subMemoView = host_.memoSheetView;
    web_ = std::make_unique<CalWebView>(web);
    web_->awakeFromNib();
    QAction* browser = host_.toolsMenu->addAction(QObject::tr("&Web Browser"));
    browser->setShortcut(QKeySequence(QStringLiteral("Ctrl+Shift+W")));
    QObject::connect(browser, &QAction::triggered, web_.get(), [w = web_.get()] { w->toggleWebViewSheet(); });
  });

  steps.add([this, &window, &calendar] {
    finder_ = std::make_unique<CalFinder>(host_);
    finder_->awakeFromNib();
    // The finder's text view goes to both the calendar and the search tool, so this step must
    // follow the search step, which makes docSearch_.
    calendar.setFinderTextView(finder_->finderTextView());
    docSearch_->setFinderTextView(finder_->finderTextView());
    QAction* finderAction = host_.toolsMenu->addAction(QObject::tr("Fi&nder"));
    QObject::connect(finderAction, &QAction::triggered, finder_.get(), [f = finder_.get()] { f->toggleFinderView(); });
  });

  steps.add([this, &window, &calendar] {
    // The five fixed cells under the month's days: the manual, the launcher, a terminal in the
    // selected day's folder, the bookmarks and the outline.
    QObject::connect(window.dayCells(), &QButtonGroup::idClicked, &window,
                     [this, &window](int tag) {
                       // The offset counts from the first button after the last day cell. For
                       // example, a tag of kLastDayCell + 3 gives 2 and opens a terminal. A day
                       // cell's own tag gives a negative offset, and so does anything past
                       // kLastDayCell + 5 beyond case 4; both fall to default and do nothing.
                       switch (tag - Calcndar::kLastDayCell - 1) {
                         case 0:
                           return manual_->openManualAction();
                         case 1:
                           return launcher_->showLauncherAction();
                         case 2:
                           return openTerminalAtSelectedDay(window);
                         case 3:
                           return bookmarks_->openBookMarkAction();
                         case 4:
                           return toggleOutline();
                         default:
                           return;
                       }
                     });
  });
}

// Closes the outline only when the calendar's toggle status is the outline's number and its drawer
// is visible. Otherwise, including when another toggle view is showing, the outline is shown.
void DeskTools::toggleOutline() {
  if (host_.toggleStatus() == CalIndex::kToggleNumber && outline_->docIndexDrawer()->isVisible())
    return outline_->closeIndexAction();
  outline_->showIndexAction();
}

void DeskTools::openTerminalAtSelectedDay(MainWindow& window) {
  // The selected day comes from the calendar through the host callback, at the moment of the
  // click.
  const QDate day = host_.selectedDay();
  // The day may have no folder yet: asked for by name, it is made.
  if (!makeDayFolder(day.year(), day.month(), day.day())) return host_.playSound("Basso");
  // The path is built from the same year, month and day the folder was just made for.
  const QString folder = paths::dayFolder(day.year(), day.month(), day.day());
  // openTerminalAt fills why with the reason when it fails, and that text is then shown and
  // logged.
  QString why;
  if (openTerminalAt(folder, &why)) return host_.playSound("Tink");
  window.statusBar()->showMessage(why, 10000);
  // A newline is appended so the console entry ends its own line.
  showErrMessageToConsole((why + QLatin1Char('\n')).toStdString());
  host_.playSound("Basso");
}

// The destructor is defined here, where every tool type is complete, since the header holds
// unique_ptrs to types it only declares.
DeskTools::~DeskTools() = default;

}  // namespace pravella
