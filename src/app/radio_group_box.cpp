/*
 * Wraps a QButtonGroup of radio buttons in a titled group box and uses each button's group id as
 * its item index, so the checked state, the captions and lookups all go through the group.
 * itemIndexChanged is forwarded only from idClicked, so user clicks emit it and changes made in
 * code do not.
 */
#include "app/radio_group_box.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <algorithm>

namespace velmora::app {

RadioGroupBox::RadioGroupBox(const QString& title, const QStringList& items, QWidget* parent)
    : QGroupBox(title, parent), buttons_(new QButtonGroup(this)), layout_(new QVBoxLayout(this)) {
  layout_->setSpacing(2);
  for (int i = 0; i < items.size(); ++i) {
    auto* button = new QRadioButton(items[i], this);
    // Ids 0 to n-1 follow item order, so checkedId and button(index) read directly as item
    // indexes.
    buttons_->addButton(button, i);
    layout_->addWidget(button);
  }
  layout_->addStretch();
  connect(buttons_, &QButtonGroup::idClicked, this, &RadioGroupBox::itemIndexChanged);
}

int RadioGroupBox::count() const { return static_cast<int>(buttons_->buttons().size()); }

int RadioGroupBox::itemIndex() const { return buttons_->checkedId(); }

void RadioGroupBox::setItemIndex(int index) {
  if (count() == 0) return;
  const QSignalBlocker block(buttons_);
  if (index < 0) {  // no item checked
    // An exclusive group will not let its checked button be unchecked, so exclusivity is lifted
    // while the buttons are cleared and then restored.
    buttons_->setExclusive(false);
    for (QAbstractButton* button : buttons_->buttons()) button->setChecked(false);
    buttons_->setExclusive(true);
    return;
  }
  // An index past the end checks the last item: with five items, index 9 checks item 4.
  buttons_->button(std::min(index, count() - 1))->setChecked(true);
}

QString RadioGroupBox::itemText(int index) const {
  QAbstractButton* button = buttons_->button(index);
  return button ? button->text() : QString();
}

void RadioGroupBox::setItemTexts(const QStringList& texts) {
  // Only the first min(count, texts) captions change: three texts for five items rewrite items 0
  // to 2.
  for (int i = 0; i < std::min<int>(count(), static_cast<int>(texts.size())); ++i) setItemText(i, texts[i]);
}

void RadioGroupBox::setItemText(int index, const QString& text) {
  if (QAbstractButton* button = buttons_->button(index)) button->setText(text);
}

}  // namespace velmora::app
