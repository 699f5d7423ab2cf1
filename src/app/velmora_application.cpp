#include "app/velmora_application.h"

#include <exception>

namespace velmora::app {

bool VelmoraApplication::notify(QObject* receiver, QEvent* event) {
  try {
    return QApplication::notify(receiver, event);
  } catch (const std::exception& e) {
    // The command that raised it ends here; its partial result stays. The
    // main window catches what its commands raise; this is the backstop for
    // anything else, left on standard error.
    qWarning("velmora: an error ended the event's work: %s", e.what());
  } catch (...) {
    qWarning("velmora: an unknown error ended the event's work");
  }
  return false;
}

}  // namespace velmora::app
