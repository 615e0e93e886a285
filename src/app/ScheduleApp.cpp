#include "app/ScheduleApp.h"

#include "app/About.h"
#include "app/CMainFrame.h"
#include "app/Help.h"
#include "app/OpenFiles.h"
#include "app/IcsCommands.h"
#include "platform/gui/SingleInstance.h"
#include "app/SessionBusAddress.h"
#include "app/StartupEnvironment.h"
#include "platform/MessageBox.h"
#include "platform/ObjectStore.h"
#include "platform/Registry.h"
#include "platform/SettingsTable.h"
#include "platform/StringTable.h"
#include "platform/gui/ApplicationStyle.h"
#include "platform/gui/Fonts.h"
#include "platform/gui/ResourceIcon.h"
#include "platform/gui/QtMessageHandler.h"
#include "res/CommandIds.h"
#include "res/StringIds.h"
#include "storage/DatabaseCatalogue.h"
#include "storage/FolderWatcher.h"
#include "download/DownloadDialog.h"
#include "edit/ItemEditor.h"
#include "options/OptionsSheet.h"
#include "reminders/Reminders.h"
#include "reminders/ShowReminderItem.h"
#include "storage/gui/GuiCatalogueDialogs.h"
#include "view/ScheduleView.h"
#include "view/TimetableWidget.h"
#include "view/web/WebPane.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QScopeGuard>
#include <QTimer>
#include <QUrl>

#include <memory>
#include <optional>
#include <thread>

ScheduleApp::ScheduleApp(int &argc, char **argv) : QApplication(argc, argv)
{
    setStyle(new ApplicationStyle); // before the first widget
    NameApplication();
    htmlViewerPath_ = HtmlViewerLibrary::DefaultPath();
}

void ScheduleApp::NameApplication()
{
    setOrganizationName(QStringLiteral("Morvane"));
    setApplicationName(QStringLiteral("Quillow"));
    setDesktopFileName(QStringLiteral("org.morvane.Quillow")); // matches the installed desktop entry
    setApplicationVersion(QStringLiteral("1.2.2"));
}

ScheduleApp::~ScheduleApp()
{
    ExitInstance();
}

ScheduleApp *ScheduleApp::Instance()
{
    return qobject_cast<ScheduleApp *>(QCoreApplication::instance());
}

bool ScheduleApp::InitInstance()
{
    setApplicationDisplayName(QStringLiteral("Quillow"));
    createTried_ = false; // creation is tried once per start-up
    frame_ = std::make_unique<CMainFrame>();
    frame_->SetApplicationTarget(this);
    view_ = frame_->View();
    palette_ = LecturePalette::kColours;
    if (!frame_->LoadFrame())
        return false;
    htmlViewerReady_ = true;
    LoadSettings();
    if (!OpenObjectStore(frame_.get()))
        return false;
    BuildCatalogue();
    WireView();
    // The timetable's first picture is painted while the window is shown.
    view_->TimetableView()->PaintAhead();
    frame_->show();
    frame_->repaint();
    // Reminders put nothing in the window, and watching each file sees no
    // change the folder's watch and a look at the files then would not:
    // both start once its first frame is up.
    // The databases not in use load then too, and the files' watch, which
    // looks at every database, waits for them.
    AfterFirstFrame(frame_.get(), [this] {
        StartReminders();
        if (!catalogue_)
            return;
        catalogue_->StartLoadingOthers([this] {
            QMetaObject::invokeMethod(this, [this] { OthersLoaded(); }, Qt::QueuedConnection);
        });
        if (!catalogue_->OthersLoading())
            OthersLoaded();
    });
    return true;
}

