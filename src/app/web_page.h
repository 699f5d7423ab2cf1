#pragma once
// The embedded browser as the map windows use it: a page that stays on the
// program's own pages, a bridge that carries the map editor's messages from
// its page, script runs that wait with a time limit, and the check that the
// browser engine can start at all.

#include <QObject>
#include <QStringList>
#include <QUrl>
#include <QWebEnginePage>
#include <functional>
#include <optional>

class QWidget;

namespace velmora::app {

/// A page that shows only the program's own pages: navigation to any other
/// address is refused, and a link the user follows to an http(s) address
/// opens in the user's browser instead. Console messages are kept (and
/// counted), so a script error never passes unseen.
class VelmoraWebPage : public QWebEnginePage {
  Q_OBJECT

 public:
  explicit VelmoraWebPage(QObject* parent = nullptr);

  /// The pages that may be shown (file URLs of the working pages).
  void allow(const QUrl& url);
  /// Opens an outside link; the default hands it to the desktop.
  void setLinkOpener(std::function<void(const QUrl&)> opener) { open_link_ = std::move(opener); }

  const QStringList& consoleMessages() const { return console_; }
  void clearConsoleMessages() { console_.clear(); }

 protected:
  bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override;
  QWebEnginePage* createWindow(WebWindowType type) override;
  void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString& message, int line,
                                const QString& source) override;

 private:
  bool allowed(const QUrl& url) const;
  QList<QUrl> allowed_;
  std::function<void(const QUrl&)> open_link_;
  QStringList console_;
};

/// Receives the text messages the page posts with `velmoraPost(text)`.
class PageBridge : public QObject {
  Q_OBJECT

 public:
  using QObject::QObject;
  Q_INVOKABLE void post(const QString& text) { Q_EMIT messageReceived(text); }

 Q_SIGNALS:
  void messageReceived(const QString& text);
};

/// Gives every page that `page` loads the function `velmoraPost(text)`,
/// which sends the text to `bridge`.
void InstallPageBridge(QWebEnginePage* page, PageBridge* bridge);

/// Runs `script` in the page and waits for its result while the window's
/// events go on; nullopt when no result came within `timeoutMs`.
std::optional<QVariant> RunScriptAndWait(QWebEnginePage* page, const QString& script, int timeoutMs = 3000);

/// Whether the browser engine can start here, and why not.
struct WebEngineCheck {
  bool ok = true;
  QString reason;
};
WebEngineCheck CheckWebEngine();

/// `EnsureWebView2Runtime`: true when the engine can start; otherwise the
/// user is told why (the rest of the program works on) and false.
bool EnsureWebEngine(QWidget* parent);

}  // namespace velmora::app
