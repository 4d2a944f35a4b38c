// The web drawer's encoding pop-up on pages of a loopback server that counts what it is asked:
// a chosen encoding shows the bytes the browser received, with its cookies, asking no page
// twice; a form's answer is never replaced by another resource; a page that cannot be shown
// in the encoding is kept and said so, and the pop-up shows the encoding in force.

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMap>
#include <QMenu>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <memory>
#include <utility>

#include "diary/diary_globals.h"
#include "net/web/ui/cal_web_view.h"
#include "platform/paths.h"
#include "support/console_capture.h"
#include "support/folder_snapshot.h"
#include "support/wait_for.h"

namespace {

using pravella::test::becomesEqual;
using pravella::test::becomesTrue;

constexpr int kWaitMs = 20000;
// "日本" in Shift JIS, under a declaration of UTF-8 on every page: it reads as "日本" only in
// Shift JIS chosen in the pop-up.
constexpr char kJapanInShiftJis[] = "\x93\xfa\x96\x7b";

// A server on a free loopback port that counts every request by method and path. "/login"
// sets a session cookie that "/secret" asks for; "/form" posts to "/answer", whose GET is
// another resource; "/large" is a page too large to show in another encoding once decoded.
class CountingServer {
 public:
  CountingServer() {
    server_.listen(QHostAddress::LocalHost, 0);
    QObject::connect(&server_, &QTcpServer::newConnection, [this] {
      while (QTcpSocket* socket = server_.nextPendingConnection()) {
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { answer(socket); });
        QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
      }
    });
  }
  QString url(const char* path) const {
    return QStringLiteral("http://127.0.0.1:%1%2").arg(server_.serverPort()).arg(QLatin1String(path));
  }
  int asked(const char* methodAndPath) const { return asked_.value(methodAndPath); }
  QString askedList() const {
    QStringList all;
    for (auto it = asked_.begin(); it != asked_.end(); ++it)
      all << it.key() + " x" + QString::number(it.value());
    return all.join(QStringLiteral(", "));
  }

 private:
  void answer(QTcpSocket* socket) {
    const QByteArray got = socket->peek(socket->bytesAvailable());
    const qsizetype end = got.indexOf("\r\n\r\n");
    if (end < 0) return;
    const QByteArray head = got.left(end);
    qsizetype bodyLength = 0;
    for (const QByteArray& line : head.split('\n'))
      if (line.toLower().startsWith("content-length:")) bodyLength = line.mid(15).trimmed().toLongLong();
    if (got.size() < end + 4 + bodyLength) return;
    socket->read(end + 4 + bodyLength);
    const QByteArray body = got.mid(end + 4, bodyLength);
    const QList<QByteArray> words = head.left(head.indexOf('\r')).split(' ');
    const QByteArray method = words.value(0), path = words.value(1);
    ++asked_[method + ' ' + path];
    const bool loggedIn = head.contains("session=yes");

    QByteArray page, extra, type = "text/html; charset=utf-8";
    if (method == "GET" && path == "/login") {
      extra = "Set-Cookie: session=yes; Path=/\r\n";
      page = "<title>Login</title>" + QByteArray(kJapanInShiftJis) + " WELCOME";
    } else if (method == "GET" && path == "/secret") {
      page = "<title>Secret</title>" + QByteArray(kJapanInShiftJis) +
             (loggedIn ? " LOGGED IN" : " NOT LOGGED IN");
    } else if (method == "GET" && path == "/later") {
      page = "<title>Later</title>" + QByteArray(kJapanInShiftJis) + " LATER";
    } else if (method == "GET" && path == "/form") {
      page =
          "<title>Form</title><form method=\"post\" action=\"/answer\"><input name=\"q\" value=\"sent\">"
          "<input type=\"submit\" id=\"go\"></form>";
    } else if (method == "POST" && path == "/answer") {
      page = "<title>Answer</title>" + QByteArray(kJapanInShiftJis) + " ANSWER TO " + body;
    } else if (method == "GET" && path == "/answer") {
      page = "<title>Answer</title>A GET OF THE ANSWER";
    } else if (method == "GET" && path == "/nostore") {
      // A page the server forbids keeping: each answer is another one.
      extra = "Cache-Control: no-store\r\n";
      page = "<title>NoStore</title>" + QByteArray(kJapanInShiftJis) + " ANSWER " +
             QByteArray::number(asked_[method + ' ' + path]);
    } else if (method == "GET" && path == "/large") {
      // 1.6 MB that the browser could take as a page, but not as the text it becomes.
      page = "<title>Large</title>" + QByteArray(kJapanInShiftJis).repeated(400000);
    } else if (method == "GET" && (path == "/p1" || path == "/p2" || path == "/p3")) {
      // Pages that name no encoding, each with a link to the next.
      const QByteArray name = path.mid(1), next = "/p" + QByteArray::number(path.mid(2).toInt() + 1);
      page = "<title>" + name + "</title>" + QByteArray(kJapanInShiftJis) + " PAGE " + name +
             "<p style=\"margin-top:200px\"><a id=\"next\" href=\"" + next + "\">next</a>";
      type = "text/html";
    } else {
      page = "<title>Missing</title>";
    }
    socket->write("HTTP/1.1 200 OK\r\nContent-Type: " + type +
                  "\r\n"
                  "Last-Modified: Mon, 01 Dec 2025 00:00:00 GMT\r\n" +
                  extra + "Content-Length: " + QByteArray::number(page.size()) +
                  "\r\nConnection: close\r\n\r\n" + page);
    socket->flush();
    socket->disconnectFromHost();
  }

