/*
 * The main window of the program, which assembles and connects everything else around one
 * AppSession. buildUi creates the widgets, and the constructor then builds the command context,
 * importer, photo import, update, import, settings form, column, table, map and duplicate-list
 * helpers, which borrow the session's document, history, gate and folders. Every menu command goes
 * through runCommand, which refuses work while the gate is busy and shuts out other input. Refresh
 * handlers such as tableLoaded, titleRowChanged and designationsChanged bring the combos, samples,
 * status panels and history actions in line with the document. openDatabase must run after
 * construction to enable the database actions; closeEvent writes the last-state file, and the
 * destructor stores the settings and writes the database back.
 */
#include "app/main_window.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QColorDialog>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QShortcut>
#include <QSplitter>
#include <QStatusBar>
#include <QVBoxLayout>
#include <filesystem>
#include <optional>

#include "app/column_command_runner.h"
#include "app/command_input_guard.h"
#include "app/config_form.h"
#include "app/coordinate_dialogs.h"
#include "app/database_commands.h"
#include "app/diagnostics_panel.h"
#include "app/duplicate_list_window.h"
#include "app/file_menus.h"
#include "app/grid_model.h"
#include "app/grid_view.h"
#include "app/import_controller.h"
#include "app/map_commands.h"
#include "app/message_box.h"
#include "app/photo_import.h"
#include "app/qt_command_context.h"
#include "app/replacement_list_window.h"
#include "app/table_commands.h"
#include "app/update_commands.h"
#include "app/upper_panel.h"
#include "app/web_page.h"
#include "app/window_placement.h"
#include "commands/command_registry.h"
#include "commands/duplicate_list.h"
#include "commands/geocode_commands.h"
#include "commands/reverse_geocode_commands.h"
#include "common/ini_file.h"
#include "common/number_format.h"
#include "coords/latlon_text.h"
#include "grid/column_letters.h"
#include "grid/designations.h"
#include "grid/last_state.h"
#include "grid/table_save.h"
#include "services/distribution_site.h"
#include "services/first_run_repair.h"
#include "update/program_version.h"