void ScheduleApp::BuildCatalogue()
{
    watcher_.reset();
    dialogs_ = std::make_unique<GuiCatalogueDialogs>();
    catalogue_ = std::make_unique<DatabaseCatalogue>(store_);
    catalogue_->SetDialogs(dialogs_.get());
    catalogue_->SetRefreshView([this] {
        if (view_)
            view_->RefreshView();
        if (reminders_)
            reminders_->Refresh();
    });
    catalogue_->SetBeforeRebuild([this] {
        if (view_)
            view_->ClearSelection();
    });
    catalogue_->SetDeleteStoreAndQuit([this] {
        DeleteObjectStore();
        PostQuit();
    });
    view_->SetDatabaseSource([this] {
        return catalogue_ ? catalogue_->ActiveDatabases() : std::vector<ScheduleDatabase *>();
    });
    catalogue_->BuildCatalogue(std::move(filesAhead_));
    // Files and records that other programs change are taken in again.
    watcher_ = std::make_unique<FolderWatcher>(*catalogue_, [this] {
        if (catalogue_)
            catalogue_->BuildCatalogue();
    }, nullptr, /*filesLater=*/true);
    // A rebuild destroys every item: never under an open dialog or menu.
    watcher_->SetBusy([] { return QApplication::activeModalWidget() || QApplication::activePopupWidget(); });
}

void ScheduleApp::ExitInstance()
{
    reminders_.reset();
    // The window and the view go first: nothing may paint a database that is gone.
    frame_.reset();
    view_ = nullptr;
    watcher_.reset();
    catalogue_.reset();
    dialogs_.reset();
    CloseObjectStore();
    htmlViewer_.Unload();
}

void ScheduleApp::LoadSettings()
{
    settings_ = AppSettings::Load();
    if (view_)
        view_->SetSettings(&settings_);
    if (reminders_)
        reminders_->Refresh();
    LoadHtmlViewer();
}

void ScheduleApp::LoadHtmlViewer()
{
    if (!htmlViewer_.IsLoaded()) {
        if (settings_.ExternalWebBrowser)
            return;
        htmlViewerReady_ = htmlViewer_.Load(htmlViewerPath_);
        return;
    }
    if (settings_.ExternalWebBrowser
        && ShowMessage(IDS_ASK_QUIT_FOR_BROWSER, MsgIcon::Information, MsgButtons::YesNo) == MsgAnswer::Yes)
        PostQuit();
}

bool ScheduleApp::OpenObjectStore(QWidget *window)
{
    storeObjectId_ = 0;
    const QString path = ObjectStorePath();
    int code = 0;
    QString error;
    if (const std::unique_ptr<OpenedStore> ahead = std::move(storeAhead_); ahead && ahead->path == path) {
        store_ = std::move(ahead->store);
        code = ahead->code;
        error = ahead->error;
    } else {
        store_ = ObjectStore::Open(path, &code, &error);
    }
    if (store_) {
        storeObjectId_ = 1;
        // Still usable for reading: better than quitting with the data in reach.
        if (store_->ReadOnly())
            ShowMessage(FormatString(IDS_STORE_READ_ONLY, {QDir::toNativeSeparators(path)}), MsgIcon::Warning);
        return true;
    }
    // Missing, or empty (a creation cut short): made afresh.
    if (code == ObjectStore::NotFound)
        return CreateObjectStore(window);
    ShowMessage(FailureText(IDS_ERR_LOAD_QUIT, path, error), MsgIcon::Stop);
    return false;
}

bool ScheduleApp::CreateObjectStore(QWidget *window)
{
    if (createTried_)
        return false;
    createTried_ = true;
    const QString path = ObjectStorePath();
    QString error;
    if (!ObjectStore::Create(path, &error)) {
        ShowMessage(FailureText(IDS_ERR_INIT_DATABASE, path, error), MsgIcon::Stop);
        return false;
    }
    return OpenObjectStore(window);
}

void ScheduleApp::CloseObjectStore()
{
    store_.reset();
}

void ScheduleApp::DeleteObjectStore()
{
    const QString path = ObjectStorePath();
    if (catalogue_)
        catalogue_->SetObjectStore(nullptr); // its handle must be closed too
    if (!store_)
        store_ = ObjectStore::Open(path);
    CloseObjectStore();
    QString error;
    if (!ObjectStore::Destroy(path, &error))
        ShowMessage(FormatString(IDS_ERR_DELETE_STORE, {QDir::toNativeSeparators(path), error}), MsgIcon::Stop);
    storeObjectId_ = 0;
}