  QTcpServer server_;
  QMap<QString, int> asked_;
};

class PageEncoding : public testing::Test {
 protected:
  void SetUp() override {
    SheetCanOpen = 1;
    window.resize(900, 700);
    CalWebView::Host host;
    host.closeAllToggleView = [this] {
      if (web) web->webNSDrawer()->hide();
    };
    host.addSideView = [this](QDockWidget* dock) { window.addDockWidget(Qt::RightDockWidgetArea, dock); };
    host.playSound = [this](const char* name) { sounds << QLatin1String(name); };
    host.mainWindow = &window;
    web = std::make_unique<CalWebView>(host);
    web->awakeFromNib();
    window.show();
  }
  void TearDown() override { web.reset(); }

  QWebEnginePage* page() const {
    auto* view = web->webViewField() ? qobject_cast<QWebEngineView*>(web->webViewField()->widget()) : nullptr;
    return view ? view->page() : nullptr;
  }
  // The shown page's text, once the browser has given it.
  QString text() {
    QString plain;
    bool got = false;
    page()->toPlainText([&](const QString& t) {
      plain = t.trimmed();
      got = true;
    });
    return QTest::qWaitFor([&] { return got; }, kWaitMs) ? plain : QString();
  }
  // Waits until the drawer is idle on a page whose text starts with `start`.
  testing::AssertionResult shows(const QString& start) {
    if (QTest::qWaitFor([&] { return web->idle() && text().startsWith(start); }, kWaitMs))
      return testing::AssertionSuccess();
    return testing::AssertionFailure() << "the page shows \"" << text().toStdString() << "\"";
  }
  testing::AssertionResult load(const QString& url, const QString& title) {
    web->connectURLString(url);
    if (QTest::qWaitFor([&] { return web->webNSDrawer()->windowTitle() == title && web->idle(); }, kWaitMs))
      return testing::AssertionSuccess();
    return testing::AssertionFailure() << "no page titled " << title.toStdString();
  }
  // Opens the page's context menu, as a right-click does, and clicks its item `title`; false
  // when the item is not there or not enabled.
  bool clickMenuItem(const QString& title) {
    auto* view = qobject_cast<QWebEngineView*>(web->webViewField()->widget());
    QWidget* surface = view->focusProxy() ? view->focusProxy() : view;
    QTest::mouseClick(surface, Qt::RightButton, {}, QPoint(20, 20));
    QPointer<QMenu> menu;  // it goes when it closes
    if (!QTest::qWaitFor(
            [&] {
              for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* m = qobject_cast<QMenu*>(w); m && m->isVisible()) menu = m;
              return menu != nullptr;
            },
            kWaitMs))
      return false;
    QAction* item = nullptr;
    for (QAction* a : menu->actions())
      if (a->text() == title) item = a;
    const bool enabled = item && item->isEnabled();
    if (enabled)
      QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(item).center());
    else
      menu->close();
    return QTest::qWaitFor([&] { return !menu || !menu->isVisible(); }, kWaitMs) && enabled;
  }
  // Alt and `key` typed to the page, once a click gave it the focus.
  void typeAlt(Qt::Key key) {
    auto* view = qobject_cast<QWebEngineView*>(web->webViewField()->widget());
    QWidget* surface = view->focusProxy() ? view->focusProxy() : view;
    window.activateWindow();
    QTest::mouseClick(surface, Qt::LeftButton, {}, QPoint(20, 20));
    QWidget* focus = QApplication::focusWidget();
    QTest::keyClick(focus ? focus : surface, key, Qt::AltModifier);
  }
  // Waits until the drawer is idle on a page whose text ends with `end` and whose status line
  // says `status`.
  testing::AssertionResult showsEndAndSays(const QString& end, const QString& status) {
    if (QTest::qWaitFor(
            [&] { return web->idle() && text().endsWith(end) && web->tempTextField()->text() == status; },
            kWaitMs))
      return testing::AssertionSuccess();
    return testing::AssertionFailure()
           << "the page shows \"" << text().toStdString() << "\", the status line \""
           << web->tempTextField()->text().toStdString() << "\"";
  }
  // A typed letter chooses the pop-up's first item that starts with it, as a click would.
  void choose(char letter) {
    QComboBox* popup = web->encodingPopup();
    popup->setFocus();
    QTest::keyClick(popup, letter);
  }

  const QString japan = QString::fromUtf8("\xE6\x97\xA5\xE6\x9C\xAC");
  QMainWindow window;
  std::unique_ptr<CalWebView> web;
  QStringList sounds;
  CountingServer server;
};