namespace velmora::app {

namespace {
// Where the system dialogs keep the system chosen last.
constexpr const char* kPlaneSystemSection = "平面直角座標系";
// Key under kPlaneSystemSection that holds the chosen system number; a missing or unparsable value
// reads as system 1.
constexpr const char* kChosenSystemKey = "選択系";
// Shown with the database's reason on the next line.
constexpr std::string_view kPlaneSystemsUnreadable = "平面直角座標系の表を読めません";
// Shown with the database's error text on the next line when clearUsedFileListTable fails.
constexpr std::string_view kUsedFileListNotCleared = "ファイルの使用履歴を削除できませんでした";
// Asked before unsaved changes would be lost.
constexpr const char* kSaveChangesQuestion = "変更を保存しますか";
}  // namespace

namespace {

// Takes the view's pointer and length, so a view that is not null-terminated, or one that holds
// embedded nulls, converts exactly as sized.
QString FromUtf8(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// ColourValue keeps red in the low byte, green in the next and blue in the third, and higher bits
// are ignored; for example 0x00336699 gives red 0x99, green 0x66 and blue 0x33. RgbColour in
// chooseColour packs the channels back.
QColor ToQColor(ColourValue c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

}  // namespace

// The member initialisers read the member folders, not the moved-from argument, so folders must be
// initialised before settingsFile and services. The services get the executable's bare file name.
AppSession::AppSession(Folders f)
    : folders(std::move(f)),
      settingsFile(folders.userFilePath(kSettingsFileName)),
      services(folders, QFileInfo(QApplication::applicationFilePath()).fileName().toStdString()) {
  // The recent-files list is read from the per-user folder that main already chose through
  // userFolder().
  settings = settingsFile.load();
  recent.load(folders.userFolder());
}

// buildUi runs first because the command context needs progress_ and view_ to exist, and the
// helpers below need the actions and panels it creates.
MainWindow::MainWindow(AppSession& session, QWidget* parent) : QMainWindow(parent), session_(session) {
  setObjectName("TMainForm");
  buildUi();
  context_ = std::make_unique<QtCommandContext>(this, progress_);
  context_->setGridFont(view_->font());
  context_->setTraceSink([this](const QString& line) { diagnostics_->appendTrace(line); });
  context_->setStatusSink([this](const QString& line) { status_[0]->setText(line); });
  context_->setLoadStatusSink([this](const QString& line) { status_[1]->setText(line); });
  // An empty line means the file status should come from the document again (through
  // sourceChanged); any other text replaces panel 2 directly.
  context_->setFileStatusSink([this](const QString& line) {
    if (line.isEmpty())
      sourceChanged();
    else
      status_[2]->setText(line);
  });
  // These hooks reach file_menus_ and photo_import_, which are created further down; the lambdas
  // dereference them only when the importer calls them, so both must exist before any import runs.
  grid::ImportHooks hooks;
  hooks.recordRecentFile = [this](const std::filesystem::path& p) { file_menus_->touch(p.string()); };
  hooks.openPhotoFolder = [this](const std::filesystem::path& p) { photo_import_->openFolder(p); };
  importer_ = std::make_unique<grid::TableImporter>(session_.document, session_.folders, *context_, hooks);
  // Each problem found in the service configuration is traced with the configuration file's name
  // in front of it.
  for (const std::string& problem : session_.services.configProblems())
    context_->trace(std::string(services::kServiceConfigFileName) + ": " + problem);
  // A bundle of borrowed pointers shared by PhotoImport and UpdateCommands; the session and
  // context_ it points into outlive both children.
  const SessionServices sessionServices{&session_.folders, &session_.services.config(), context_.get()};
  // A folder chosen for photo import is recorded in the recent-files menu just as an opened file
  // is.
  photo_import_ = new PhotoImport(
      sessionServices, [this](const std::string& folder) { file_menus_->touch(folder); }, this);
  photo_import_->setImporter(importer_.get());
  // The update commands compare against the running version and control the hidden upgrade action,
  // which they can reveal.
  update_commands_ = new UpdateCommands({sessionServices, QApplication::applicationFilePath().toStdString(),
                                         std::string(update::RunningVersion())},
                                        actions_.action("ActionUpgrade"), this);
  // Every load that would replace the table first asks mayDiscardTable; after each attempt,
  // afterImport re-checks the row limit for the web-service commands.
  import_ = new ImportController(*importer_, session_.folders, this);
  import_->setReplaceCheck([this] { return mayDiscardTable(); });
  connect(import_, &ImportController::importFinished, this, &MainWindow::afterImport);
  config_form_ = new ConfigForm(session_.settings.config, this);
  column_commands_ = new ColumnCommandRunner(commandEnvironment(), *config_form_, this);
  config_form_->setSampleCodeSource(&SampleCodesOf);
  config_form_->setTeamServer(QString::fromStdString(session_.services.teamServerLineForDisplay()), [this] {
    const store::TeamServerProbe probe = session_.services.testTeamServer();
    return QString::fromStdString(probe.message + (probe.detail.empty() ? "" : "\n" + probe.detail));
  });
  // Three callbacks for the plane-system dialogs: one reads the table's rows, one reads the system
  // chosen last, and one stores a new choice.
  column_commands_->setPlaneSystemSources(
      [this] {
        // Until openDatabase has succeeded there is no database, so the dialogs get an empty list.
        store::VelmoraDb* db = session_.services.db();
        if (db == nullptr) return std::vector<store::VelmoraDb::PlaneSystemRow>{};
        store::StoreResult<std::vector<store::VelmoraDb::PlaneSystemRow>> read = db->planeSystemRows();
        // A failed read is reported, and then whatever the failed result holds is returned.
        if (!read.ok())
          context_->message(grid::MessageKind::Error,
                            std::string(kPlaneSystemsUnreadable) + "\n" + read.error,
                            grid::MessageButtons::Ok);
        return std::move(read.value);
      },
      [this] {
        // The settings file is read afresh on each call; the stored text is trimmed before
        // parsing, so " 9 " gives 9, and an empty or non-numeric value falls back to 1.
        const IniFile ini = IniFile::Load(session_.settingsFile.path());
        const std::optional<long long> stored =
            ParseInteger(TrimBlanks(ini.value(kPlaneSystemSection, kChosenSystemKey).value_or("1")));
        return stored ? static_cast<int>(*stored) : 1;
      },
      [this](int system) {
        // While the program is initialising, nothing is written to the settings file.
        if (session_.settingsFile.initialising()) return;
        // The file is loaded, changed and saved whole, so its other sections are kept.
        IniFile ini = IniFile::Load(session_.settingsFile.path());
        ini.setValue(kPlaneSystemSection, kChosenSystemKey, std::to_string(system));
        ini.save(session_.settingsFile.path());
      });
  // Reopening a recent file goes through runCommand, and so it is refused while another command
  // holds the gate.
  file_menus_ = new FileMenus(actions_, session_.recent, *import_, this,
                              [this](const std::function<void()>& command) { runCommand(command); });
  // The table commands report back through these hooks: a saved file becomes recent, history
  // changes re-enable Undo and Redo, and a replaced grid refreshes the samples.
  TableCommands::Hooks tableHooks;
  tableHooks.recordRecentFile = [this](const std::string& file) { file_menus_->touch(file); };
  tableHooks.historyChanged = [this] { refreshHistoryActions(); };
  tableHooks.gridReplaced = [this] { refreshSamples(); };
  // The same gate that runCommand checks; the table commands share it with the column commands.
  tableHooks.gate = &session_.gate;
  tableHooks.clearStatus = [this] {
    for (QLabel* panel : status_) panel->clear();
  };
  table_commands_ = new TableCommands(session_.document, session_.history, *context_, *view_, *config_form_,
                                      session_.services.config().hosts, this, std::move(tableHooks));
  // The window is registered with the document here and removed again in the destructor.
  session_.document.addListener(this);
  session_.history.setStartCaptions();
  // Order matters: wireActions needs table_commands_ and config_form_, and through
  // wireColumnCommands it creates duplicate_list_, which wireMaps then uses.
  wireActions();
  wireMaps();
  wireDesignations();
  // The stored settings are applied after wiring, because the "reopen last data" action only
  // becomes checkable inside wireActions.
  applyStoredSettings();
  file_menus_->rebuild();
  setAcceptDrops(true);
  setWindowTitle(QApplication::applicationName() + " ver. " + QApplication::applicationVersion());
}

// The listener is removed before storeSettings, because the document belongs to the session and
// outlives this window.
MainWindow::~MainWindow() {
  session_.document.removeListener(this);
  storeSettings();
}

// Called by main once the window is built and before it is shown; false makes main exit with 1.
bool MainWindow::openDatabase() {
  // The per-user folder is chosen at the first per-user file (the settings):
  // one that others control is replaced by a private one, and the user is told.
  if (const std::string notice = session_.folders.userFolderNotice(); !notice.empty())
    ShowMessage(this, grid::MessageKind::Warning, QString::fromStdString(notice), grid::MessageButtons::Ok);
  // A program folder without its GeographicLib folder is repaired first.
  if (services::NeedsFirstRunRepair(session_.folders)) {
    // The distribution client does the downloads and the curl client serves only as the probe.
    // Both are owned here and live for the whole repair call.
    auto http = services::MakeDistributionHttpClient();
    auto probe = services::MakeCurlHttpClient();
    const auto repaired =
        services::FirstRunRepair(*http, session_.folders, session_.services.config(), {.probe = probe.get()});
    if (!repaired.message.empty())
      ShowMessage(this, grid::MessageKind::Warning, QString::fromStdString(repaired.message),
                  grid::MessageButtons::Ok);
  }
  // On failure, the message is shown with a close button and no database action is enabled.
  const store::StartupResult started = session_.services.openDatabase();
  if (!started.ok) {
    ShowCloseMessage(this, grid::MessageKind::Error, QString::fromStdString(started.message));
    return false;
  }
  // The column commands get their services only now, because they depend on the opened database.
  column_commands_->setServices(commands::CommandServicesOf(session_.services));
  showTeamHistory();
  // DatabaseCommands is created only here, which is why the compact and reset actions check
  // database_commands_ for null.
  database_commands_ = new DatabaseCommands(*session_.services.db(), this);
  // These actions were disabled while wiring; they are enabled once the database has started.
  for (const char* name : {"ActionCompactDBJRO", "ActionMasterDBReset"})
    actions_.action(name)->setEnabled(true);
  actions_.action("ActionMakeMuniTable")->setEnabled(true);
  actions_.action("ActionAddReplacement")->setEnabled(true);
  for (const commands::HistoryDeletion& d : commands::HistoryDeletions())
    actions_.action(QString::fromUtf8(d.action.data(), static_cast<qsizetype>(d.action.size())))
        ->setEnabled(true);
  return true;
}

// Adds the team-history label to the status bar and keeps it current through the services' notice
// callback.
void MainWindow::showTeamHistory() {
  // No status shows "none". A status in use shows the server label, and one not in use shows it as
  // not connected, with the label in parentheses. Any message is also raised as a warning, with
  // its detail on a second line.
  const auto show = [this](const store::TeamHistoryStatus* team) {
    if (team == nullptr) {
      team_status_->setText(QStringLiteral("チーム履歴: なし"));
      return;
    }
    const QString server = QString::fromStdString(team->serverLabel);
    team_status_->setText(team->inUse ? QStringLiteral("チーム履歴: ") + server
                                      : QStringLiteral("チーム履歴: 未接続 (") + server + ")");
    if (!team->message.empty())
      ShowMessage(this, grid::MessageKind::Warning,
                  QString::fromStdString(team->message + (team->detail.empty() ? "" : "\n" + team->detail)),
                  grid::MessageButtons::Ok);
  };
  team_status_ = new QLabel(this);
  team_status_->setObjectName("StatusTeamHistory");
  statusBar()->addPermanentWidget(team_status_);
  show(session_.services.teamHistoryStatus());
  // The notice callback holds a copy of show, which captures this, so later changes in
  // team-history status update the same label.
  session_.services.setTeamHistoryNotice([show](const store::TeamHistoryStatus& team) { show(&team); });
}

// The single entry point for user commands: it refuses overlap, shuts out other input during the
// command, reports exceptions and tidies up after.
void MainWindow::runCommand(const std::function<void()>& command) {
  // While a column command runs (it holds the gate and lets user input in
  // between its rows), every other command is refused; only "中断" stays live.
  if (session_.gate.busy()) {
    // A refused command only beeps; nothing is queued to run later.
    QApplication::beep();
    return;
  }
  // Meanwhile only "中断", the command's own dialogs and the window manager
  // act on the windows; other input is dropped, also what is still queued
  // when the command ends.
  std::optional<CommandInputGuard> guard;
  // Only the outermost call creates the guard; a command that calls runCommand again runs inside
  // the guard that already exists, and only the outer call finishes it.
  if (!guarding_input_) guard.emplace(actions_.action("ActionStop"));
  guarding_input_ = true;
  // Only std::exception is caught; the partial result stays in place.
  try {
    command();
  } catch (const std::exception& e) {
    // The command stops here and its partial result stays (Undo restores
    // the grid); the user is told once and the trace keeps it.
    const QString text = QString::fromUtf8(e.what());
    context_->trace(("エラーで処理を終了しました: " + text).toStdString());
    ShowMessage(this, grid::MessageKind::Error, "エラーで処理を終了しました。\n" + text,
                grid::MessageButtons::Ok);
  }
  // The guard is finished before the flag is cleared, so the input that was shut out during the
  // command is dropped before normal input resumes.
  if (guard) {
    guard->finish();
    guard.reset();
    guarding_input_ = false;
  }
  // The progress bar and the Undo/Redo state are brought up to date even when the command threw.
  context_->finishProgress();
  refreshHistoryActions();
  // closeEvent set close_after_command_ while the command ran; the close is queued so it runs
  // after this call has returned and the gate is free.
  if (close_after_command_) QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
}

// Bundles the session's document, history and gate with the command context for the column command
// runner.
grid::CommandEnvironment MainWindow::commandEnvironment() {
  return {session_.document, session_.history, session_.gate, *context_};
}

// Returns true when the table may be replaced or closed. While initialising, or with no unsaved
// changes, it returns without asking.
bool MainWindow::mayDiscardTable() {
  if (initialising_ || !session_.document.hasUnsavedChanges()) return true;
  enum { kSave = 0, kDiscard = 1 };
  // The button's index comes back: 0 save, 1 discard, 2 cancel.
  const int chosen = ShowChoice(this, grid::MessageKind::Confirmation, kSaveChangesQuestion,
                                {"保存する", "保存しない", "キャンセル"});
  // Saving uses the comma-delimited dialog, and its result decides; a save that does not complete
  // keeps the table.
  if (chosen == kSave) return table_commands_->saveWithDialog(grid::kCommaDelimiter);
  // Cancel, or any result other than 0 and 1, returns false.
  return chosen == kDiscard;
}

// Undo can change the cells of the first data row, so the samples are read again.
void MainWindow::undo() {
  session_.history.undo(*context_);
  refreshHistoryActions();
  refreshSamples();
}

void MainWindow::redo() {
  session_.history.redo(*context_);
  refreshHistoryActions();
  refreshSamples();
}

// A caption replaces the action text only when the history supplies one; otherwise the previous
// text stays.
void MainWindow::refreshHistoryActions() {
  const grid::EditHistory& h = session_.history;
  actions_.action("ActionUndo")->setEnabled(h.canUndo());
  actions_.action("ActionReDo")->setEnabled(h.canRedo());
  if (!h.undoCaption().empty())
    actions_.action("ActionUndo")->setText(QString::fromStdString(h.undoCaption()));
  if (!h.redoCaption().empty())
    actions_.action("ActionReDo")->setText(QString::fromStdString(h.redoCaption()));
  // The history view in the diagnostics panel is redrawn only while it is visible;
  // toggleDiagnostics refreshes it when the panel is shown.
  if (diagnostics_->isVisible()) diagnostics_->showHistory(h);
  // map_commands_ is null until wireMaps has run.
  if (map_commands_) map_commands_->historyRefreshed();
}

void MainWindow::columnWidthsChanged() {
  // Inside a batch the view does not know the appended columns yet; it
  // applies their widths again once the batch has ended.
  view_->applyColumnWidths();
}

void MainWindow::columnLettersChanged() { refreshColumnLists(); }

// The stored bounds are fitted to the primary screen's available area before they are applied.
void MainWindow::applyStoredSettings() {
  const MainFormSettings& stored = session_.settings.mainForm;
  const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
  const WindowBounds b = KeepOnScreenAtStart(stored.bounds, {screen.width(), screen.height()});
  setGeometry(b.left, b.top, b.width, b.height);

  QFont font = view_->font();
  // The stored family comes first, then the fallbacks, then the view's current family.
  font.setFamilies(
      {QString::fromStdString(stored.font.name), "MS PGothic", "Noto Sans CJK JP", font.family()});
  // Sizes below 4 points are raised to 4, so a stored 0 gives 4.
  font.setPointSize(std::max(4, stored.font.size));
  // The stored style is a set of bit flags, one for each attribute.
  font.setBold(stored.font.style & kFontBold);
  font.setItalic(stored.font.style & kFontItalic);
  font.setUnderline(stored.font.style & kFontUnderline);
  font.setStrikeOut(stored.font.style & kFontStrikeOut);
  view_->setFont(font);
  context_->setGridFont(font);
  // Row height: the text height of "行の高さ" plus 5 pixels.
  view_->verticalHeader()->setDefaultSectionSize(
      QFontMetrics(font).size(Qt::TextSingleLine, "行の高さ").height() + 5);
  // Two colours for two kinds of column (latitude/longitude and added), plus the general text
  // colour on the next line.
  view_->cellDelegate()->setColours(ToQColor(stored.latLonColTextColour), ToQColor(stored.addColTextColour));
  view_->cellDelegate()->setTextColour(ToQColor(stored.font.colour));
  // The action mirrors the settings window's "open last file" choice.
  actions_.action("ActionShowLastData")->setChecked(config_form_->openLastFile());
}

// Called from the destructor.
void MainWindow::storeSettings() {
  // Shutdown order: the settings window's keys, then the data module (the
  // database written back and the recent-files list saved, even after
  // "初期化して終了", when the list is empty), last the main window's keys.
  session_.settings.config = config_form_->settings();
  // During initialise-and-exit the configuration is not saved.
  if (!initialising_) session_.settingsFile.saveConfig(session_.settings.config);
  // The database is written back in every case, and any message about it is shown without a
  // parent, because the window is being destroyed.
  const store::WriteBackResult written = session_.services.closeDatabase();
  if (!written.userMessage.empty())
    ShowMessage(nullptr, grid::MessageKind::Warning, QString::fromStdString(written.userMessage),
                grid::MessageButtons::Ok);
  try {
    session_.recent.save(session_.folders.userFilePath({}));  // creates the folder again if needed
  } catch (const std::exception&) {
    // A list that cannot be written is lost; the shutdown goes on.
  }
  // After initialise-and-exit the window's bounds and font are not stored.
  if (initialising_) return;
  MainFormSettings& stored = session_.settings.mainForm;
  const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
  const QRect g = geometry();
  stored.bounds =
      KeepOnScreenAtExit({g.left(), g.top(), g.width(), g.height()}, {screen.width(), screen.height()});
  const QFont font = view_->font();
  // pointSizeF() is -1 for a font set in pixels (as buildUi does), so QFontInfo supplies the real
  // size. The cast truncates, so 11.25 points is stored as 11.
  stored.font.size =
      static_cast<int>(font.pointSizeF() > 0 ? font.pointSizeF() : QFontInfo(font).pointSizeF());
  // The attributes are packed back into the same bit flags that applyStoredSettings reads.
  stored.font.style = (font.bold() ? kFontBold : 0) | (font.italic() ? kFontItalic : 0) |
                      (font.underline() ? kFontUnderline : 0) | (font.strikeOut() ? kFontStrikeOut : 0);
  stored.font.defaultRowHeight = view_->verticalHeader()->defaultSectionSize();
  session_.settingsFile.saveMainForm(stored);
}

// colour is one of the fields of session_.settings.mainForm, so reading the stored colours again
// picks up the new value.
void MainWindow::chooseColour(ColourValue& colour) {
  const QColor chosen = QColorDialog::getColor(ToQColor(colour), this);
  // A cancelled dialog returns an invalid colour, and the value is left as it was.
  if (!chosen.isValid()) return;
  colour = RgbColour(chosen.red(), chosen.green(), chosen.blue());
  const MainFormSettings& stored = session_.settings.mainForm;
  view_->cellDelegate()->setColours(ToQColor(stored.latLonColTextColour), ToQColor(stored.addColTextColour));
  // The viewport is repainted so the cells show the new colour at once.
  view_->viewport()->update();
}

// Builds, from top to bottom: the upper panel, a strip with the title-row check and the file name,
// a splitter with the grid and the diagnostics panel, a thin progress bar, and three status
// panels.
void MainWindow::buildUi() {
  // The action map is built first; everything later looks actions up in it by their object names.
  actions_ = BuildMainMenu(menuBar(), this);

  auto* central = new QWidget;
  auto* layout = new QVBoxLayout(central);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(2);

  upper_ = new UpperPanel;
  layout->addWidget(upper_);

  auto* strip = new QHBoxLayout;
  strip->setContentsMargins(6, 0, 6, 0);
  title_check_ = new QCheckBox("先頭行はタイトル");
  title_check_->setObjectName("CheckBoxTitle");
  file_label_ = new QLabel;
  file_label_->setObjectName("LabelFileName");
  strip->addWidget(title_check_);
  strip->addSpacing(16);
  strip->addWidget(file_label_, 1);
  layout->addLayout(strip);

  splitter_ = new QSplitter(Qt::Horizontal);
  view_ = new GridView;
  view_->setObjectName("StringGrid1");
  QFont gridFont = view_->font();
  gridFont.setFamilies({"MS PGothic", "Noto Sans CJK JP", "Noto Sans JP", gridFont.family()});
  // A pixel size is only the starting font; applyStoredSettings replaces it with the stored point
  // size.
  gridFont.setPixelSize(15);
  view_->setFont(gridFont);
  view_->verticalHeader()->setDefaultSectionSize(QFontMetrics(gridFont).height() + 5);
  model_ = new GridModel(session_.document, this);
  view_->setGridModel(model_);
  // The grid stays hidden until tableLoaded; mayDiscardTable is asked in closeEvent only while the
  // grid is visible, and the last-state file is written only then.
  view_->hide();
  diagnostics_ = new DiagnosticsPanel;
  diagnostics_->hide();
  splitter_->addWidget(view_);
  splitter_->addWidget(diagnostics_);
  splitter_->setStretchFactor(0, 1);
  layout->addWidget(splitter_, 1);

  progress_ = new QProgressBar;
  progress_->setObjectName("ProgressBar1");
  progress_->setTextVisible(false);
  progress_->setFixedHeight(3);
  progress_->hide();
  layout->addWidget(progress_);
  setCentralWidget(central);

  // Panel 0 gets the command status, panel 1 the load status and row count, and panel 2 the file
  // status and encoding; only the last one stretches.
  const int widths[3] = {600, 100, 50};
  for (int i = 0; i < 3; ++i) {
    status_[i] = new QLabel;
    status_[i]->setObjectName(QString("StatusPanel%1").arg(i));
    status_[i]->setMinimumWidth(widths[i]);
    statusBar()->addWidget(status_[i], i == 2 ? 1 : 0);
  }
}

// Connects the menu, the shortcuts and the grid's signals to their commands.
void MainWindow::wireActions() {
  // Every command runs guarded: an exception ends the command where it was
  // and the program goes on with whatever state it reached.
  auto on = [this](const char* name, auto slot) {
    // A name missing from the action map is skipped and nothing is connected.
    if (!actions_.has(name)) return;  // the menu test names it
    QAction* action = actions_.action(name);
    action->setEnabled(true);
    // The slot is copied into the connection, so each trigger runs it through runCommand.
    connect(action, &QAction::triggered, this, [this, slot] { runCommand(slot); });
  };
  on("ActionCSVToStringGrid", [this] { import_->openWithDialog(); });
  on("ActionCopyFromClipboard", [this] { import_->pasteClipboard(); });
  on("ActionSelectFotoFolder", [this] {
    if (mayDiscardTable()) photo_import_->chooseFolder();
  });
  on("ActionDownLoardExifTool", [this] { photo_import_->showExifTool(); });
  on("ActionDownloadNewVer", [this] { update_commands_->downloadNewVersion(); });
  on("ActionUpgrade", [this] { update_commands_->downloadNewVersion(); });
  on("ActionClose", [this] { close(); });
  on("ActionInitializeAll", [this] { initializeAndExit(); });
  on("ActionSetOpenCSVGridCellWithSet", [this] { grid::FitAllColumnWidths(session_.document, *context_); });
  // Undo and Redo are wired without `on`, so they are not enabled here; refreshHistoryActions
  // enables them from the history.
  connect(actions_.action("ActionUndo"), &QAction::triggered, this,
          [this] { runCommand([this] { undo(); }); });
  connect(actions_.action("ActionReDo"), &QAction::triggered, this,
          [this] { runCommand([this] { redo(); }); });
  // The usual keys; a cell or line being edited keeps them for its own text.
  actions_.action("ActionUndo")->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
  actions_.action("ActionReDo")
      ->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)});
  // Stop is connected directly, not through runCommand, so it still works while a command holds
  // the gate.
  QAction* stop = actions_.action("ActionStop");
  context_->setStopAction(stop);
  connect(stop, &QAction::triggered, this, [this] { context_->pressStop(); });
  actions_.action("ActionUpgrade")->setVisible(false);
  actions_.action("ActionStop")->setVisible(false);
  on("ActionDeleteFileList", [this] { file_menus_->askAndClear([this] { clearUsedFileList(); }); });
  // database_commands_ is null until openDatabase, hence the check.
  on("ActionCompactDBJRO", [this] {
    if (database_commands_) database_commands_->compact();
  });
  on("ActionMasterDBReset", [this] {
    if (database_commands_) database_commands_->resetMasterHistory();
  });
  // `on` has just enabled these two; they stay disabled until openDatabase enables them.
  for (const char* name : {"ActionCompactDBJRO", "ActionMasterDBReset"})
    actions_.action(name)->setEnabled(false);
  on("ActionLatLonColTextFontColor",
     [this] { chooseColour(session_.settings.mainForm.latLonColTextColour); });
  on("ActionAddColTextFontColor", [this] { chooseColour(session_.settings.mainForm.addColTextColour); });
  QAction* reopen = actions_.action("ActionShowLastData");
  // The action and the settings window keep each other in step. setChecked does not emit
  // triggered, so the two connections never loop.
  reopen->setCheckable(true);
  on("ActionShowLastData", [this, reopen] { config_form_->setOpenLastFile(reopen->isChecked()); });
  connect(config_form_, &ConfigForm::openLastFileChanged, reopen, &QAction::setChecked);
  // The current samples are offered to the modal settings window, and the samples are refreshed
  // afterwards with whatever display settings it left.
  on("ActionConfig", [this] {
    config_form_->offerSample(upper_->latSample()->text(), upper_->lonSample()->text());
    config_form_->exec();
    refreshSamples();
  });
  // The raw pointer is captured by value; the table commands are a child of this window and
  // outlive these connections.
  TableCommands* table = table_commands_;
  on("ActionSaveCSVFile", [table] { table->saveWithDialog(grid::kCommaDelimiter); });
  on("ActionSaveCSVFile_Tab", [table] { table->saveWithDialog(grid::kTabDelimiter); });
  on("ActionStringGridToExcel", [table] { table->exportXlsxWithDialog(); });
  on("ActionCopyToClipboard2", [table] { table->copyAll(); });
  on("ActionStringGridClear", [table] { table->clear(); });
  on("ActionStringGridSort", [table] { table->showSortDialog(); });
  on("ActionInsSerialNumber", [table] { table->number(); });
  on("ActionSearch", [table] { table->showFindWindow(); });
  on("ActionForTKY2JGD", [table] { table->showTky2jgd(); });
  wireColumnCommands();

