// The photo folder and update commands in the main window: a folder opened,
// picked or dropped becomes the photo table with its label and recent-files
// entry; a folder without readable images says so, one with an unreadable
// image still loads and names it; the version check runs beside the window
// (a slow site never holds it), shows "(新しいバージョンが利用できます)",
// asks with three buttons, can be cancelled and gives up after its own time
// limit; offline, the start only mentions it in the status bar.
//
// With VELMORA_SCREENSHOT_DIR set, the window and every box are saved there
// as PNG files (run under xvfb-run with QT_QPA_PLATFORM=xcb to look at them).

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <filesystem>
#include <fstream>

#include "app/import_controller.h"
#include "app/main_window.h"
#include "app/photo_import.h"
#include "app/update_commands.h"
#include "support/service_double.h"
#include "tools/exif_table.h"
#include "tools/photo_folder.h"
#include "update/program_version.h"
#include "update/version_check.h"

using velmora::app::AppSession;
using velmora::app::MainWindow;
namespace fs = std::filesystem;

class PhotoUpdateWindowsTest : public QObject {
  Q_OBJECT

 private:
  QTemporaryDir program_;
  std::unique_ptr<velmora::testsupport::ServiceDouble> double_;
  std::unique_ptr<AppSession> session_;
  std::unique_ptr<MainWindow> window_;
  QStringList messages_;
  QStringList buttons_;
  QString press_;  ///< the caption of the button to press, else the default one
  QTimer closer_;
  int shots_ = 0;

  void shoot(QWidget* widget, const QString& name) {
    const QString folder = qEnvironmentVariable("VELMORA_SCREENSHOT_DIR");
    if (folder.isEmpty()) return;
    QDir().mkpath(folder);
    widget->grab().save(folder + QString("/%1_%2.png").arg(++shots_, 2, 10, QChar('0')).arg(name));
  }

  fs::path photoFolder(const QString& name, bool withPhotos = true) {
    const fs::path folder = fs::path(program_.path().toStdString()) / "photos" / name.toStdString();
    fs::create_directories(folder);
    if (withPhotos)
      for (const auto& entry : fs::directory_iterator(fs::path(VELMORA_SHARED_DIR) / "data" / "photos"))
        fs::copy_file(entry.path(), folder / entry.path().filename());
    return folder;
  }

  /// A session and window whose Services.ini names `probe` as the
  /// reachability probe (the double's own unless given).
  void openWindow(const std::string& probe = {}) {
    window_.reset();
    session_.reset();
    const velmora::services::ServiceHosts h = double_->hosts();
    std::ofstream(fs::path(program_.path().toStdString()) / "Services.ini")
        << "[Hosts]\nDistributionSite=" << h.distributionSite
        << "\nDistributionFileServer=" << h.distributionFileServer
        << "\nReachabilityProbe=" << (probe.empty() ? h.reachabilityProbe : probe) << "\n";
    session_ =
        std::make_unique<AppSession>(velmora::Folders(program_.path().toStdString(), {"pc", "tester"}));
    window_ = std::make_unique<MainWindow>(*session_);
    window_->resize(1100, 420);
    window_->show();
  }

  /// The start check, run as the program runs it, until it has ended.
  void checkAtStartAndWait() {
    window_->updateCommands()->checkAtStart();
    QTRY_VERIFY_WITH_TIMEOUT(!window_->updateCommands()->checkingAtStart(), 15000);
  }