// Behind a log-in, the page is shown in the chosen encoding as the browser received it, with
// its cookie: no page is asked for twice, and a page opened later comes once too.
TEST_F(PageEncoding, AChosenEncodingShowsTheBytesTheBrowserReceived) {
  ASSERT_TRUE(load(server.url("/login"), QStringLiteral("Login")));
  ASSERT_TRUE(load(server.url("/secret"), QStringLiteral("Secret")));
  ASSERT_TRUE(text().endsWith(QStringLiteral(" LOGGED IN")) && !text().contains(QStringLiteral("NOT")));
  EXPECT_FALSE(text().startsWith(japan));

  choose('J');  // Japanese (Shift JIS)
  EXPECT_TRUE(shows(japan + QStringLiteral(" LOGGED IN")));
  EXPECT_EQ(web->encodingPopup()->currentIndex(), 1);
  EXPECT_EQ(web->urlTextField()->text(), server.url("/secret"));

  ASSERT_TRUE(load(server.url("/later"), QStringLiteral("Later")));
  EXPECT_TRUE(shows(japan + QStringLiteral(" LATER")));
  EXPECT_EQ(web->encodingPopup()->currentIndex(), 1);
  EXPECT_EQ(server.asked("GET /login"), 1) << server.askedList().toStdString();
  EXPECT_EQ(server.asked("GET /secret"), 1) << server.askedList().toStdString();
  EXPECT_EQ(server.asked("GET /later"), 1) << server.askedList().toStdString();
}

