#pragma once
// What the window tests share: a context that records the messages it is
// given, and screenshots of windows when VELMORA_SCREENSHOT_DIR names a folder.

#include <QDir>
#include <QStringList>
#include <QTest>
#include <QWidget>

#include "grid/command_context.h"

namespace velmora::testsupport {

class RecordingContext : public grid::CommandContext {
 public:
  QStringList messages;
  grid::MessageAnswer message(grid::MessageKind, std::string_view text, grid::MessageButtons) override {
    messages << QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    return grid::MessageAnswer::Ok;
  }
};

/// Saves `w` as `name`.png in VELMORA_SCREENSHOT_DIR after `settleMs`.
inline void Screenshot(QWidget* w, const QString& name, int settleMs = 100) {
  const QString dir = qEnvironmentVariable("VELMORA_SCREENSHOT_DIR");
  if (dir.isEmpty()) return;
  QTest::qWait(settleMs);
  w->grab().save(QDir(dir).filePath(name + ".png"));
}

}  // namespace velmora::testsupport