  auto* diagnostics = new QShortcut(QKeySequence("Ctrl+Shift+Alt+F11"), this);
  connect(diagnostics, &QShortcut::activated, this, &MainWindow::toggleDiagnostics);
  // The hidden chord that raises the row limit: Shift+Ctrl+Alt with L, I, M.
  auto* chord = new QShortcut(QKeySequence("Ctrl+Shift+Alt+L, Ctrl+Shift+Alt+I, Ctrl+Shift+Alt+M"), this);
  // Raising the row limit is not run through runCommand, so the chord works even while the gate is
  // busy.
  connect(chord, &QShortcut::activated, this, [this] { importer_->raiseRowLimit(); });

  // clicked fires only on user action, so the programmatic setChecked in titleRowChanged does not
  // feed back into the document.
  connect(title_check_, &QCheckBox::clicked, this,
          [this](bool checked) { session_.document.setTitleRow(checked); });
  connect(view_, &GridView::fontStepRequested, this, &MainWindow::changeFontSize);
  connect(view_, &GridView::headerPressed, this, [this] { session_.history.headerPressed(); });
  // Moving a column also moves its designations; the history records the move and the Undo state
  // is refreshed inside the command.
  connect(view_, &GridView::columnMoveRequested, this, [this](int from, int to) {
    runCommand([this, from, to] {
      grid::MoveColumnWithDesignations(session_.document, from, to, *context_);
      session_.history.columnMoved();
      refreshHistoryActions();
    });
  });
  connect(view_, &GridView::rowMoveRequested, this, [this](int from, int to) {
    runCommand([this, from, to] {
      session_.document.grid().moveRow(from, to);
      session_.history.rowMoved();
      refreshHistoryActions();
    });
  });
  // Selecting a cell only informs the history and refreshes the actions; it does not go through
  // runCommand.
  connect(view_, &GridView::cellSelected, this, [this](int col, int row) {
    session_.history.cellSelected(col, row);
    refreshHistoryActions();
  });
  connect(view_, &GridView::pointerLeft, this, [this] {
    session_.history.pointerLeftGrid();
    refreshHistoryActions();
  });
}