// A form's answer is kept as it came, whether the encoding was chosen before the form was sent
// or on its answer: it is never replaced by a GET of its address, and never sent again. The
// status line says why, and the pop-up shows the page's own encoding.
TEST_F(PageEncoding, AFormsAnswerIsKeptAndSaidSo) {
  pravella::test::ConsoleCapture console;
  ASSERT_TRUE(load(server.url("/form"), QStringLiteral("Form")));
  choose('J');
  ASSERT_EQ(web->encodingPopup()->currentIndex(), 1);
  page()->runJavaScript(QStringLiteral("document.getElementById('go').click()"));
  ASSERT_TRUE(
      becomesTrue([&] { return web->webNSDrawer()->windowTitle() == "Answer" && web->idle(); }, kWaitMs));
  const QString said = QStringLiteral("This page is the answer to a form");
  EXPECT_TRUE(becomesTrue([&] { return web->tempTextField()->text().startsWith(said); }, kWaitMs))
      << web->tempTextField()->text().toStdString();
  EXPECT_TRUE(text().endsWith(QStringLiteral("ANSWER TO q=sent"))) << text().toStdString();
  EXPECT_EQ(web->encodingPopup()->currentIndex(), 0);

  choose('J');
  EXPECT_TRUE(becomesEqual([&] { return web->encodingPopup()->currentIndex(); }, 0, kWaitMs));
  const auto timesSaid = [&] { return QString::fromStdString(console.text()).count(said); };
  EXPECT_TRUE(becomesEqual(timesSaid, 2, kWaitMs)) << console.text();
  EXPECT_TRUE(text().endsWith(QStringLiteral("ANSWER TO q=sent"))) << text().toStdString();
  EXPECT_EQ(server.asked("POST /answer"), 1) << server.askedList().toStdString();
  EXPECT_EQ(server.asked("GET /answer"), 0) << server.askedList().toStdString();
  EXPECT_EQ(sounds.count("Basso"), 2);
}

// A page its server forbade keeping cannot be shown again from the browser's own bytes: it is
// kept as it came, never asked for again (another answer would come), and the status says why.
TEST_F(PageEncoding, APageTheServerForbadeKeepingIsKeptAndSaidSo) {
  ASSERT_TRUE(load(server.url("/nostore"), QStringLiteral("NoStore")));
  ASSERT_TRUE(text().endsWith(QStringLiteral(" ANSWER 1"))) << text().toStdString();
  choose('J');
  EXPECT_TRUE(becomesTrue(
      [&] { return web->tempTextField()->text().startsWith("The page is kept as it came"); }, kWaitMs))
      << web->tempTextField()->text().toStdString();
  EXPECT_EQ(web->encodingPopup()->currentIndex(), 0);
  EXPECT_TRUE(text().endsWith(QStringLiteral(" ANSWER 1"))) << text().toStdString();
  EXPECT_FALSE(text().startsWith(japan));
  EXPECT_EQ(sounds, QStringList{"Basso"});
  EXPECT_EQ(server.asked("GET /nostore"), 1) << server.askedList().toStdString();
}

const QString kAskedAgain =
    "The page was asked for again: its server forbade keeping a copy, so Back and Forward fetch it anew";

// A page its server forbade keeping, opened while an encoding is chosen, is kept as it came, and
// the choice stays for the pages opened after it. Each step back or forward onto it asks its
// server again, and the status line says why.
TEST_F(PageEncoding, TheChosenEncodingOutlivesAPageTheServerForbadeKeeping) {
  ASSERT_TRUE(load(server.url("/login"), QStringLiteral("Login")));
  choose('J');
  ASSERT_TRUE(shows(japan + QStringLiteral(" WELCOME")));
  ASSERT_TRUE(load(server.url("/nostore"), QStringLiteral("NoStore")));
  EXPECT_TRUE(showsEndAndSays(
      " ANSWER 1",
      "The page is kept as it came: its server forbade keeping a copy, and asking for it again could bring "
      "another page."));
  EXPECT_EQ(web->encodingPopup()->currentIndex(), 0);

  ASSERT_TRUE(load(server.url("/later"), QStringLiteral("Later")));
  EXPECT_TRUE(shows(japan + QStringLiteral(" LATER")));
  EXPECT_EQ(web->encodingPopup()->currentIndex(), 1);

  typeAlt(Qt::Key_Left);
  EXPECT_TRUE(showsEndAndSays(" ANSWER 2", kAskedAgain));
  EXPECT_EQ(web->urlTextField()->text(), server.url("/nostore"));
  EXPECT_EQ(web->encodingPopup()->currentIndex(), 0);
  typeAlt(Qt::Key_Left);
  EXPECT_TRUE(shows(japan + QStringLiteral(" WELCOME")));
  EXPECT_EQ(web->encodingPopup()->currentIndex(), 1);
  typeAlt(Qt::Key_Right);
  EXPECT_TRUE(showsEndAndSays(" ANSWER 3", kAskedAgain));
  typeAlt(Qt::Key_Right);
  EXPECT_TRUE(shows(japan + QStringLiteral(" LATER")));
  EXPECT_NE(web->tempTextField()->text(), kAskedAgain);
  EXPECT_EQ(server.asked("GET /nostore"), 3) << server.askedList().toStdString();
  EXPECT_EQ(server.asked("GET /login"), 1) << server.askedList().toStdString();
  EXPECT_EQ(server.asked("GET /later"), 1) << server.askedList().toStdString();
}

