/*
 * Turns one flat, ordered table of menu lines into the main window's Qt menu bar, working out the
 * tree from each line's depth and the line after it. BuildMainMenu walks the table once and keeps,
 * for each depth, the menu most recently opened there, so every line lands in the menu opened last
 * one level up. It collects each command's action by name and each "#"-named submenu by key into a
 * MenuActions. MenuActions::action then gives callers a lookup that never fails.
 */
#include "app/menu_tree.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

namespace velmora::app {
namespace {

// One line of the tree: depth (0 = menu bar), caption, command name and the
// hint shown as the item's tool tip and in the status bar (none when empty).
// A caption "-" is a separator; an empty name with deeper lines below is a
// submenu; a name starting with "#" names the submenu for later lookup.
struct MenuLine {
  int depth;
  const char* caption;
  const char* name;
  const char* hint = "";
};

// Shared by the two "distance from base point" commands, the only lines in the table that carry a
// hint.
constexpr const char* kFromFirstRowHint = "先頭行を基点とした距離";

// Order matters: a line's parent is the nearest line above it with a smaller depth, and a line is
// a submenu only when the line right after it is deeper. Moving a line can therefore re-parent it
// or turn it into a plain item. Depths run from 0 to 3 and must stay below kMaxDepth in
// BuildMainMenu.
constexpr MenuLine kMenu[] = {
    {0, "ファイル(&Z)", ""},
    {1, "ファイルを開く(&Z)", "ActionCSVToStringGrid"},
    {1, "開き直す(&V)", "#FileList"},
    {2, "FileList0", "FileList0"},
    {2, "FileList1", "FileList1"},
    {2, "FileList2", "FileList2"},
    {2, "FileList3", "FileList3"},
    {2, "FileList4", "FileList4"},
    {2, "FileList5", "FileList5"},
    {2, "FileList6", "FileList6"},
    {2, "FileList7", "FileList7"},
    {2, "FileList8", "FileList8"},
    {2, "FileList9", "FileList9"},
    {2, "-", ""},
    {2, "ファイル履歴の削除(&Z)", "ActionDeleteFileList"},
    {1, "デモデータ(&T)", "#TestData"},
    {2, "ActionTestData0", "ActionTestData0"},
    {2, "ActionTestData1", "ActionTestData1"},
    {2, "ActionTestData2", "ActionTestData2"},
    {1, "クリップボードから貼り付け(&Y)", "ActionCopyFromClipboard"},
    {1, "画像のExif抽出(フォルダ指定)(&E)", "ActionSelectFotoFolder"},
    {1, "-", ""},
    {1, "CSVファイルに保存(カンマ区切り)(&S)", "ActionSaveCSVFile"},
    {1, "CSVファイルに保存(タブ区切り)(&R)", "ActionSaveCSVFile_Tab"},
    {1, "Excelに出力(&C)", "ActionStringGridToExcel"},
    {1, "全体をクリップボードにコピー(&W)", "ActionCopyToClipboard2"},
    {1, "-", ""},
    {1, "クリアー(&Q)", "ActionStringGridClear"},
    {1, "-", ""},
    {1, "終了(&X)", "ActionClose"},
    {1, "初期化して終了(&U)", "ActionInitializeAll"},
    {0, "変換、情報追加(&V)", ""},
    {1, "緯度経度→地名(地理院)(&W)", "ActionAddPlaceNameGsiGo"},
    {1, "緯度経度→地名(Yahoo)(&O)", "ActionAddPlaceNameYahoo"},
    {1, "-", ""},
    {1, "地名→緯度経度(東京大学)(&Z)", "ActionAddressU_Tokyo2"},
    {1, "地名→緯度経度（Yahoo）(&H)", "ActionAddressYahoo"},
    {1, "-", ""},
    {1, "標高(国土地理院)(&X)", "ActionElevationGsiGo"},
    {1, "標高(Yahoo)(&A)", "ActionElevationYahoo"},
    {1, "ジオイト゜高(&R)", "ActionAddGeoGsiGo"},
    {1, "-", ""},
    {1, "緯度経度→平面直角座標 XY(&N)", "ActionAddXY"},
    {1, "平面直角座標XY→緯度経度(&M)", "ActionAddXYToLatLon"},
    {1, "-", ""},
    {1, "緯度経度→地心直交座標XYZ(楕円体GRS80)(&G)", "ActionGetChisin_xyz"},
    {1, "地心直交座標xyz→緯度経度+楕円体高(&J)", "ActionXYZToLatLonH"},
    {1, "-", ""},
    {1, "緯度経度→地域メッシュコード(&P)", "ActionMeshCode"},
    {1, "緯度経度→標準地域メッシュ コードと座標(南北西東+中心)(&I)", "ActionMeshPointLatLon"},
    {1, "地域メッシュコード→緯度経度(南北西東+中心)(&Y)", "ActionMeshTo5PLatLon"},
    {1, "-", ""},
    {1, "緯度経度→MGRS(UTM )(&U)", "ActionUtmPointCalculation"},
    {1, "MGRS(UTM)→緯度経度(&K)", "ActionUTMToLatLon"},
    {1, "-", ""},
    {1, "緯度緯度→NAC Address(&0)", "ActionLatLngToNAC"},
    {1, "NAC Address→緯度経度(&9)", "ActionNACToLatLng"},
    {1, "-", ""},
    {1, "緯度経度→Mapcode(国際版)(&8)", "ActionMapcodeRESTAPI"},
    {1, "Mapcode(国際版)→緯度経度(&7)", "ActionMapcodeToLatLon"},
    {1, "-", ""},
    {1, "測地系変換(&T)", "#Datum"},
    {2, "世界測地系⇒日本測地系(地理院Para変換)(&P)", "ActionWtoJGsiGoPara"},
    {2, "日本測地系⇒世界測地系(地理院Para変換)(&A)", "ActionJtoWGsiGoPara"},
    {2, "世界測地系⇒日本測地系(Yahoo)(&Y)", "ActionWtoJYahoo"},
    {2, "日本測地系⇒世界測地系(Yahoo)(&H)", "ActionJtoWYahoo"},
    {2, "-", ""},
    {2, "世界測地系⇒日本測地系(Bowring式)(&B)", "ActionDatumConvertBowringWtoJ"},
    {2, "日本測地系⇒世界測地系(Bowring式)(&O)", "ActionDatumConvertBowringJtoW"},
    {2, "-", ""},
    {2, "世界測地系⇒日本測地系(地理院TKY2JGD_API)(&K)", "ActionWtoJGsiGoTKY2JGD"},
    {2, "日本測地系⇒世界測地系(地理院TKY2JGD_API)(&2)", "ActionJtoWGsiGoTKY2JGD"},
    {2, "-", ""},
    {2, "TKY2JGDを利用した測地系変換(&T)", "ActionForTKY2JGD"},
    {1, "-", ""},
    {1, "２点間の距離(Yahoo)(&Q)", "ActionDistanceYahoo"},
    {1, "２点間の距離(GeographicLib)(&C)", "ActionDistanceGeographicLib"},
    {1, "移動距離(Yahoo)(&L)", "ActionMovingDistanceYahoo"},
    {1, "移動距離(Geographiclib)(&B)", "ActionMovingDistanceGeographiclib"},
    {1, "基点からの距離(Yahoo)(&V)", "ActionDistanceFromBasePoint", kFromFirstRowHint},
    {1, "基点からの距離(Geographiclib)(&E)", "ActionDistanceFromBasePointGeographiclib", kFromFirstRowHint},
    {1, "-", ""},
    {1, "X,Y→多角形の面積、重心、周長(&D)", "ActionGetPolygonArea"},
    {1, "緯度・経度→周長、面積(Geographiclib)(&F)", "ActionPlanimeterGeographiclib"},
    {1, "-", ""},
    {1, "緯度経度変換(⇒10進)(&1)", "ActionLatLonFormatConv10"},
    {1, "緯度経度変換(⇒60進)(&6)", "ActionLatLonFormatConv60"},
    {1, "-", ""},
    {1, "緯度経度差(&S)", "ActionDifference10"},
    {0, "検索(&W)", "ActionSearch"},
    {0, "地図(&Y)", ""},
    {1, "地図で修正[F8}(&F)", "ActionEditOnMap"},
    {1, "地図表示(&Y)", "ActionMapNemuShow"},
    {1, "経路図(GoogleMap)(&G)", "ActionRouteMapGoogle"},
    {0, "緯度・経度重複リスト(&T)", "ActionLatLonDuplicateCheck"},
    {0, "表示(&R)", ""},
    {1, "フォント(&Y)", "#ViewFont"},
    {2, "緯度経度列の文字色(&Z)", "ActionLatLonColTextFontColor"},
    {2, "地名列の文字色(&Y)", "ActionAddColTextFontColor"},
    {1, "セル幅調整(&Z)", "ActionSetOpenCSVGridCellWithSet"},
    {0, "ツール(&U)", ""},
    {1, "ソート、ナンバーリング(&Z)", "#Sort"},
    {2, "ソート(&Z)", "ActionStringGridSort"},
    {2, "ナンバーリング(&Y)", "ActionInsSerialNumber"},
    {1, "&GeoJson", "ActionMakeGeoJson"},
    {1, "メンテナンス(&X)", "#Maintenance"},
    {2, "DB最適化(&D)", "ActionCompactDBJRO"},
    {2, "都道府県市区町村Table再作成(&T)", "ActionMakeMuniTable"},
    {2, "地名の読替えList(&L)", "ActionAddReplacement"},
    {2, "-", ""},
    {2, "ExifToolの更新(&E)", "ActionDownLoardExifTool"},
    {2, "-", ""},
    {2, "検索履歴削除(&Y)", "#DeleteHistory"},
    {3, "全履歴削除(&Z)", "ActionDeleteHistoryAll"},
    {3, "-", ""},
    {3, "履歴削除(国土地理院 地名)(&Y)", "ActionDeleteHistoryMapsGsiGo"},
    {3, "履歴削除(国土地理院 標高)(&V)", "ActionDeleteHistoryElevationGsiGo"},
    {3, "履歴削除(国土地理院 測地変換TKY2JGD_API)(&T)", "ActionDeleteHistoryWJGsiGo"},
    {3, "-", ""},
    {3, "履歴削除(東京大学 緯度経度)(&W)", "ActionDeleteHistoryLatLonU_Tokyo"},
    {3, "-", ""},
    {3, "履歴削除(Yahoo 地名)(&A)", "ActionDeleteHistoryYahool"},
    {3, "履歴削除(Yahoo 緯度経度)(&H)", "ActionDeleteHistoryLatLonYahoo"},
    {3, "履歴削除(Yahoo 標高)(&O)", "ActionDeleteHistoryElevationYahoo"},
    {3, "履歴削除(Yahoo 測地変換)(&U)", "ActionDeleteHistoryDatumConvertYahoo"},
    {3, "履歴削除(Yahoo 2点間の距離)(&2)", "ActionDeleteHistoryDistanceYahoo"},
    {2, "-", ""},
    {2, "マスターSqliteDBの検索履歴削除(&S)", "ActionMasterDBReset"},
    {0, "A元に戻す(&A)", "ActionUndo"},
    {0, "Aやり直し(&Q)", "ActionReDo"},
    {0, "設定(&S)", ""},
    {1, "書式(&Z)", "ActionConfig"},
    {1, "フォント(&Y)", "#SettingsFont"},
    {2, "緯度経度列の文字色(&Y)", "ActionLatLonColTextFontColor"},
    {2, "地名列の文字色(&X)", "ActionAddColTextFontColor"},
    {1, "開始時に前回のファイルを開く(&X)", "ActionShowLastData"},
    {0, "ヘルプ(&X)", ""},
    {1, "最新バージョンの確認(&Z)", "ActionDownloadNewVer"},
    {1, "-", ""},
    {1, "&Internet", "#Internet"},
    {2, "東京大学  地名⇒緯度・経度サービス(&Z)", "ActionGeoCoder"},
    {2, "-", ""},
    {2, "「地理院マップシート」ダウンロードページ(&X)", "ActionInternetChiriinSheet"},
    {2, "地理院標高データ(&V)", "ActionInternetGetElevationCyberjapan"},
    {2, "(停止)農業・食品産業技術総合研究機構逆ジオコーデングサービス(&W)", "#NoCommand"},
    {2, "Yahoo!リバースジオコーダAPI(&Y)", "ActionInternetYahoo"},
    {2, "Yahoo 測地系変換API(&H)", "ActionInternetDatumConvertYahoo"},
    {2, "Yahoo 2点間距離API(&A)", "ActionInternetDistanceYahoo"},
    {2, "&GeographicLib", "ActionInternetGeographicLibDoc"},
    {2, "-", ""},
    {2, "国土交通省測量成果電子納品要領(&U)", "ActionDenshiNohinYoryo"},
    {1, "-", ""},
    {0, "(新しいバージョンが利用できます)(&N)", "ActionUpgrade"},
    {0, "中断(&Q)", "ActionStop"},
};

}  // namespace

// A hash hit returns the command's first-place action; twin items are not in byName, so they are
// never returned here.
QAction* MenuActions::action(const QString& name) const {
  if (QAction* found = byName.value(name)) return found;
  // Each unknown name is recorded once, however often it is asked for, and the shared disabled
  // inert action is returned instead of null.
  if (!unknownNames.contains(name)) unknownNames << name;
  return inert;
}

MenuActions BuildMainMenu(QMenuBar* bar, QObject* owner) {
  MenuActions result;
  // Created here so that action() always has something to return; it is parented to `owner`, added
  // to no menu, and stays disabled.
  result.inert = new QAction(owner);
  result.inert->setObjectName("InertAction");
  result.inert->setEnabled(false);
  constexpr int kMaxDepth = 4;
  // open[d] holds the menu last opened at depth d. A line at depth d is added to open[d - 1], and
  // a new submenu at depth d replaces open[d]. Because the table is in tree order, the entry for a
  // branch is always the one still being filled.
  QMenu* open[kMaxDepth] = {};
  const int count = static_cast<int>(std::size(kMenu));
  for (int i = 0; i < count; ++i) {
    const MenuLine& line = kMenu[i];
    const QString caption = QString::fromUtf8(line.caption);
    const QString name = QString::fromUtf8(line.name);
    // A line has children exactly when the next line is deeper. "開き直す(&V)" (depth 1) followed by
    // "FileList0" (depth 2) becomes a submenu, while "検索(&W)" (depth 0) followed by another
    // depth-0 line becomes an action on the bar itself. The last line never has children.
    const bool hasChildren = i + 1 < count && kMenu[i + 1].depth > line.depth;
    if (caption == "-") {
      // A separator needs an enclosing menu, so a "-" at depth 0 is skipped.
      if (line.depth > 0 && open[line.depth - 1]) open[line.depth - 1]->addSeparator();
      continue;
    }
    if (hasChildren) {
      // Top-level submenus go on the bar; deeper ones go into the parent menu opened one level up.
      QMenu* menu = line.depth == 0 ? bar->addMenu(caption) : open[line.depth - 1]->addMenu(caption);
      open[line.depth] = menu;
      // Without this, the hints set as tool tips on the submenu's actions would not show when
      // hovering over menu items.
      menu->setToolTipsVisible(true);
      // The leading "#" is dropped, so "#FileList" is stored under the key "FileList".
      if (name.startsWith('#')) result.menus.insert(name.mid(1), menu);
      continue;
    }
    // A "#" name here has no deeper lines after it (for example "#NoCommand"), so it is shown as a
    // disabled caption. It gets no name, goes into no hash, and cannot be found through action().
    if (name.startsWith('#')) {  // a caption with no command behind it
      QAction* inert = open[line.depth - 1]->addAction(caption);
      inert->setEnabled(false);
      continue;
    }
    // A null result means this is the name's first place in the table; otherwise the name was seen
    // before and this place needs a twin.
    QAction* action = result.byName.value(name);
    if (action == nullptr) {
      action = new QAction(caption, owner);
      action->setObjectName(name);
      // Every command starts disabled; the caller enables the ones it wires up.
      action->setEnabled(false);
      if (*line.hint != '\0') {
        action->setToolTip(QString::fromUtf8(line.hint));
        action->setStatusTip(QString::fromUtf8(line.hint));
      }
      result.byName.insert(name, action);
    } else {
      // A command shown in a second place keeps that place's caption (its
      // accelerator differs): a twin item that runs the command and follows
      // its state.
      QAction* command = action;
      action = new QAction(caption, owner);
      action->setObjectName(name);
      // The twin starts in the command's current state, because `changed` fires only on later
      // updates.
      action->setEnabled(command->isEnabled());
      // Whenever the command's enabled or visible state changes, the twin copies both, so the two
      // places always agree.
      QObject::connect(command, &QAction::changed, action, [command, action] {
        action->setEnabled(command->isEnabled());
        action->setVisible(command->isVisible());
      });
      // Triggering the twin runs everything connected to the command's `triggered`, so handlers
      // need to connect only to the first-place action.
      QObject::connect(action, &QAction::triggered, command, &QAction::trigger);
    }
    // A depth-0 command without children is a clickable item directly on the menu bar (Undo, Redo,
    // Search, Stop and the others).
    if (line.depth == 0)
      bar->addAction(action);
    else
      open[line.depth - 1]->addAction(action);
  }
  // The caller owns the returned hashes; every action, including the inert one, is parented to
  // `owner`.
  return result;
}

}  // namespace velmora::app