void ScheduleApp::ShowHelp()
{
    ::ShowHelp();
}

std::span<const CommandRow<ScheduleApp>> ScheduleApp::CommandRows() const
{
    static const CommandRow<ScheduleApp> kRows[] = {
        {ID_FILE_NEW, nullptr, nullptr, &ScheduleApp::NewItem},
        {ID_HELP, nullptr, nullptr, &ScheduleApp::ShowHelp},
        {ID_ICS_EXPORT, nullptr, nullptr, &ScheduleApp::ExportCalendar},
        {ID_ICS_IMPORT, nullptr, nullptr, &ScheduleApp::ImportCalendar},
    };
    return kRows;
}

void ScheduleApp::NewItem()
{
    if (view_)
        view_->NewItem();
}

void ScheduleApp::ExportCalendar()
{
    if (catalogue_)
        ExportToIcalendar(frame_.get(), *catalogue_);
}

void ScheduleApp::ImportCalendar()
{
    if (catalogue_)
        ImportIcalendar(frame_.get(), *catalogue_, view_);
}

void ScheduleApp::WireView()
{
    view_->SetCatalogue(catalogue_.get());
    view_->Web()->SetLibrary(&htmlViewer_);
    view_->htmlViewerReady = [this] { return HtmlViewerReady(); };
    view_->showItemEditor = [this](int kind, ScheduleItem *item) {
        if (catalogue_)
            ShowItemEditor(view_, *catalogue_, settings_, kind, item);
    };
    view_->showOptions = [this] { ShowOptionsSheet(view_, *this); };
    view_->showDownload = [this] {
        ShowDownloadDialog(view_, [this] {
            if (catalogue_)
                catalogue_->BuildCatalogue();
        });
    };
    view_->showAbout = [this] { ShowAbout(*view_, !settings_.ExternalWebBrowser && htmlViewer_.IsLoaded()); };
    QObject::connect(view_->Web(), &WebPane::LinkTapped, view_, [](const QString &href) { HandleAboutLink(href); });
    view_->RefreshView();
}

void ScheduleApp::OthersLoaded()
{
    if (!catalogue_)
        return;
    catalogue_->FinishLoadingOthers();
    if (watcher_)
        watcher_->WatchFiles();
    // Once, after the window is up: what was left out of the list, and why.
    if (!skippedReported_) {
        skippedReported_ = true;
        catalogue_->ReportSkipped();
    }
}

void ScheduleApp::StartReminders()
{
    reminders_ = std::make_unique<Reminders>(frame_.get(), [this] {
        return catalogue_ ? catalogue_->ActiveDatabases() : std::vector<ScheduleDatabase *>();
    });
    connect(reminders_.get(), &Reminders::activated, this, [this](ReminderKind kind, const QString &identity) {
        if (view_)
            ShowReminderItem(*view_, kind, reminders_->FindItem(kind, identity));
    });
    reminders_->Refresh();
}

void ScheduleApp::PostQuit()
{
    QTimer::singleShot(0, this, [this] {
        if (quitHandler_)
            quitHandler_();
        else
            quit();
    });
}

namespace {

// The files on the command line, absolute, so that a running copy with
// another current folder finds them; options are not files.
QStringList FilesFromArguments(const QStringList &arguments)
{
    QStringList files;
    for (const QString &a : arguments.mid(1)) {
        if (a.isEmpty() || a.startsWith(u'-'))
            continue;
        const QUrl url(a);
        files << (url.isLocalFile() ? url.toLocalFile() : QFileInfo(a).absoluteFilePath());
    }
    return files;
}

QStringList IconFiles(const QStringList &icons)
{
    QStringList files;
    for (const QString &icon : icons)
        files << ResourceIconFiles(icon);
    return files;
}

} // namespace