// An encoding chosen while a page that cannot be shown in it is on show (its server forbade
// keeping it, or it is too large once decoded) is refused for that page, and still holds for the
// pages opened after it.
TEST_F(PageEncoding, AChoiceRefusedOnThePageOnShowHoldsForThePagesOpenedAfter) {
  const struct {
    const char* path;
    const char* title;
    const char* said;
  } cases[] = {
      {"/nostore", "NoStore", "The page is kept as it came"},
      {"/large", "Large", ""},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.path);
    ASSERT_TRUE(load(server.url(k.path), QString::fromLatin1(k.title)));
    sounds.clear();
    choose('J');
    EXPECT_TRUE(becomesEqual([&] { return sounds; }, QStringList{"Basso"}, kWaitMs));
    EXPECT_TRUE(web->tempTextField()->text().startsWith(QString::fromLatin1(k.said)))
        << web->tempTextField()->text().toStdString();
    EXPECT_EQ(web->encodingPopup()->currentIndex(), 0);
    ASSERT_TRUE(load(server.url("/later"), QStringLiteral("Later")));
    EXPECT_TRUE(shows(japan + QStringLiteral(" LATER")));
    EXPECT_EQ(web->encodingPopup()->currentIndex(), 1);
    // Back to the pages' own encoding for the next case.
    choose('D');
    EXPECT_TRUE(becomesEqual([&] { return web->encodingPopup()->currentIndex(); }, 0, kWaitMs));
  }
}

// "Default" chosen on a page shown in another encoding shows it in its own; Back from there goes
// to the page before it, as it does from a page shown in a chosen encoding, not to the same page
// in the encoding left.
TEST_F(PageEncoding, BackAfterDefaultWasChosenGoesToThePageBefore) {
  ASSERT_TRUE(load(server.url("/login"), QStringLiteral("Login")));
  choose('J');
  ASSERT_TRUE(shows(japan + QStringLiteral(" WELCOME")));
  ASSERT_TRUE(load(server.url("/later"), QStringLiteral("Later")));
  ASSERT_TRUE(shows(japan + QStringLiteral(" LATER")));
  choose('D');
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        return web->idle() && web->encodingPopup()->currentIndex() == 0 &&
               text().endsWith(QStringLiteral(" LATER")) && !text().startsWith(japan);
      },
      kWaitMs))
      << text().toStdString();
  typeAlt(Qt::Key_Left);
  EXPECT_TRUE(
      QTest::qWaitFor([&] { return web->idle() && text().endsWith(QStringLiteral(" WELCOME")); }, kWaitMs))
      << text().toStdString();
  EXPECT_EQ(web->urlTextField()->text().toStdString(), server.url("/login").toStdString());
  typeAlt(Qt::Key_Right);
  EXPECT_TRUE(
      QTest::qWaitFor([&] { return web->idle() && text().endsWith(QStringLiteral(" LATER")); }, kWaitMs))
      << text().toStdString();
  // Forward goes to the page as it was last shown: in its own encoding.
  EXPECT_EQ(web->encodingPopup()->currentIndex(), 0);
  EXPECT_EQ(server.asked("GET /login"), 1) << server.askedList().toStdString();
}

