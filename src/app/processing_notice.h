#pragma once
// TProcessingForm: the processing notice, a small borderless always-on-top
// window that says the program is busy. One instance serves the whole run:
// `show` it with a text and `close` it; every show moves it a little so that
// the user notices a new notice.

#include <QPoint>
#include <QString>
#include <QWidget>
#include <functional>

class QLabel;

namespace velmora::app {

/// Returns a whole number in [low, high) each time it is called.
using OffsetSource = std::function<int(int low, int high)>;

/// A uniformly distributed source for the running program.
OffsetSource DefaultOffsetSource();

/// Where the notice goes on its next show, in pixels.
struct NoticePlacement {
  QPoint position;  ///< top-left corner
  int width = 0;
};

/// The move of each show: from `current` by a random offset in [-100, 100)
/// horizontally and another vertically; the width is the label's width plus
/// 30. Keeping it on the screen is left to the window system.
NoticePlacement NextNoticePlacement(QPoint current, int labelWidth, const OffsetSource& random);

class ProcessingNotice : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kWidth = 356;
  static constexpr int kHeight = 38;
  static constexpr const char* kDefaultText = "ただいま処理中 しばらくお待ちください";

  /// Builds the notice centred on the primary screen, hidden.
  explicit ProcessingNotice(OffsetSource random = DefaultOffsetSource(), QWidget* parent = nullptr);

  /// `ShowProcessingNotice`: sets the label, moves and widens the window,
  /// shows it and lets it paint.
  void show(const QString& text);
  /// `CloseProcessingNotice`: hides it when it is showing.
  void closeNotice();

  QLabel* messageLabel() const { return label_; }

 private:
  QLabel* label_;
  OffsetSource random_;
};

}  // namespace velmora::app