// Wires every column command of the registry to its action, then the panel buttons and the
// duplicate list, and applies the row limit last.
void MainWindow::wireColumnCommands() {
  // History deletions without a menu item (an old service) get hidden actions.
  for (const commands::HistoryDeletion& d : commands::HistoryDeletions())
    if (d.hidden) addHiddenAction(FromUtf8(d.action));
  // Every column command of the registry runs through the runner from its
  // action (a hidden one when it has no menu item); applyWebServiceLimit
  // switches the web-service ones.
  for (const commands::CommandEntry& entry : commands::AllCommands()) {
    const QString name = FromUtf8(entry.action);
    // A hidden action is created disabled and, because it is now in the map, enabled just below.
    if (entry.menuPlace == commands::MenuPlace::Hidden) addHiddenAction(name);
    if (!actions_.has(name)) continue;  // the menu test names it
    QAction* action = actions_.action(name);
    action->setEnabled(true);
    // A per-service menu item selects its service first.
    if (const commands::ServiceSelection s = entry.selects;
        s.choice != commands::ServiceSelection::Choice::None)
      connect(action, &QAction::triggered, this, [this, s] {
        if (s.choice == commands::ServiceSelection::Choice::ReverseGeocoder)
          upper_->setReverseService(s.index);
        else
          upper_->setGeocodingService(s.index);
      });
    // Geocoding without usable place-name columns: the second tab comes up
    // with the focus in the place-name edit (the command itself says why).
    if (entry.dialog == commands::CommandDialog::GeocodingService ||
        entry.selects.choice == commands::ServiceSelection::Choice::Geocoder)
      connect(action, &QAction::triggered, this, [this] {
        if (commands::PlaceNameColumnsUsable(session_.document)) return;
        upper_->setCurrentIndex(1);
        upper_->posAddEdit()->setFocus();
        QApplication::beep();
      });
    // A command that ran may have changed what the samples show (the
    // first data row, the live display settings): they are read again.
    connect(action, &QAction::triggered, this, [this, &entry] {
      runCommand([this, &entry] {
        // The samples are refreshed only when the command actually ran.
        if (column_commands_->run(entry).result.ran) refreshSamples();
      });
    });
  }
  // The runner reads the chosen services from the upper panel each time a command runs.
  column_commands_->setServiceChoices([this] { return upper_->reverseService(); },
                                      [this] { return upper_->geocodingService(); });
  // Each panel button triggers the action of the registry command tied to it; with no such command
  // the button stays unconnected.
  const std::pair<QPushButton*, commands::PanelButton> buttons[] = {
      {upper_->toPlaceNameButton(), commands::PanelButton::ToPlaceName},
      {upper_->toLatLonButton(), commands::PanelButton::ToLatLon}};
  for (const auto& [button, place] : buttons)
    if (const commands::CommandEntry* entry = commands::FindCommandByButton(place))
      connect(button, &QPushButton::clicked, actions_.action(FromUtf8(entry->action)), &QAction::trigger);
  // The large buttons stand for their commands: enabled only once those exist
  // (applyWebServiceLimit); the duplicate list follows its menu action.
  QAction* duplicates = actions_.action("ActionLatLonDuplicateCheck");
  QPushButton* duplicateButton = upper_->duplicateListButton();
  // The duplicate-list button follows the enabled state of its action, both now and on every later
  // change.
  duplicateButton->setEnabled(duplicates->isEnabled());
  connect(duplicates, &QAction::changed, duplicateButton,
          [duplicates, duplicateButton] { duplicateButton->setEnabled(duplicates->isEnabled()); });
  connect(duplicateButton, &QPushButton::clicked, duplicates, &QAction::trigger);
  // applyWebServiceLimit comes last, so its disabling overrides the enabling done above.
  wireWebServiceTools();
  applyWebServiceLimit();
}