// In the pages' own encoding too, a step back onto a page its server forbade keeping says why
// it was asked for again; a step onto a page the browser kept says nothing of the kind.
TEST_F(PageEncoding, AStepOntoAPageTheServerForbadeKeepingSaysWhyItWasAskedAgain) {
  ASSERT_TRUE(load(server.url("/nostore"), QStringLiteral("NoStore")));
  ASSERT_TRUE(load(server.url("/later"), QStringLiteral("Later")));
  typeAlt(Qt::Key_Left);
  EXPECT_TRUE(showsEndAndSays(" ANSWER 2", kAskedAgain));
  typeAlt(Qt::Key_Right);
  EXPECT_TRUE(
      QTest::qWaitFor([&] { return web->idle() && text().endsWith(QStringLiteral(" LATER")); }, kWaitMs));
  EXPECT_NE(web->tempTextField()->text(), kAskedAgain);
  EXPECT_EQ(web->encodingPopup()->currentIndex(), 0);
  EXPECT_EQ(server.asked("GET /nostore"), 2) << server.askedList().toStdString();
  EXPECT_TRUE(sounds.isEmpty()) << sounds.join(' ').toStdString();
}

// Back and Forward of the page's menu go through the pages as they were shown, in the chosen
// encoding, without asking for any page again; Back is offered only where there is a page
// before.
TEST_F(PageEncoding, BackAndForwardGoThroughThePagesAsShown) {
  ASSERT_TRUE(load(server.url("/login"), QStringLiteral("Login")));
  EXPECT_FALSE(clickMenuItem("Back"));
  choose('J');
  ASSERT_TRUE(shows(japan + QStringLiteral(" WELCOME")));
  ASSERT_TRUE(load(server.url("/later"), QStringLiteral("Later")));
  ASSERT_TRUE(shows(japan + QStringLiteral(" LATER")));

  ASSERT_TRUE(clickMenuItem("Back"));
  EXPECT_TRUE(shows(japan + QStringLiteral(" WELCOME")));
  EXPECT_EQ(web->urlTextField()->text(), server.url("/login"));
  EXPECT_EQ(web->encodingPopup()->currentIndex(), 1);
  EXPECT_FALSE(clickMenuItem("Back"));

  ASSERT_TRUE(clickMenuItem("Forward"));
  EXPECT_TRUE(shows(japan + QStringLiteral(" LATER")));
  EXPECT_EQ(web->urlTextField()->text(), server.url("/later"));
  EXPECT_FALSE(clickMenuItem("Forward"));
  ASSERT_TRUE(clickMenuItem("Back"));
  EXPECT_TRUE(shows(japan + QStringLiteral(" WELCOME")));
  EXPECT_EQ(server.asked("GET /login"), 1) << server.askedList().toStdString();
  EXPECT_EQ(server.asked("GET /later"), 1) << server.askedList().toStdString();
}

