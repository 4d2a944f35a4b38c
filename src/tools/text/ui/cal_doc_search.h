#pragma once
// CalDocSearch: find, replace, replace-all, highlight-all and the line-end clean-ups in one of
// the document views: the memo sheet's view or the finder's text view when it has the focus,
// else the main memo. Driven by its panel, its menu items and by twelve cal_ notifications, so
// that a program can set the texts, read them back and run every operation. Feedback is by
// sound, and by a line for a Replace All in steps and for a find that found no more. Its panel
// is the search sheet of the main window (side view 4), opened with the main memo's selection
// as the find text; opening it closes the other side views, the memo sheet among them, so its
// buttons work on the main memo and the menu items reach the memo sheet.

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

#include "editors/ui/find_round.h"

class QAction;
class QDockWidget;
class QLabel;
class QLineEdit;
class QMenu;
class QProgressBar;
class QPushButton;
class QTextEdit;
class QWidget;

class CalDocSearch : public QObject {
  Q_OBJECT
 public:
  static constexpr int kToggleStatus = 4;

  struct Host {
    std::function<QWidget*()> focusWidget;       // the main window's first responder
    std::function<void(const char*)> playSound;  // decides whether sounds are on
    std::function<void()> markEdited;            // the main window's edited mark
    // The month diary drawer, whose search field takes the place of the find field while open.
    std::function<bool()> monthDrawerOpen;
    std::function<QString()> monthSearchText;
    // The side views of the main window (none of them: the panel is a window of its own).
    std::function<void()> closeAllToggleView;
    std::function<int(int)> setToggleStatus;
    std::function<void(QDockWidget*)> addSideView;
  };

  CalDocSearch(QTextEdit* documentField, QWidget* calendarWindow, Host host, QObject* parent = nullptr);
  ~CalDocSearch() override;

  void setMemoTextView(QTextEdit* view) { memoTextView_ = view; }
  void setFinderTextView(QTextEdit* view) { finderTextView_ = view; }

  void awakeFromNib();  // registers the twelve observers and the sheet's two
  // Find Next, Find Previous and Replace All on the focused memo, with the sheet's texts: the way
  // to the memo sheet, which the open sheet closes. Replace All says Stop while one goes in steps.
  void addMenuItems(QMenu* menu);
  void showPanel();
  // The search sheet: the main memo's selection becomes the find text and the replacement
  // count starts again; `toggle` closes an open sheet instead. Nothing while no side view may
  // open.
  void openSearchSheetAction(bool toggle);
  bool isSheetOpen() const;

  void goSearchAction();
  void backSearchAction();
  void replaceAndNextAction();
  void replaceAllAction();
  void changeCRLFtoLFAction();
  void changeReturnAction();
  void deleteDoubleReturnAction();
  void deleteTripleReturnAction();
  void setFindStringForControl(const QString& text);
  void setReplaceStringForControl(const QString& text);
  void findStringFromDocAction();
  void replaceStringFromDocAction();
  void findOnByDocSelectedString();
  // Highlights every occurrence of `text` in the target; an empty text only clears. A long
  // text is searched a span a turn, the window answering between them; an edit of the text
  // meanwhile stops the search.
  void findByDocSelectedString(const QString& text);
  bool highlighting() const { return highlightRun_ != nullptr; }
  // The replace-all engine: false when refused (nothing changed).
  bool replaceAllFrom(const QString& find, const QString& replacement, QTextEdit* view);
  // The Replace All button. A long memo whose input can wait takes the matches in steps, the
  // window answering between them: the button says Stop meanwhile (what is replaced stays,
  // counted), the other buttons wait, and the status line says how far it is. Elsewhere, and
  // for a program's command, it is done at once.
  void replaceAllClicked();
  bool replacing() const { return replaceRun_ != nullptr; }
  static QString replacingMessage(int done, int all);
  // What a Replace All in steps did, once it is over: `all` < 0 when it stopped before its
  // matches were found.
  static QString replacedMessage(int done, int all, bool stopped);

  // The view the operations act on now.
  QTextEdit* targetView() const;

  QWidget* panel() const { return panel_; }
  QDockWidget* searchToggleView() const { return sheet_; }
  QLineEdit* findStringField() const { return findStringField_; }
  QLineEdit* replaceStringField() const { return replaceStringField_; }
  QLineEdit* numOfReplacedField() const { return numOfReplacedField_; }
  QProgressBar* progressBar() const { return progressBar_; }
  QLabel* replaceNoteField() const { return replaceNoteField_; }

 private:
  void buildPanel(QWidget* parent);
  QString findText() const;
  void sound(const char* name);
  void edited(QTextEdit* view);
  void selectAndShow(QTextEdit* view, qsizetype at, qsizetype length);
  void caretTo(QTextEdit* view, qsizetype at);
  // Find Next (or Previous) of `find` in `text`, the text of `view`, from its selection; past
  // the last match (the first) the selection stays and the note says so.
  void findFromSelection(QTextEdit* view, const QString& find, const QString& text, bool backwards);
  // A find's note and status line, taken off by the next find that finds.
  void sayFound(QTextEdit* view, const QString& message);
  struct HighlightRun;
  void highlightStep();
  void stopHighlighting();
  struct ReplaceRun;
  void replaceStep();
  void stopReplace();
  void endReplace(bool atEnd = false);
  void say(QTextEdit* view, const QString& message);
  // Why nothing was found or replaced, in the status line.
  void nothingToFind(QTextEdit* view);
  void refused(QTextEdit* view, const QString& find, const QString& replacement);
  void lineEndPasses(std::initializer_list<std::pair<const char*, const char*>> passes);

  QPointer<QTextEdit> documentField_;
  QPointer<QTextEdit> memoTextView_;
  QPointer<QTextEdit> finderTextView_;
  Host host_;
  QDockWidget* sheet_ = nullptr;  // holds the panel when the main window takes side views
  QWidget* panel_ = nullptr;
  QLineEdit* findStringField_ = nullptr;
  QLineEdit* replaceStringField_ = nullptr;
  QLineEdit* numOfReplacedField_ = nullptr;
  QProgressBar* progressBar_ = nullptr;
  std::unique_ptr<HighlightRun> highlightRun_;
  std::unique_ptr<ReplaceRun> replaceRun_;
  int replaceNumber_ = 0;
  QPushButton* replaceAllButton_ = nullptr;
  QAction* replaceAllItem_ = nullptr;
  QLabel* replaceNoteField_ = nullptr;  // what the last Replace All in steps did
  int highlightNumber_ = 0;
  pravella::FindRound round_;
  QString findSaid_;  // the last thing a find said
};