// Does nothing when the name already exists. Otherwise it adds a disabled action, owned by this
// window and reachable through has() and action(), with no menu item.
void MainWindow::addHiddenAction(const QString& name) {
  if (actions_.has(name)) return;
  auto* hidden = new QAction(name, this);
  hidden->setObjectName(name);
  hidden->setEnabled(false);
  actions_.byName.insert(name, hidden);
}

void MainWindow::selectGridRow(int row) {
  // The document row is mapped to the model's row; a row outside the model is ignored.
  const int modelRow = model_->modelRow(row);
  if (modelRow < 0 || modelRow >= model_->rowCount()) return;
  view_->setCurrentIndex(model_->index(modelRow, 0));
  view_->scrollTo(model_->index(modelRow, 0));
}

// The hooks are lambdas, so the duplicate list reads the document, replacements and display format
// at the moment it needs them.
void MainWindow::wireWebServiceTools() {
  // The duplicate list is created at start and shown on demand.
  DuplicateListWindow::Hooks hooks;
  hooks.document = [this]() -> const grid::TableDocument& { return session_.document; };
  hooks.replacements = [this] { return replacements(); };
  hooks.settings = [this] { return config_form_->displayFormat(); };
  hooks.context = context_.get();
  hooks.selectRow = [this](int row) { selectGridRow(row); };
  duplicate_list_ = new DuplicateListWindow(std::move(hooks), this);
  QAction* duplicates = actions_.action("ActionLatLonDuplicateCheck");
  duplicates->setEnabled(true);
  connect(duplicates, &QAction::triggered, this, [this] {
    // An open list is rebuilt in place; a closed one is first placed beside the main window.
    // Either way it is raised.
    if (duplicate_list_->isVisible())
      duplicate_list_->showList();
    else {
      PlaceToolWindow(*duplicate_list_, *this);
      duplicate_list_->show();
    }
    duplicate_list_->raise();
  });

  // The database's own commands, enabled once it has started.
  const auto onDatabase = [this](const QString& name, std::function<void()> slot) {
    QAction* action = actions_.action(name);
    action->setEnabled(false);
    connect(action, &QAction::triggered, this, [this, slot] {
      if (session_.services.databaseOpen()) runCommand(slot);
    });
  };
  onDatabase("ActionMakeMuniTable", [this] {
    // Without a cached lookup, nothing is done.
    if (services::CachedLookup* lookup = session_.services.lookup())
      commands::ActionMakeMuniTable(*lookup, *context_);
  });
  onDatabase("ActionAddReplacement", [this] {
    // The replacement list is created on first use and reused; the samples are refreshed
    // afterwards because replacements change the address sample.
    if (!replacement_list_) replacement_list_ = new ReplacementListWindow(*session_.services.history(), this);
    replacement_list_->exec();
    refreshSamples();
  });
  for (const commands::HistoryDeletion& d : commands::HistoryDeletions()) {
    const std::string_view pattern = d.pattern;
    // The pattern is a view into the registry's entry, captured by value; entries whose action is
    // hidden were given hidden actions in wireColumnCommands.
    onDatabase(QString::fromUtf8(d.action.data(), static_cast<qsizetype>(d.action.size())), [this, pattern] {
      commands::DeleteHistoryByService(*session_.services.history(), *context_, pattern,
                                       commands::DeleteHistoryOwners::AskForOthers);
    });
  }
}