// Alt+Left and Alt+Right, typed to the focused page, do what the page menu's Back and Forward
// do: in the page's own encoding, and in a chosen one through the pages as they were shown,
// asking for none of them again. At either end of the history they go nowhere and say so. No
// file changes.
TEST_F(PageEncoding, AltLeftAndAltRightGoBackAndForward) {
  const auto diary = pravella::test::FolderSnapshot::of(pravella::paths::diary());
  const auto desktop = pravella::test::FolderSnapshot::of(pravella::paths::desktop());
  // The keys to the widget that has the focus once the page was clicked.
  const auto type = [&](Qt::Key key) {
    auto* view = qobject_cast<QWebEngineView*>(web->webViewField()->widget());
    QWidget* surface = view->focusProxy() ? view->focusProxy() : view;
    window.activateWindow();
    QTest::mouseClick(surface, Qt::LeftButton, {}, QPoint(20, 20));
    QWidget* focus = QApplication::focusWidget();
    EXPECT_TRUE(focus == surface || (focus && view->isAncestorOf(focus)));
    QTest::keyClick(focus ? focus : surface, key, Qt::AltModifier);
  };
  const auto endsWith = [&](const QString& end) {
    return QTest::qWaitFor([&] { return web->idle() && text().endsWith(end); }, kWaitMs);
  };

  // The page's own encoding.
  ASSERT_TRUE(load(server.url("/login"), QStringLiteral("Login")));
  ASSERT_TRUE(load(server.url("/later"), QStringLiteral("Later")));
  type(Qt::Key_Left);
  EXPECT_TRUE(endsWith(QStringLiteral(" WELCOME"))) << text().toStdString();
  EXPECT_EQ(web->urlTextField()->text(), server.url("/login"));
  EXPECT_EQ(web->encodingPopup()->currentIndex(), 0);
  sounds.clear();
  type(Qt::Key_Left);  // nothing before it
  EXPECT_EQ(sounds, QStringList{"Basso"});
  EXPECT_EQ(web->urlTextField()->text(), server.url("/login"));
  type(Qt::Key_Right);
  EXPECT_TRUE(endsWith(QStringLiteral(" LATER"))) << text().toStdString();
  EXPECT_EQ(web->urlTextField()->text(), server.url("/later"));

  // A chosen encoding: the pages as they were shown in it.
  choose('J');
  ASSERT_TRUE(shows(japan + QStringLiteral(" LATER")));
  ASSERT_TRUE(load(server.url("/secret"), QStringLiteral("Secret")));
  ASSERT_TRUE(shows(japan + QStringLiteral(" LOGGED IN")));
  const int laterAsked = server.asked("GET /later"), secretAsked = server.asked("GET /secret");
  type(Qt::Key_Left);
  EXPECT_TRUE(shows(japan + QStringLiteral(" LATER")));
  EXPECT_EQ(web->urlTextField()->text(), server.url("/later"));
  EXPECT_EQ(web->encodingPopup()->currentIndex(), 1);
  type(Qt::Key_Right);
  EXPECT_TRUE(shows(japan + QStringLiteral(" LOGGED IN")));
  EXPECT_EQ(web->urlTextField()->text(), server.url("/secret"));
  sounds.clear();
  type(Qt::Key_Right);  // nothing after it
  EXPECT_EQ(sounds, QStringList{"Basso"});
  EXPECT_EQ(server.asked("GET /later"), laterAsked) << server.askedList().toStdString();
  EXPECT_EQ(server.asked("GET /secret"), secretAsked) << server.askedList().toStdString();
  EXPECT_TRUE(diary.unchanged());
  EXPECT_TRUE(desktop.unchanged());
}