 private Q_SLOTS:
  void init() {
    if (velmora::tools::FindExifTool(program_.path().toStdString()).empty())
      QSKIP("exiftool is not installed");
    // The photos and the recorded service answers are the shared reference
    // data beside the repository; a checkout without it skips, as the core
    // photo tests do.
    if (!fs::is_directory(fs::path(VELMORA_SHARED_DIR) / "data" / "photos"))
      QSKIP("the shared reference data is not beside this checkout");
    QDir(program_.path()).mkpath("bin/GeographicLib");  // a normal install: no first-run repair
    double_ = std::make_unique<velmora::testsupport::ServiceDouble>(fs::path(VELMORA_SHARED_DIR) /
                                                                    "fixtures" / "services");
    openWindow();
    messages_.clear();
    buttons_.clear();
    press_.clear();
    connect(&closer_, &QTimer::timeout, this, [this] {
      for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<QProgressDialog*>(w) != nullptr) {
          continue;  // "checking": ends with the check, or the test cancels it
        } else if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) {
          messages_ << box->text();
          QStringList captions;
          QAbstractButton* chosen = box->defaultButton();
          for (QAbstractButton* b : box->buttons()) {
            captions << b->text();
            if (b->text() == press_) chosen = b;
          }
          buttons_ << captions.join('|');
          shoot(box, "box");
          chosen->click();
        } else if (auto* dialog = qobject_cast<QDialog*>(w); dialog && dialog->isVisible()) {
          dialog->reject();  // the settings window of a first run
        }
    });
    closer_.start(50);
  }

  void cleanup() {
    closer_.stop();
    window_.reset();
    session_.reset();
    double_.reset();
  }

  void anOpenedFolderBecomesThePhotoTable() {
    const fs::path folder = photoFolder("写真 's");
    window_->importController()->openPath(QString::fromStdString(folder.string()));
    const velmora::grid::TableDocument& doc = session_->document;
    QCOMPARE(doc.grid().rowCount(), 6);
    QCOMPARE(QString::fromStdString(std::string(doc.grid().cell(4, 1))), QString("Gps日本時刻"));
    QVERIFY(doc.titleRow());
    const QLabel* label = window_->findChild<QLabel*>("LabelFileName");
    QCOMPARE(label->text(), QString::fromStdString(folder.string()) + "内のExif情報から");
    QVERIFY(label->isVisible());
    QCOMPARE(QString::fromStdString(session_->recent.entries().front().fileName),
             QString::fromStdString(folder.string()));
    QVERIFY(messages_.isEmpty());
    QTest::qWait(100);
    shoot(window_.get(), "photo_table");
  }

  void aDroppedFolderBecomesThePhotoTable() {
    const fs::path folder = photoFolder("dropped");
    window_->importController()->dropPaths({QString::fromStdString(folder.string())});
    QCOMPARE(session_->document.grid().rowCount(), 6);
    QCOMPARE(QString::fromStdString(session_->document.sourceLabel()),
             QString::fromStdString(folder.string()) + "内のExif情報から");
  }

  void aFolderWithoutImagesSaysSoPlainly() {
    window_->photoImport()->openFolder(photoFolder("before"));
    QCOMPARE(session_->document.grid().rowCount(), 6);
    const struct {
      const char* name;
      const char* file;  // none when empty
      const char* skipped;
    } cases[] = {{"表示", nullptr, nullptr}, {"説明だけ", "readme.txt", "readme.txt"}};
    for (const auto& c : cases) {
      messages_.clear();
      const fs::path folder = photoFolder(c.name, /*withPhotos=*/false);
      if (c.file != nullptr) std::ofstream(folder / c.file) << "about the photos";
      window_->photoImport()->openFolder(folder);
      QCOMPARE(session_->document.grid().rowCount(), 6);  // the table stays
      QCOMPARE(messages_.size(), 1);
      std::vector<std::string> skipped;
      if (c.skipped != nullptr) skipped.push_back(c.skipped);
      QCOMPARE(messages_[0],
               QString::fromStdString(velmora::tools::NoReadableImagesMessage(folder.string(), skipped, {})));
      QVERIFY(!messages_[0].contains("ExifTool.exe"));
      QVERIFY(!messages_[0].contains("フォルダの名称を変えて"));
    }
  }

  void aFolderWithAnUnreadableImageStillBecomesTheTable() {
    const fs::path folder = photoFolder("一枚だけ壊れた");
    std::ofstream(folder / "empty.jpg").close();
    window_->photoImport()->openFolder(folder);
    QCOMPARE(session_->document.grid().rowCount(), 7);  // title, four photos and the empty one
    QCOMPARE(messages_.size(), 1);
    QVERIFY(messages_[0].startsWith("読み取れなかった画像があります。"));
    QVERIFY(messages_[0].contains("empty.jpg (File is empty)"));
    QCOMPARE(QString::fromStdString(session_->document.sourceLabel()),
             QString::fromStdString(folder.string()) + "内のExif情報から");
  }

  void aSlowSiteNeverHoldsTheWindowAtStart() {
    double_->setStall(std::chrono::milliseconds(8000));
    double_->failPath("/download", velmora::testsupport::Failure::Timeout);
    window_->updateCommands()->setCheckTimeLimit(std::chrono::milliseconds(1500));
    QElapsedTimer clock;
    clock.start();
    window_->updateCommands()->checkAtStart();
    QVERIFY2(clock.elapsed() < 500, qPrintable(QString::number(clock.elapsed())));
    // The window's events run while the site keeps silent.
    int ticks = 0;
    QTimer tick;
    connect(&tick, &QTimer::timeout, this, [&ticks] { ++ticks; });
    tick.start(50);
    QTest::qWait(500);
    QVERIFY(window_->updateCommands()->checkingAtStart());
    QVERIFY(ticks >= 5);
    // Its own time limit ends it, long before the site would answer.
    QTRY_VERIFY_WITH_TIMEOUT(!window_->updateCommands()->checkingAtStart(), 5000);
    QVERIFY2(clock.elapsed() < 4000, qPrintable(QString::number(clock.elapsed())));
    QVERIFY(!window_->actions().action("ActionUpgrade")->isVisible());
    QVERIFY(messages_.isEmpty());
    QCOMPARE(window_->statusPanel(0)->text(), QString());
  }

  void offlineTheStartOnlyMentionsItAndTheMenuCommandSaysIt() {
    openWindow(velmora::testsupport::ServiceDouble::RefusingHosts().reachabilityProbe);
    double_->setPublishedVersion("999.0");
    checkAtStartAndWait();
    QVERIFY(messages_.isEmpty());
    QCOMPARE(window_->statusPanel(0)->text(), QString("インターネットに接続できません。"));
    QVERIFY(!window_->actions().action("ActionUpgrade")->isVisible());
    window_->actions().action("ActionDownloadNewVer")->trigger();
    QCOMPARE(messages_, QStringList{"インターネットに接続できません。"});
  }

  void theMenuCheckShowsItIsCheckingAndCanBeCancelled() {
    double_->setPublishedVersion("999.0");
    double_->setStall(std::chrono::milliseconds(8000));
    double_->failPath("/download", velmora::testsupport::Failure::Timeout);
    QString shown;
    QTimer::singleShot(400, this, [this, &shown] {
      for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* checking = qobject_cast<QProgressDialog*>(w); checking && checking->isVisible()) {
          shown = checking->labelText();
          shoot(window_.get(), "checking");
          for (QPushButton* b : checking->findChildren<QPushButton*>())
            if (b->text() == "中止") b->click();
        }
    });
    QElapsedTimer clock;
    clock.start();
    window_->actions().action("ActionDownloadNewVer")->trigger();
    QCOMPARE(shown, QString("最新バージョンを確認しています…"));
    QVERIFY2(clock.elapsed() < 2000, qPrintable(QString::number(clock.elapsed())));
    QVERIFY(messages_.isEmpty());  // cancelled: nothing more is said
  }

  void theMenuCheckGivesUpAfterItsTimeLimit() {
    double_->setStall(std::chrono::milliseconds(8000));
    double_->failPath("/download", velmora::testsupport::Failure::Timeout);
    window_->updateCommands()->setCheckTimeLimit(std::chrono::milliseconds(1000));
    QElapsedTimer clock;
    clock.start();
    window_->actions().action("ActionDownloadNewVer")->trigger();
    QVERIFY2(clock.elapsed() < 4000, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(messages_.size(), 1);
    QCOMPARE(messages_[0], QString::fromStdString(std::string(velmora::update::kVersionNotFoundMessage)) +
                               "\r\n配布サイトが1秒以内に応答しませんでした。");
  }

  void aNewerPublishedVersionIsAnnouncedAndAsked() {
    double_->setPublishedVersion("999.0");
    checkAtStartAndWait();
    QVERIFY(window_->actions().action("ActionUpgrade")->isVisible());
    QVERIFY(messages_.isEmpty());
    press_ = "中止";
    window_->actions().action("ActionUpgrade")->trigger();
    QCOMPARE(messages_.size(), 1);
    QCOMPARE(messages_[0], QString::fromStdString(velmora::update::NewerVersionQuestion(
                               velmora::update::RunningVersion(), "999.0")));
    QCOMPARE(buttons_[0], QString("Download＋更新|中止|Download only"));
  }

  void anEqualVersionOffersOnlyTheDownload() {
    double_->setPublishedVersion(std::string(velmora::update::RunningVersion()));
    checkAtStartAndWait();
    QVERIFY(!window_->actions().action("ActionUpgrade")->isVisible());
    window_->actions().action("ActionDownloadNewVer")->trigger();
    QCOMPARE(messages_.size(), 1);
    QVERIFY(messages_[0].startsWith("公開バージョンは、お使いのバージョンと同じ"));
    QCOMPARE(buttons_[0], QString("閉じる|Download"));
  }
};

QTEST_MAIN(PhotoUpdateWindowsTest)
#include "test_photo_update_windows.moc"
