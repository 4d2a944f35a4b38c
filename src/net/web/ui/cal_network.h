#pragma once
// CalNetwork: the internet sheet (side view 6). An open-URL field for the user's web browser,
// a table of named URLs downloaded with curl into today's "download.pictd", a general wget
// form, a picture download form and a curl form, and the choice of the browser. Downloads are
// children of the child-process registry, run from argument lists; several run at once and
// each one's end is handled on the GUI thread. CalendarNet opens a memo selection in the
// browser.

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <map>
#include <memory>

#include "net/web/url_lists.h"
#include "platform/child_processes.h"
#include "platform/made_folders.h"
#include "platform/ui/elided_label.h"

class QDockWidget;
class QLabel;
class QLineEdit;
class QTableWidget;
class QTextEdit;
class QTimer;
class QWidget;
namespace pravella {
class AsideSteps;
class UnsavedFields;
class UnsavedText;
namespace web {
class PictureDownload;
}
}  // namespace pravella

class CalNetwork : public QObject {
  Q_OBJECT
 public:
  static constexpr int kToggleNumber = 6;

  struct Host {
    std::function<void()> closeAllToggleView;
    std::function<int(int)> setToggleStatus;
    std::function<void(QDockWidget*)> addSideView;
    std::function<void()> showDiaryFiles;        // relists the shown day after a folder was made
    std::function<void(const char*)> playSound;  // decides whether sounds are on
    QTextEdit* documentView = nullptr;           // the main memo
    QWidget* dialogParent = nullptr;
  };

  explicit CalNetwork(Host host, QObject* parent = nullptr);
  ~CalNetwork() override;

  // Makes the preference folders, reads the table and the browser, registers the observers
  // and gives the drawer to the host.
  void awakeFromNib();

  void reloadCalNetWorkData();
  void internetSearchOnsearch(const QString& words);
  void openURLSheetAction();
  void openInternetSheet();
  void closeInternetSheet();
  void toggleInternetSheet();
  void openURLAction();
  void openURL_str(const QString& text);
  void wgetAction();
  void wgetJPEGAction();
  void downloadAllAction();
  void downloadNowAction();
  void cURLAction();
  void openConsole();
  void setRowFieldAction();
  void clearFields();
  void urlAddAction();
  void urlSetAction();
  void urlDeleteAction();
  void selectWebBrowserAction();

  // The delete alert's answer for the row's name: 0 "???" (the default), 1 "Cancel",
  // 2 "Delete". A dialog unless a test replaces it.
  std::function<int(const QString&)> askDelete;
  // The browser chosen in the "Select Web Browser" panel; empty when cancelled.
  std::function<QString()> chooseBrowser;

  QDockWidget* urlSheetView() const { return drawer_; }
  QTableWidget* autoDownloadTableField() const { return table_; }
  QLineEdit* openURLField() const { return openURL_; }
  pravella::ElidedLabel* statusField() const { return status_; }
  QLineEdit* URLNameField() const { return name_; }
  QLineEdit* periodField() const { return period_; }
  QLineEdit* autoDownloadURLField() const { return url_; }
  QLineEdit* wgetURLField() const { return wgetURL_; }
  QLineEdit* wgetOptionField() const { return wgetOption_; }
  QLineEdit* wgetJPEGURLfield() const { return jpegURL_; }
  QLineEdit* wgetJPEGFolderField() const { return jpegFolder_; }
  QTextEdit* cURLField() const { return curlText_; }
  QLineEdit* cURLOptionField() const { return curlOption_; }
  QLineEdit* cURLFolderField() const { return curlFolder_; }
  const pravella::web::UrlTable& table() const { return data_; }
  QString webBrowser() const { return webBrowser_; }
  int runningChildren() const { return static_cast<int>(transfers_.size()); }
  // The transfers running now: address, what each fetched so far, and its Stop button.
  QTableWidget* transfersField() const { return transfersView_; }

 signals:
  // A child of this sheet ended (exit status 0 or not).
  void childFinished(const QString& program, bool ok);

