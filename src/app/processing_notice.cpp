/*
 * Builds and places the busy notice. DefaultOffsetSource wraps one shared Mersenne Twister so that
 * each call draws a new number. NextNoticePlacement turns two draws into the next top-left corner
 * and width, and ProcessingNotice::show applies that placement after sizing its label to the new
 * text. The constructor centres the notice once on the primary screen; each later show moves it
 * from wherever it is then, not from the centre.
 */
#include "app/processing_notice.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <memory>
#include <random>

namespace velmora::app {

OffsetSource DefaultOffsetSource() {
  // The engine sits behind a shared_ptr, so every copy of the returned function draws from the
  // same sequence instead of repeating the same draws.
  auto engine = std::make_shared<std::mt19937>(std::random_device{}());
  // uniform_int_distribution includes both of its bounds, so high - 1 gives the half-open [low,
  // high): a call with (-100, 100) yields -100 through 99.
  return [engine](int low, int high) { return std::uniform_int_distribution<int>(low, high - 1)(*engine); };
}

// For example, a notice at (500, 300) with a label 320 wide and draws of 40 and -70 moves to (540,
// 230) and becomes 350 wide.
NoticePlacement NextNoticePlacement(QPoint current, int labelWidth, const OffsetSource& random) {
  constexpr int kReach = 100;
  constexpr int kLabelMargin = 30;
  const int dx = random(-kReach, kReach);
  const int dy = random(-kReach, kReach);
  return {current + QPoint(dx, dy), labelWidth + kLabelMargin};
}

ProcessingNotice::ProcessingNotice(OffsetSource random, QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      label_(new QLabel(QString::fromUtf8(kDefaultText), this)),
      random_(std::move(random)) {
  setObjectName("ProcessingForm");
  setAttribute(Qt::WA_ShowWithoutActivating);
  setAutoFillBackground(true);
  QPalette background = palette();
  background.setColor(QPalette::Window, QColor(192, 220, 192));
  setPalette(background);
  setWindowOpacity(200.0 / 255.0);
  resize(kWidth, kHeight);

  label_->setObjectName("MessageLabel");
  QFont font(QStringLiteral("ＭＳ Ｐゴシック"));
  font.setPixelSize(19);
  font.setBold(true);
  label_->setFont(font);
  QPalette text = label_->palette();
  text.setColor(QPalette::WindowText, QColor(128, 0, 0));
  label_->setPalette(text);
  label_->adjustSize();
  // Centres the label vertically: a label 22 pixels high goes to y = (38 - 22) / 2 = 8.
  label_->move(15, (kHeight - label_->height()) / 2);

  if (const QScreen* screen = QGuiApplication::primaryScreen())
    move(screen->availableGeometry().center() - QPoint(kWidth / 2, kHeight / 2));
}

void ProcessingNotice::show(const QString& text) {
  label_->setText(text);
  label_->adjustSize();
  const NoticePlacement next = NextNoticePlacement(pos(), label_->width(), random_);
  move(next.position);
  resize(next.width, kHeight);
  label_->move(15, (kHeight - label_->height()) / 2);
  QWidget::show();
  raise();
  // Running pending events lets the notice paint before control returns to the busy caller.
  QApplication::processEvents();
}

void ProcessingNotice::closeNotice() {
  if (isVisible()) QWidget::close();
}

}  // namespace velmora::app