// Hands the map commands the session parts they need and links the duplicate list's map button to
// the map editor.
void MainWindow::wireMaps() {
  MapCommands::Parts parts;
  parts.document = &session_.document;
  parts.history = &session_.history;
  parts.view = view_;
  parts.config = config_form_;
  parts.context = context_.get();
  parts.settingsFile = &session_.settingsFile;
  parts.folders = &session_.folders;
  parts.window = this;
  parts.hosts.gsiWebMap = session_.services.config().hosts.gsiWebMap;
  parts.rowAddress = [this](int row) {
    // A list that cannot be read ends the map command with its reason.
    const store::StoreResult<std::vector<commands::Replacement>> read = replacements();
    // Throwing ends the map command; runCommand catches the exception and shows the reason.
    if (!read.ok()) throw std::runtime_error(commands::ReplacementListUnreadableMessage(read.error));
    return commands::ReqPosAddStr(session_.document, row, read.value);
  };
  parts.historyChanged = [this] {
    refreshHistoryActions();
    refreshSamples();
  };
  // The web engine is set up only when a map first needs it.
  parts.ensureWebEngine = [this] { return EnsureWebEngine(this); };
  map_commands_ = new MapCommands(std::move(parts), this);
  map_commands_->wire(actions_);
  duplicate_list_->setMapHook([this](const commands::MapPoint& point, int row) {
    map_commands_->showInEditor(point.latText, point.lonText, row);
  });
}

