#pragma once
// A titled group of radio buttons addressed by item index, like the radio
// groups of the settings window and the format dialogs. Items may hold line
// breaks (sample texts of two lines).

#include <QGroupBox>
#include <QStringList>

class QButtonGroup;
class QVBoxLayout;

namespace velmora::app {

class RadioGroupBox : public QGroupBox {
  Q_OBJECT

 public:
  RadioGroupBox(const QString& title, const QStringList& items, QWidget* parent = nullptr);

  int count() const;
  /// Index of the checked item, -1 when none is checked.
  int itemIndex() const;
  /// Checks item `index` (clamped to the items; a negative index unchecks
  /// every item) without emitting `itemIndexChanged`.
  void setItemIndex(int index);

  QString itemText(int index) const;
  /// Rewrites the captions; the count stays, extra texts are ignored.
  void setItemTexts(const QStringList& texts);
  void setItemText(int index, const QString& text);

 Q_SIGNALS:
  /// The user (or a click in a test) checked another item.
  void itemIndexChanged(int index);

 private:
  QButtonGroup* buttons_;
  QVBoxLayout* layout_;
};

}  // namespace velmora::app