 private:
  void buildDrawer();
  void redisplay();
  void emptyFields();
  // Writes the table; false, said on the sheet, when it could not be.
  bool saveData();
  void sound(const char* name) const;
  // Makes `folder` for a fetch, relisting the day when it made it; what it made, for
  // unmakeFolders when the fetch fails (nullptr when it could not be made).
  std::shared_ptr<pravella::MadeFolders> makeFolder(const QString& folder);
  // Takes away the folders `made` made that are empty now; how many.
  int unmakeFolders(const std::shared_ptr<pravella::MadeFolders>& made);
  // Runs a child fetching `address`, shown among the transfers with what has come into
  // `watched` since it started; `done` runs on the GUI thread with its result and, when the
  // sheet stopped it, why ("" otherwise). False, having said why, when it did not start: one
  // fetch of the same address by the same program is running already.
  using Done = std::function<void(const pravella::ChildResult&, const QString& stopped)>;
  // `refusal`, when given, takes why it did not start in place of the status line.
  bool run(int kind, const QString& program, const QStringList& arguments, const QString& folder,
           const QString& address, const QString& watched, Done done = {}, QString* refusal = nullptr);
  // A transfer running now, as the sheet shows and bounds it.
  struct Transfer {
    qint64 pid = 0;
    int kind = 0;
    QString program, address, watched;
    qint64 baseline = 0;  // what `watched` held at the start
    qint64 saved = 0;     // what came into `watched` since
    qint64 printed = 0;   // what it printed on its standard output
    QString stopped;      // why the sheet stopped it
    bool overLimit = false;  // stopped for what it fetched
    // The pictures a fetch brought being placed aside after it (no child then): its progress.
    std::shared_ptr<pravella::AsideSteps> placing;
    qint64 fetched() const { return saved + printed; }
  };
  void watchTransfers();
  // Stops the transfer once it has fetched more than one transfer may.
  void boundTransfer(int id);
  void showTransfers();
  void stopTransfer(int id, const QString& why);
  // The pictures wget fetched for the picture form put into their folder aside, in steps shown
  // among the transfers, where Stop ends them after the picture under way.
  void placePictures(std::shared_ptr<pravella::web::PictureDownload> download, const pravella::ChildResult& result,
                     const QString& url, const QString& name, std::function<int()> unmake);
  bool endsLater_ = false;  // the child's end is told once the work after it is over
  // What a table download ended with: whether it went well and the line to say ("" when
  // there is nothing to say), with an address in it that may be shortened to fit.
  using Said = std::function<void(bool ok, const QString& line, const QString& path)>;
  // Fetches `url` into `folder`; a failure takes away what `made` made for it while empty.
  // Its end is said on the status line, or to `said` when given.
  void downloadInto(const QString& url, const QString& folder, const std::shared_ptr<pravella::MadeFolders>& made,
                    Said said = {});
  // Opens the text in the browser; false, having said why in the status line, when it is not
  // a text to open.
  bool launchBrowserText(const QString& text);
  void searchInWebSheet(const QString& words);

  Host host_;
  pravella::web::UrlTable data_;
  QString webBrowser_;
  std::map<int, Transfer> transfers_;
  int nextTransfer_ = 0;
  QTableWidget* transfersView_ = nullptr;
  QTimer* watch_ = nullptr;
  void showStatus(const QString& line, const QString& path = {});
  QPointer<QDockWidget> drawer_;
  QTableWidget* table_ = nullptr;
  pravella::ElidedLabel* status_ = nullptr;
  QLineEdit* openURL_ = nullptr;
  QLineEdit* name_ = nullptr;
  QLineEdit* period_ = nullptr;
  QLineEdit* url_ = nullptr;
  QLineEdit* wgetURL_ = nullptr;
  QLineEdit* wgetOption_ = nullptr;
  QLineEdit* jpegURL_ = nullptr;
  QLineEdit* jpegFolder_ = nullptr;
  QTextEdit* curlText_ = nullptr;
  QLineEdit* curlOption_ = nullptr;
  QLineEdit* curlFolder_ = nullptr;
  std::unique_ptr<pravella::UnsavedFields> fields_;
  std::unique_ptr<pravella::UnsavedText> curlURLs_;
};

// Opens the selection of a memo view in the user's web browser.
class CalendarNet {
 public:
  static void openURLonMemo(QTextEdit* toggleMemoView);
};
