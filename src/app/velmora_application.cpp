#include "app/velmora_application.h"

#include <exception>

namespace velmora::app {

bool VelmoraApplication::notify(QObject* receiver, QEvent* event) {
  try {
    return QApplication::notify(receiver, event);
  } catch (const std::exception&) {
    // The command that raised it ends here; its partial result stays.
  } catch (...) {
  }
  return false;
}

}  // namespace velmora::app
