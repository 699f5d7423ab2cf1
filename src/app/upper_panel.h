#pragma once
// The upper panel of the main window: the two tabs "緯度経度⇒地名" and
// "地名⇒緯度経度" with the column designations, the service choices and the
// two large command buttons. It only shows and collects; the main window
// wires it to the document.

#include <QTabWidget>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QGroupBox;

namespace velmora::app {

class UpperPanel : public QTabWidget {
  Q_OBJECT

 public:
  explicit UpperPanel(QWidget* parent = nullptr);

  QComboBox* latCombo() const { return lat_combo_; }
  QComboBox* lonCombo() const { return lon_combo_; }
  QLabel* latSample() const { return lat_label_; }
  QLabel* lonSample() const { return lon_label_; }
  QLineEdit* posAddEdit() const { return pos_add_edit_; }
  QLineEdit* chimeiHokanEdit() const { return chimei_hokan_edit_; }
  QLabel* addressSample() const { return req_pos_add_label_; }
  QPushButton* toPlaceNameButton() const { return to_place_name_; }
  QPushButton* toLatLonButton() const { return to_lat_lon_; }
  QPushButton* duplicateListButton() const { return duplicate_list_; }
  /// 0 = 国土地理院, 1 = Yahoo!API.
  int reverseService() const;
  /// 0 = 東京大学空間情報科学研究センター, 1 = Yahoo!API.
  int geocodingService() const;
  /// Select an item; an index beyond the last item selects the last one.
  void setReverseService(int index);
  void setGeocodingService(int index);

  /// Refills both column lists with the letters, keeping their selections.
  void setColumnLetters(const QStringList& letters);
  /// Shows a sample in blue (valid) or red.
  static void showSample(QLabel* label, const QString& text, bool valid);

 Q_SIGNALS:
  /// A double click on the group "行・列指定", a column list or the place-name
  /// edit: the guess runs afresh.
  void latLonGuessRequested();
  void placeNameGuessRequested();
  /// Delete or Backspace in a column list.
  void designationsCleared();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QWidget* buildReverseTab();
  QWidget* buildForwardTab();

  QGroupBox* lat_lon_group_ = nullptr;
  QGroupBox* pos_add_group_ = nullptr;
  QComboBox* lat_combo_ = nullptr;
  QComboBox* lon_combo_ = nullptr;
  QLabel* lat_label_ = nullptr;
  QLabel* lon_label_ = nullptr;
  QLineEdit* pos_add_edit_ = nullptr;
  QLineEdit* chimei_hokan_edit_ = nullptr;
  QLabel* req_pos_add_label_ = nullptr;
  QRadioButton* reverse_gsi_ = nullptr;
  QRadioButton* reverse_yahoo_ = nullptr;
  QRadioButton* forward_tokyo_ = nullptr;
  QRadioButton* forward_yahoo_ = nullptr;
  QPushButton* to_place_name_ = nullptr;
  QPushButton* to_lat_lon_ = nullptr;
  QPushButton* duplicate_list_ = nullptr;
};

}  // namespace velmora::app