// Pages visited in their own encoding, then the last shown in a chosen one: steps back show
// the earlier pages in it too, in their own entries of the history, so that Forward (the keys
// and the page menu's item) still goes to each page after them in turn. Another encoding, and
// the page's own again, chosen on a page with pages after it keep them as well.
TEST_F(PageEncoding, ForwardStaysAfterStepsBackFromAPageShownInAChosenEncoding) {
  const auto type = [&](Qt::Key key) {
    auto* view = qobject_cast<QWebEngineView*>(web->webViewField()->widget());
    QWidget* surface = view->focusProxy() ? view->focusProxy() : view;
    window.activateWindow();
    QTest::mouseClick(surface, Qt::LeftButton, {}, QPoint(20, 20));
    QWidget* focus = QApplication::focusWidget();
    QTest::keyClick(focus ? focus : surface, key, Qt::AltModifier);
  };
  const QString euc = QStringLiteral("Japanese (EUC)");
  // Page n on show in the encoding `in`: its address, its text, the pop-up's choice.
  const auto showsPage = [&](const char* n, const QString& in) -> testing::AssertionResult {
    const QString path = QStringLiteral("/p%1").arg(QLatin1String(n));
    const bool own = in == QStringLiteral("Default");
    if (QTest::qWaitFor(
            [&] {
              const QString t = text();
              return web->idle() && web->urlTextField()->text() == server.url(path.toLatin1().constData()) &&
                     t.contains(QStringLiteral(" PAGE p") + QLatin1String(n)) && t.startsWith(japan) == own &&
                     web->encodingPopup()->currentText() == in;
            },
            kWaitMs))
      return testing::AssertionSuccess();
    return testing::AssertionFailure()
           << "at " << web->urlTextField()->text().toStdString() << " in "
           << web->encodingPopup()->currentText().toStdString() << ": \"" << text().toStdString() << "\"";
  };
  const auto follow = [&](const char* title) {
    page()->runJavaScript(QStringLiteral("document.getElementById('next').click()"));
    return becomesTrue([&] { return web->webNSDrawer()->windowTitle() == title && web->idle(); }, kWaitMs);
  };
  ASSERT_TRUE(load(server.url("/p1"), QStringLiteral("p1")));
  ASSERT_TRUE(follow("p2"));
  ASSERT_TRUE(follow("p3"));
  ASSERT_TRUE(showsPage("3", QStringLiteral("Default")));
  choose('J');
  QTest::keyClick(web->encodingPopup(), Qt::Key_Down);  // the item after Shift JIS
  ASSERT_TRUE(showsPage("3", euc));

  type(Qt::Key_Left);
  EXPECT_TRUE(showsPage("2", euc));
  type(Qt::Key_Left);
  EXPECT_TRUE(showsPage("1", euc));
  EXPECT_FALSE(clickMenuItem("Back"));
  type(Qt::Key_Right);
  EXPECT_TRUE(showsPage("2", euc));
  ASSERT_TRUE(clickMenuItem("Forward"));
  EXPECT_TRUE(showsPage("3", euc));
  EXPECT_FALSE(clickMenuItem("Forward"));

  // Another encoding chosen on p2, then the page's own on p1: the pages after them stay.
  ASSERT_TRUE(clickMenuItem("Back"));
  ASSERT_TRUE(showsPage("2", euc));
  choose('U');  // Unicode (UTF-8)
  EXPECT_TRUE(becomesTrue([&] { return web->encodingPopup()->currentIndex() == 4 && web->idle(); }, kWaitMs));
  type(Qt::Key_Right);
  EXPECT_TRUE(showsPage("3", euc));
  type(Qt::Key_Left);
  type(Qt::Key_Left);
  ASSERT_TRUE(showsPage("1", euc));
  choose('D');  // Default
  EXPECT_TRUE(showsPage("1", QStringLiteral("Default")));
  type(Qt::Key_Right);
  EXPECT_TRUE(showsPage("2", QStringLiteral("Default")));
  ASSERT_TRUE(clickMenuItem("Forward"));
  EXPECT_TRUE(showsPage("3", euc));
  // Only the page's own encoding asked for p1 again: it is read as it declares itself.
  EXPECT_EQ(server.asked("GET /p1"), 2) << server.askedList().toStdString();
  EXPECT_EQ(server.asked("GET /p2"), 1) << server.askedList().toStdString();
  EXPECT_EQ(server.asked("GET /p3"), 1) << server.askedList().toStdString();
}

// A page too large to show in another encoding stays as it is, said so, and the pop-up goes
// back to the encoding it is shown in.
TEST_F(PageEncoding, ARefusedEncodingLeavesThePopUpOnTheOneInForce) {
  ASSERT_TRUE(load(server.url("/large"), QStringLiteral("Large")));
  choose('J');
  EXPECT_TRUE(becomesTrue([&] { return web->tempTextField()->text().contains("too large"); }, kWaitMs))
      << web->tempTextField()->text().toStdString();
  EXPECT_EQ(web->encodingPopup()->currentIndex(), 0);
  EXPECT_EQ(web->encodingPopup()->currentText(), QStringLiteral("Default"));
  EXPECT_FALSE(text().startsWith(japan));
  EXPECT_EQ(sounds, QStringList{"Basso"});
  EXPECT_EQ(server.asked("GET /large"), 1) << server.askedList().toStdString();
}

}  // namespace
