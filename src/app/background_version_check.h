#pragma once
// One version check on a worker thread, so that the window is drawn and
// answers while the distribution site is slow or silent.
//
// The worker runs the check (update/version_check.h) and, when asked, the
// search for the published archive, with its own HTTP client. Every request
// is left as soon as the check is cancelled or its own time limit has passed
// (GuardedHttpClient), so the thread ends within one poll interval of either.
// `finished` is emitted on the owner's thread once the worker has ended;
// result() is read from then on. Destroying the check cancels it and waits for
// the worker.

#include <QObject>
#include <atomic>
#include <chrono>
#include <memory>
#include <string>

#include "services/service_config.h"
#include "update/self_update.h"
#include "update/version_check.h"

class QThread;

namespace velmora::app {

class BackgroundVersionCheck : public QObject {
  Q_OBJECT

 public:
  struct Request {
    services::ServiceHosts hosts;
    std::string runningVersion;
    bool requireHttps = true;
    bool findArchive = false;  ///< also look for the published archive
    std::chrono::milliseconds timeLimit{10'000};
  };
  struct Result {
    update::VersionCheck check;
    update::PublishedArchive archive;  ///< when asked for and the check succeeded
    bool cancelled = false;
    bool timedOut = false;  ///< the time limit ended it (the check then failed)
  };

  BackgroundVersionCheck(Request request, QObject* parent);
  ~BackgroundVersionCheck() override;

  /// Starts the worker (once).
  void start();
  /// Leaves the requests at once; `finished` still follows.
  void cancel();
  /// The outcome, once `finished` was emitted.
  const Result& result() const { return state_->result; }

 Q_SIGNALS:
  void finished();

 private:
  struct State {
    Request request;
    Result result;
    std::atomic<bool> cancelled{false};
  };
  static void Work(State& state);

  std::shared_ptr<State> state_;
  QThread* thread_ = nullptr;
};

}  // namespace velmora::app
