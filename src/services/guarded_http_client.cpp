/*
 * Passes every GET and HEAD to the inner client while a shared guard can end it. A request is
 * refused with a cancelled response if the guard already says stop; otherwise the guard is asked
 * alongside the request's own hook throughout the transfer.
 */
#include "services/http_client.h"

namespace velmora::services {

namespace {

HttpResponse Abandoned() {
  HttpResponse response;
  response.cancelled = true;
  response.error = "cancelled";
  return response;
}

}  // namespace

bool GuardedHttpClient::keepGoing() const { return !guard_ || guard_(); }

KeepWaiting GuardedHttpClient::both(const KeepWaiting& keepWaiting) const {
  // The guard is asked first, so a stopped guard ends the transfer even while the caller's hook
  // would wait. An empty caller hook counts as "go on".
  return [this, &keepWaiting] { return keepGoing() && (!keepWaiting || keepWaiting()); };
}

HttpResponse GuardedHttpClient::get(const std::string& url, const KeepWaiting& keepWaiting) {
  if (!keepGoing()) return Abandoned();
  return inner_.get(url, both(keepWaiting));
}

HttpResponse GuardedHttpClient::head(const std::string& url, const KeepWaiting& keepWaiting) {
  if (!keepGoing()) return Abandoned();
  return inner_.head(url, both(keepWaiting));
}

}  // namespace velmora::services
