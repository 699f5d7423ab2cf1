#pragma once
// The option dialogs of the coordinate commands:
//   PlaneSystemDialog     TSelectZahyoukeiForm "座標系の指定" and, with the
//                         X/Y columns, TSelectXYtoLatLonForm "直角座標→緯度経度";
//   MeshCodeDialog        TSelectChiikeMeshCode2Form "地域メッシュコード" (level);
//   MeshLayoutDialog      TSelectChiikeMeshCodeForm "地域メッシュコード" (layout);
//   UtmStyleDialog        TSelectUTMStyleForm "MGRS(UTM)タイプ";
//   PolygonColumnsDialog  TSelectXYforSForm "平面直角座標列と桁選択".
// Each is created on first use and kept, so its choices persist during a run.

#include <QDialog>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

#include "app/config_form.h"
#include "coords/mesh_code.h"
#include "grid/document.h"
#include "store/velmora_db.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTableWidget;

namespace velmora::app {

class RadioGroupBox;

/// The sample codes the settings window shows for a point: the standard
/// mesh code in its three layouts and the five UTM/MGRS styles.
SampleCodeTexts SampleCodesOf(LatLon point);

/// The header texts (row 0) of grid columns 1 … last, for column lists.
QStringList ColumnHeaderTexts(const grid::TableDocument& document);

inline constexpr const char* kNoSystemMessage = "座標系の地域指定 または 座標系列 の選択が必要です";
/// The GSI page on the plane rectangular coordinate systems.
inline constexpr const char* kPlaneSystemPageUrl = "https://www.gsi.go.jp/sokuchikijun/jpc.html";

class PlaneSystemDialog : public QDialog {
  Q_OBJECT

 public:
  /// `withXYColumns`: the inverse command's form (X and Y columns, no digits).
  explicit PlaneSystemDialog(bool withXYColumns, QWidget* parent = nullptr);

  /// Fills the system list from `Zahyoukei` (the record grid and the origin
  /// and area captions).
  void setSystemRows(std::vector<store::VelmoraDb::PlaneSystemRow> rows);
  /// Rebuilds the column lists from the grid, keeping earlier choices.
  void setColumns(const QStringList& headers);
  void setSystem(int system);  ///< 1..19, 0 for none
  void setXyzDigits(int digits);

  int system() const;        ///< 1..19, 0 when none is selected
  int systemColumn() const;  ///< grid column, 0 when none is selected
  int xColumn() const;       ///< grid column, 0 when none
  int yColumn() const;
  int xyzDigits() const;

  /// "実行": accepts only with a system or a system column, else tells the
  /// user `kNoSystemMessage` (through `messageSink`, a message box when unset).
  /// The inverse form offers it only once both the X and the Y column are
  /// chosen.
  void accept() override;
  std::function<void(const QString&)> messageSink;
  /// Opens a web page (the reference link of the menu).
  std::function<void(const std::string&)> openUrl;

  QComboBox* systemCombo() const { return kei_no_; }
  QComboBox* systemColumnCombo() const { return kei_col_; }
  QComboBox* xCombo() const { return x_col_; }
  QComboBox* yCombo() const { return y_col_; }
  QPushButton* runButton() const { return run_; }
  QTableWidget* systemTable() const { return table_; }
  QLabel* originLabel() const { return origin_; }
  QLabel* areaLabel() const { return area_; }

 private:
  void showSystemRow(int system);
  bool columnsChosen() const;

  std::vector<store::VelmoraDb::PlaneSystemRow> rows_;
  QPushButton* run_ = nullptr;
  QComboBox* kei_no_;
  QComboBox* kei_col_;
  QComboBox* x_col_ = nullptr;
  QComboBox* y_col_ = nullptr;
  QSpinBox* digits_ = nullptr;
  QTableWidget* table_;
  QLabel* origin_;
  QLabel* area_;
};

class MeshCodeDialog : public QDialog {
  Q_OBJECT

 public:
  explicit MeshCodeDialog(QWidget* parent = nullptr);

  /// Puts a sample pair into the sample edits and rewrites the items with its
  /// codes (an invalid pair leaves them as they are).
  void setSample(const QString& latitude, const QString& longitude);
  void setType(int type);  ///< 1..9
  int type() const;        ///< 1..9

  RadioGroupBox* standardGroup() const { return standard_; }
  RadioGroupBox* extendedGroup() const { return extended_; }
  QLineEdit* latitudeEdit() const { return lat_; }
  QLineEdit* longitudeEdit() const { return lon_; }

 private:
  void refreshItems();

  QLineEdit* lat_;
  QLineEdit* lon_;
  RadioGroupBox* standard_;
  RadioGroupBox* extended_;
};

class MeshLayoutDialog : public QDialog {
  Q_OBJECT

 public:
  explicit MeshLayoutDialog(QWidget* parent = nullptr);
  /// The settings window's items (with their sample codes) and selection.
  void setItems(const QStringList& items, int layout);
  int layout() const;
  RadioGroupBox* layoutGroup() const { return group_; }

 private:
  RadioGroupBox* group_;
};

class UtmStyleDialog : public QDialog {
  Q_OBJECT

 public:
  explicit UtmStyleDialog(QWidget* parent = nullptr);
  /// "緯度・経度  " and the sample captions; the settings window's items and
  /// selection.
  void setSample(const QString& latitudeCaption, const QString& longitudeCaption);
  void setItems(const QStringList& items, int style);
  int style() const;
  RadioGroupBox* styleGroup() const { return group_; }
  QLabel* sampleLabel() const { return sample_; }

 private:
  QLabel* sample_;
  RadioGroupBox* group_;
};

class PolygonColumnsDialog : public QDialog {
  Q_OBJECT

 public:
  explicit PolygonColumnsDialog(QWidget* parent = nullptr);
  void setColumns(const QStringList& headers);
  int xColumn() const;  ///< grid column, 0 when none
  int yColumn() const;
  int decimals() const;
  /// OK is offered, and accepts, only once both columns are chosen.
  void accept() override;
  QComboBox* xCombo() const { return x_; }
  QComboBox* yCombo() const { return y_; }
  QSpinBox* decimalsSpin() const { return decimals_; }
  QPushButton* okButton() const { return ok_; }

 private:
  QComboBox* x_;
  QComboBox* y_;
  QSpinBox* decimals_;
  QPushButton* ok_ = nullptr;
};

}  // namespace velmora::app