// User choices in the upper panel are written to the document's designations.
void MainWindow::wireDesignations() {
  grid::TableDocument& doc = session_.document;
  connect(upper_->latCombo(), &QComboBox::activated, this,
          [this, &doc](int index) { grid::ChooseLatitudeColumn(doc, index + 1); });
  connect(upper_->lonCombo(), &QComboBox::activated, this,
          [this, &doc](int index) { grid::ChooseLongitudeColumn(doc, index + 1); });
  connect(upper_, &UpperPanel::designationsCleared, this, [&doc] { doc.setLatLon(-1, -1); });
  // The current latitude/longitude pair is cleared first so the guess can fill it; the place-name
  // guess clears its own columns in the same way.
  connect(upper_, &UpperPanel::latLonGuessRequested, this, [&doc] {
    doc.setLatLon(-1, -1);
    grid::GuessDesignations(doc);
  });
  connect(upper_, &UpperPanel::placeNameGuessRequested, this, [&doc] {
    doc.setPosAddCols({});
    grid::GuessDesignations(doc);
  });
  // While typing, the text is stored as it is; when editing finishes it is stored upper-cased, so
  // "b,c" becomes "B,C".
  connect(upper_->posAddEdit(), &QLineEdit::textEdited, this,
          [&doc](const QString& text) { doc.setPosAddCols(text.toStdString()); });
  connect(upper_->posAddEdit(), &QLineEdit::editingFinished, this,
          [this, &doc] { doc.setPosAddCols(upper_->posAddEdit()->text().toUpper().toStdString()); });
  connect(upper_->chimeiHokanEdit(), &QLineEdit::textEdited, this,
          [&doc](const QString& text) { doc.setChimeiHokan(text.toStdString()); });
}

// Any import attempt can change the row limit, so the web-service commands are switched again.
void MainWindow::afterImport(const grid::ImportOutcome& outcome) { applyWebServiceLimit(); }

// Enables or disables, together, every web-service action and the two panel buttons.
void MainWindow::applyWebServiceLimit() {
  // A web-service command is enabled while the row limit allows; a control
  // whose command does not exist yet stays disabled.
  const bool allowed = importer_->webServicesEnabled();
  for (const commands::CommandEntry& entry : commands::AllCommands()) {
    const QString name = QString::fromUtf8(entry.action.data(), static_cast<qsizetype>(entry.action.size()));
    if (entry.webService && actions_.has(name)) actions_.action(name)->setEnabled(allowed);
  }
  // A button is enabled only when the limit allows and the registry has a command for it.
  upper_->toPlaceNameButton()->setEnabled(allowed &&
                                          commands::FindCommandByButton(commands::PanelButton::ToPlaceName));
  upper_->toLatLonButton()->setEnabled(allowed &&
                                       commands::FindCommandByButton(commands::PanelButton::ToLatLon));
}

// Brings the check box, the grid's title row, the row count and the samples in line with the
// document.
void MainWindow::titleRowChanged() {
  const grid::TableDocument& doc = session_.document;
  {
    // Signals are blocked so that setting the check does not act as a user change.
    const QSignalBlocker block(title_check_);
    title_check_->setChecked(doc.titleRow());
  }
  view_->applyTitleRow();
  // Panel 1 shows the data row count, for example "120件" for 120 data rows.
  status_[1]->setText(QString("%1件").arg(doc.dataRowCount()));
  refreshSamples();
}

// Column numbers start at 1 while combo indices start at 0: column 3 selects index 2, and 0 or a
// negative column clears the selection with -1.
void MainWindow::designationsChanged() {
  const grid::Designations& d = session_.document.designations();
  {
    const QSignalBlocker a(upper_->latCombo());
    const QSignalBlocker b(upper_->lonCombo());
    upper_->latCombo()->setCurrentIndex(d.latCol > 0 ? d.latCol - 1 : -1);
    upper_->lonCombo()->setCurrentIndex(d.lonCol > 0 ? d.lonCol - 1 : -1);
  }
  // Text is set only when it differs, so an edit the user is typing, which has already reached the
  // document, keeps its cursor.
  if (upper_->posAddEdit()->text().toStdString() != d.posAddCols)
    upper_->posAddEdit()->setText(FromUtf8(d.posAddCols));
  if (upper_->chimeiHokanEdit()->text().toStdString() != d.chimeiHokan)
    upper_->chimeiHokanEdit()->setText(FromUtf8(d.chimeiHokan));
  refreshSamples();
}

// The file label can be hidden by the document; without an encoding, panel 2 is cleared.
void MainWindow::sourceChanged() {
  const grid::TableDocument& doc = session_.document;
  file_label_->setText(FromUtf8(doc.sourceLabel()));
  file_label_->setVisible(doc.sourceLabelVisible());
  status_[2]->setText(doc.encodingName().empty() ? QString() : "Encoding: " + FromUtf8(doc.encodingName()));
}

// Resets the window for a newly loaded table. The history is cleared because it belonged to the
// previous table.
void MainWindow::tableLoaded() {
  // The last command's summary belongs to the table it ran on.
  status_[0]->clear();
  session_.history.deleteAll();
  refreshHistoryActions();
  // The column lists are refilled before designationsChanged, so the combos have items when their
  // indices are set.
  refreshColumnLists();
  designationsChanged();
  sourceChanged();
  titleRowChanged();
  view_->show();
  // The widths of the previous table are cleared before they are fitted to the new contents.
  session_.document.clearColumnWidths();
  grid::FitAllColumnWidths(session_.document, *context_);
  applyWebServiceLimit();
  // A new table starts at its top-left cell, wherever the previous one was.
  view_->scrollToTop();
  view_->horizontalScrollBar()->setValue(0);
}

