#pragma once
// The photo commands of the main window: "画像のExif抽出(フォルダ指定)" (a
// folder dialog, then the extraction), the extraction of a folder opened or
// dropped (the importer's photo-folder hook) and "ExifToolの更新".

#include <QObject>
#include <filesystem>
#include <functional>
#include <string>

#include "app/session_services.h"
#include "grid/import.h"

class QWidget;

namespace velmora::app {

class PhotoImport : public QObject {
  Q_OBJECT

 public:
  /// `recordRecent` enters a folder into the recent-files list.
  PhotoImport(SessionServices session, std::function<void(const std::string&)> recordRecent, QWidget* window);

  /// The importer the extraction loads with (set once it exists).
  void setImporter(grid::TableImporter* importer) { importer_ = importer; }

  /// `ActionSelectFotoFolder`: asks for a folder, then openFolder.
  void chooseFolder();
  /// The extraction of `folder`; a folder that does not exist does nothing.
  void openFolder(const std::filesystem::path& folder);
  /// `ActionDownLoardExifTool`: which ExifTool is in use and who updates it.
  void showExifTool();

 Q_SIGNALS:
  /// A folder's photo table is in the grid.
  void photosLoaded();

 private:
  SessionServices setup_;
  std::function<void(const std::string&)> record_recent_;
  QWidget* window_;
  grid::TableImporter* importer_ = nullptr;
};

}  // namespace velmora::app
