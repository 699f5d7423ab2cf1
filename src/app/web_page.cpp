/*
 * Implements the restricted page, the script bridge and the engine checks. VelmoraWebPage keeps a
 * list of allowed addresses that acceptNavigationRequest consults for main-frame loads; refused
 * http(s) link clicks and pages opened for new windows go to the link opener, which defaults to
 * ShellOpen. InstallPageBridge registers a PageBridge on a web channel and injects a script that
 * defines velmoraPost, while RunScriptAndWait spins a local event loop until the script's callback
 * or a timer ends it. EnsureWebEngine wraps CheckWebEngine and warns the user when the helper
 * program is absent or the sandbox blocks the start.
 */
#include "app/web_page.h"

#include <unistd.h>

#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QPointer>
#include <QTimer>
#include <QWebChannel>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <memory>

#include "app/message_box.h"
#include "common/shell_open.h"

namespace velmora::app {

VelmoraWebPage::VelmoraWebPage(QObject* parent) : QWebEnginePage(parent) {
  open_link_ = [](const QUrl& url) { ShellOpen(url.toString(QUrl::FullyEncoded).toStdString()); };
}

void VelmoraWebPage::allow(const QUrl& url) {
  // Duplicates are skipped, so allowing the same page twice keeps one entry.
  if (!allowed_.contains(url)) allowed_.push_back(url);
}

bool VelmoraWebPage::allowed(const QUrl& url) const {
  if (url == QUrl("about:blank")) return true;
  QUrl bare = url;
  // The fragment is stripped, so an in-page jump such as map.html#top matches an allowed map.html
  // entry.
  bare.setFragment({});
  return allowed_.contains(bare);
}

bool VelmoraWebPage::acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) {
  // Sub-frames may load only about: and data: addresses, whatever the allowed list holds.
  if (!isMainFrame) return url.scheme() == "about" || url.scheme() == "data";
  if (allowed(url)) return true;
  // Only a user's link click leaves the page; other refused navigations are dropped.
  if (type == NavigationTypeLinkClicked && (url.scheme() == "https" || url.scheme() == "http") && open_link_)
    open_link_(url);
  return false;
}

QWebEnginePage* VelmoraWebPage::createWindow(WebWindowType) {
  // A link meant for a new window: a throw-away page that hands its first
  // address to the user's browser and never shows anything itself.
  auto* catcher = new QWebEnginePage(this);
  // The first address change carries the link's target; after it the catcher is deleted once
  // control returns to the event loop.
  connect(catcher, &QWebEnginePage::urlChanged, this, [this, catcher](const QUrl& url) {
    if ((url.scheme() == "https" || url.scheme() == "http") && open_link_) open_link_(url);
    catcher->deleteLater();
  });
  return catcher;
}

void VelmoraWebPage::javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString& message, int line,
                                              const QString& source) {
  // Stored as file:line: message, with the source reduced to its file name, e.g. map.js:12: x is
  // not defined; the level is ignored.
  console_ << QString("%1:%2: %3").arg(QFileInfo(source).fileName()).arg(line).arg(message);
}

void InstallPageBridge(QWebEnginePage* page, PageBridge* bridge) {
  auto* channel = new QWebChannel(page);
  channel->registerObject("velmora", bridge);
  page->setWebChannel(channel);
  QFile library(":/qtwebchannel/qwebchannel.js");
  library.open(QIODevice::ReadOnly);
  QWebEngineScript script;
  script.setName("velmoraBridge");
  // Injected at document creation, so velmoraPost exists before the page's own scripts run;
  // messages posted before the channel connects wait in the queue and are sent in order.
  script.setInjectionPoint(QWebEngineScript::DocumentCreation);
  script.setWorldId(QWebEngineScript::MainWorld);
  script.setRunsOnSubFrames(false);
  script.setSourceCode(QString::fromUtf8(library.readAll()) + R"JS(
(function () {
  var queue = [];
  var bridge = null;
  window.velmoraPost = function (text) {
    if (bridge) bridge.post(String(text)); else queue.push(String(text));
  };
  if (typeof qt === 'undefined' || !qt.webChannelTransport) return;
  new QWebChannel(qt.webChannelTransport, function (channel) {
    bridge = channel.objects.velmora;
    queue.forEach(function (text) { bridge.post(text); });
    queue = [];
  });
})();
)JS");
  page->scripts().insert(script);
}

std::optional<QVariant> RunScriptAndWait(QWebEnginePage* page, const QString& script, int timeoutMs) {
  struct Wait {
    std::optional<QVariant> result;
    QEventLoop loop;
  };
  // The state is shared with the callback, so a result arriving after this function has returned
  // writes into storage that is still alive.
  auto wait = std::make_shared<Wait>();
  QTimer timer;
  timer.setSingleShot(true);
  QObject::connect(&timer, &QTimer::timeout, &wait->loop, &QEventLoop::quit);
  // The result may come after the wait gave up: it then finds the loop
  // quit and is dropped with the shared state.
  page->runJavaScript(script, [wait](const QVariant& result) {
    wait->result = result;
    wait->loop.quit();
  });
  // The loop is skipped when the callback already ran inside runJavaScript; a quit issued before
  // exec would not end the loop, which would then wait for the full time limit.
  if (!wait->result) {
    timer.start(timeoutMs);
    wait->loop.exec();
  }
  return wait->result;
}

WebEngineCheck CheckWebEngine() {
  WebEngineCheck check;
  const QByteArray processPath = qgetenv("QTWEBENGINEPROCESS_PATH");
  // QTWEBENGINEPROCESS_PATH, when set, overrides the helper in Qt's library executables folder.
  const QString helper =
      processPath.isEmpty() ? QLibraryInfo::path(QLibraryInfo::LibraryExecutablesPath) + "/QtWebEngineProcess"
                            : QString::fromLocal8Bit(processPath);
  const QFileInfo helperInfo(helper);
  if (!helperInfo.isFile() || !helperInfo.isExecutable()) {
    check.ok = false;
    check.reason = "ブラウザーの補助プログラムがありません: " + helper;
    return check;
  }
  // The engine's sandbox refuses to start for the superuser.
  const bool sandboxOff = qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX") ||
                          qgetenv("QTWEBENGINE_CHROMIUM_FLAGS").contains("--no-sandbox");
  // Running with effective user 0 fails only when neither QTWEBENGINE_DISABLE_SANDBOX nor a
  // --no-sandbox flag switches the sandbox off.
  if (::geteuid() == 0 && !sandboxOff) {
    check.ok = false;
    check.reason =
        "管理者(root)で実行中のため、ブラウザーを開始できません。\n"
        "一般ユーザーで実行するか、環境変数 QTWEBENGINE_DISABLE_SANDBOX=1 を設定してください。";
  }
  return check;
}

bool EnsureWebEngine(QWidget* parent) {
  const WebEngineCheck check = CheckWebEngine();
  if (check.ok) return true;
  ShowMessage(parent, grid::MessageKind::Warning,
              "このプログラムでは、Webの表示に Qt WebEngine が必要です\n" + check.reason +
                  "\n\n地図の表示以外の機能はそのまま使えます。",
              grid::MessageButtons::Ok);
  return false;
}

}  // namespace velmora::app