// The lock, the store, the window's texts and the viewer module need the
// disk alone: read while the application object connects to the display.
// Only a copy that holds the lock opens the store and maps the module.
std::jthread ScheduleApp::ReadDataAhead(SingleInstance &instance, OpenedStore &store, const QString &storePath,
                                        HtmlViewerMapping &viewer, const QString &viewerPath)
{
    return std::jthread([&instance, &store, storePath, &viewer, viewerPath] {
        LoadString(IDS_APP_TITLE);
        if (!instance.AcquireQuietly())
            return;
        store.path = storePath;
        store.store = ObjectStore::Open(storePath, &store.code, &store.error);
        if (store.store)
            store.store->ReadAhead();
        if (!viewerPath.isEmpty())
            viewer.Map(viewerPath);
    });
}

int ScheduleApp::Run(int argc, char *argv[])
{
    // Each changes what every thread reads, the locale or the environment:
    // before the first thread starts.
    ApplyLocale();
    NameSessionBusWithoutLauncher();
    ApplyZoom(argc, argv);
    // Before the first thread: the store's, the fonts' and the files'
    // threads would each be stopped while the application mapped them.
    PreloadPlatformPlugins();
    // The documents folder's files load on workers while the application
    // connects to the display and the window is built.
    std::shared_ptr<DatabaseCatalogue::FilesAhead> filesAhead = DatabaseCatalogue::StartLoadingFiles();
    // One copy per data folder: the store's folder, whichever login or runtime folder starts it.
    NameApplication();
    const QString storePath = ObjectStorePath();
    std::optional<SingleInstance> instance(std::in_place, QFileInfo(storePath).absolutePath());
    auto storeAhead = std::make_unique<OpenedStore>();
    // Held to the end: by then the application's own load holds the module.
    HtmlViewerMapping viewerAhead;
    const QString viewerPath = ReadFlag(Setting::ExternalWebBrowser)
        ? QString()
        : HtmlViewerLibrary::DefaultPathIn(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath());
    std::jthread dataAhead = ReadDataAhead(*instance, *storeAhead, storePath, viewerAhead, viewerPath);
    Fonts::TahomaRegistration fonts;
    const std::jthread xlibLocale = ReadXlibLocaleAhead();
    ScheduleApp app(argc, argv);
    // The socket's watch goes while the application's event dispatcher is
    // still there, and never under the thread that takes the lock.
    const auto instanceFirst = qScopeGuard([&dataAhead, &instance] {
        if (dataAhead.joinable())
            dataAhead.join();
        instance.reset();
    });
    fonts.Wait();
    InstallQtMessageHandler();
    // As early as it can: the window's first icons wait for it.
    const IconReadAhead icons(IconFiles(CMainFrame::IconPaths()));
    const std::jthread fontLookup = LookUpFontAhead();
    dataAhead.join();
    const QStringList files = FilesFromArguments(app.arguments());
    instance->SetFilesToHand(files);
    switch (instance->Acquire()) {
    case SingleInstance::Outcome::Raised:
        return 0;
    case SingleInstance::Outcome::Refused:
        return 1;
    case SingleInstance::Outcome::Acquired:
        break;
    }
    if (const QString problem = RegistryProblem(); !problem.isEmpty())
        ShowMessage(problem, MsgIcon::Warning);
    ReportFirstFrameIfAsked([&app]() -> QWidget * { return app.MainFrame(); });
    app.filesAhead_ = std::move(filesAhead);
    if (!storeAhead->path.isEmpty())
        app.storeAhead_ = std::move(storeAhead);
    if (!app.InitInstance())
        return 1;
    QObject::connect(&*instance, &SingleInstance::raiseRequested, &app, [&app] {
        if (CMainFrame *frame = app.MainFrame()) {
            frame->showNormal();
            frame->raise();
            frame->activateWindow();
        }
    });
    // Files given to a later start, once its request has been answered.
    QObject::connect(&*instance, &SingleInstance::filesHanded, &app, [&app](const QStringList &paths) {
        QTimer::singleShot(0, &app, [&app, paths] { OpenFilesFromCommandLine(app, paths); });
    }, Qt::QueuedConnection);
    if (!files.isEmpty())
        QTimer::singleShot(0, &app, [&app, files] { OpenFilesFromCommandLine(app, files); });
    return app.exec();
}