void MainWindow::refreshColumnLists() {
  // Row 0 holds the column letters and column 0 is skipped, which matches the index + 1 in
  // wireDesignations.
  const grid::Grid& g = session_.document.grid();
  QStringList letters;
  for (int c = 1; c < g.colCount(); ++c) letters << FromUtf8(g.cell(c, 0));
  upper_->setColumnLetters(letters);
}

// Fills the latitude, longitude and address samples from the first data row.
void MainWindow::refreshSamples() {
  const grid::TableDocument& doc = session_.document;
  const grid::Designations& d = doc.designations();
  const int row = doc.firstDataRow();
  // An undesignated column gives an empty sample.
  const QString lat = d.latCol > 0 ? FromUtf8(doc.grid().cell(d.latCol, row)) : QString();
  const QString lon = d.lonCol > 0 ? FromUtf8(doc.grid().cell(d.lonCol, row)) : QString();
  // The samples are checked with the live display settings of the settings window.
  const bool valid =
      d.hasLatLon() && CheckLatLon(lat.toStdString(), lon.toStdString(), config_form_->displayFormat()).ok;
  UpperPanel::showSample(upper_->latSample(), lat, valid);
  UpperPanel::showSample(upper_->lonSample(), lon, valid);
  // `ActionReqPosAddLabelSet`: the first data row's address as it is sent.
  // A replacement list that cannot be read shows its reason instead.
  const store::StoreResult<std::vector<commands::Replacement>> read = replacements();
  const QString address = read.ok() ? FromUtf8(commands::ReqPosAddStr(doc, row, read.value))
                                    : FromUtf8(commands::ReplacementListUnreadableMessage(read.error));
  // With no place-name columns designated, the address sample is left empty.
  upper_->addressSample()->setText(d.posAddCols.empty() ? QString() : address);
}

// Without an open database there is nothing to clear; a failure is shown with the database's
// reason.
void MainWindow::clearUsedFileList() {
  store::VelmoraDb* db = session_.services.db();
  if (db == nullptr) return;
  const store::StoreStatus cleared = db->clearUsedFileListTable();
  if (!cleared.ok())
    ShowMessage(this, grid::MessageKind::Error,
                FromUtf8(kUsedFileListNotCleared) + "\n" + QString::fromStdString(cleared.error),
                grid::MessageButtons::Ok);
}

store::StoreResult<std::vector<commands::Replacement>> MainWindow::replacements() {
  store::HistoryStore* history = session_.services.history();
  // Without a history store, a default-constructed result is returned.
  return history ? commands::LoadReplacements(*history)
                 : store::StoreResult<std::vector<commands::Replacement>>{};
}

// A step changes the size by that many points, with 4 as the floor: 11 pt with step -1 gives 10,
// and 4.5 pt gives 4.
void MainWindow::changeFontSize(int step) {
  QFont font = view_->font();
  const qreal points = font.pointSizeF() > 0 ? font.pointSizeF() : QFontInfo(font).pointSizeF();
  font.setPointSizeF(std::max<qreal>(4, points + step));
  view_->setFont(font);
  context_->setGridFont(font);
  // The column widths are fitted again for the new font before the row height is set.
  grid::FitAllColumnWidths(session_.document, *context_);
  // Row height: the height of the text of cell (1, 1) in the new font plus 2.
  const QString sample = FromUtf8(session_.document.grid().cell(1, 1));
  view_->verticalHeader()->setDefaultSectionSize(
      QFontMetrics(font).size(Qt::TextSingleLine, sample).height() + 2);
}

// The history is refreshed so the diagnostics panel shows it as soon as it appears.
void MainWindow::toggleDiagnostics() {
  diagnostics_->setVisible(!diagnostics_->isVisible());
  refreshHistoryActions();
}

// Order matters: setInitialising stops later settings writes, and the error_code overload of
// remove_all keeps a failed removal from throwing. Hiding the grid makes closeEvent skip the save
// question and the last-state file, and initialising_ makes mayDiscardTable and storeSettings skip
// their work.
void MainWindow::initializeAndExit() {
  session_.settingsFile.setInitialising();
  session_.recent.clear();
  clearUsedFileList();
  std::error_code ec;
  std::filesystem::remove_all(session_.folders.userFolder(), ec);
  view_->hide();
  initialising_ = true;
  close();
}

// Runs once, at the first show: the recent menu is rebuilt and, when the settings allow it, the
// last-state file is loaded into the document.
void MainWindow::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  if (shown_once_) return;
  shown_once_ = true;
  file_menus_->rebuild();
  const std::filesystem::path lastState = session_.folders.userFilePath(grid::kLastStateFileName);
  if (grid::ShouldLoadLastState(lastState, config_form_->openLastFile()))
    grid::LoadLastState(session_.document, lastState);
  // Queued so the settings window comes up only after the main window is on screen.
  QMetaObject::invokeMethod(
      this,
      [this] {
        // First run for this computer and user: the settings window first.
        if (!session_.settingsFile.exists() && !initialising_) config_form_->exec();
        // The captions go back to the plain texts after startup, whatever the history supplied.
        actions_.action("ActionUndo")->setText("元に戻す");
        actions_.action("ActionReDo")->setText("やり直す");
      },
      Qt::QueuedConnection);
}

// The command's close request is made first; runCommand closes the window again once the command
// ends.
void MainWindow::closeEvent(QCloseEvent* event) {
  // A running command ends first; the window closes once it has.
  if (session_.gate.busy()) {
    close_after_command_ = true;
    context_->requestClose();
    event->ignore();
    return;
  }
  // Unsaved changes: saved, discarded, or the window stays.
  if (view_->isVisible() && !mayDiscardTable()) {
    event->ignore();
    return;
  }
  // The grid as it is becomes the last-state file, and the newest recent
  // file; the window is gone from the screen while it is written.
  if (view_->isVisible()) {
    // Only non-input events are processed, so the window leaves the screen before the file is
    // written while no new command can start.
    hide();
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    const std::filesystem::path lastState = session_.folders.userFilePath(grid::kLastStateFileName);
    // The last-state file goes into the recent list only when it was written.
    if (grid::SaveLastState(session_.document.grid(), lastState)) file_menus_->touch(lastState.string());
  }
  event->accept();
}

// Any drag that carries URLs is accepted; non-local ones are filtered out in dropEvent.
void MainWindow::dragEnterEvent(QDragEnterEvent* event) {
  if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void MainWindow::dropEvent(QDropEvent* event) {
  QStringList paths;
  for (const QUrl& url : event->mimeData()->urls())
    if (url.isLocalFile()) paths << url.toLocalFile();
  event->acceptProposedAction();
  // The load (and a question before it) runs once the drop has ended.
  QMetaObject::invokeMethod(
      this, [this, paths] { runCommand([this, paths] { import_->dropPaths(paths); }); },
      Qt::QueuedConnection);
}

}  // namespace velmora::app
