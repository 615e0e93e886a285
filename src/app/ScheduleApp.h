#pragma once
#include "options/OptionsHost.h"
#include "platform/gui/HtmlViewerLibrary.h"
#include "platform/AppSettings.h"
#include "model/LecturePalette.h"
#include "platform/gui/CommandTarget.h"
#include "storage/DatabaseCatalogue.h"

#include <QApplication>
#include <array>
#include <functional>
#include <memory>
#include <thread>

class CMainFrame;
class CatalogueDialogs;
class ObjectStore;
class FolderWatcher;
class Reminders;
class ScheduleView;
class SingleInstance;

// The application object: start-up, the settings, the palette, the object
// store that holds the local databases, the catalogue of all databases, and
// the commands new item and help; every item command is the view's.
class ScheduleApp : public QApplication, public TableCommandTarget<ScheduleApp>, public OptionsHost {
    Q_OBJECT
public:
    ScheduleApp(int &argc, char **argv);
    ~ScheduleApp() override;

    static ScheduleApp *Instance();
    // The program: one copy per user, zoom, fonts, start-up, event loop.
    static int Run(int argc, char *argv[]);

    // The names that settings and data folders are found by; before any
    // path is asked for, with or without an application object.
    static void NameApplication();

    bool InitInstance();
    // Closes the window, the object store and the viewer library.
    void ExitInstance();

    void LoadSettings() override;
    void LoadHtmlViewer();
    bool OpenObjectStore(QWidget *window);
    bool CreateObjectStore(QWidget *window);
    void CloseObjectStore();
    void DeleteObjectStore();
    void ShowHelp();

    const AppSettings &Settings() const override { return settings_; }
    const std::array<ColorRef, 9> &Palette() const { return palette_; }
    bool HtmlViewerReady() const override { return htmlViewerReady_; }
    bool IsHtmlViewerLoaded() const { return htmlViewer_.IsLoaded(); }
    HtmlViewerLibrary &HtmlViewer() { return htmlViewer_; }
    CMainFrame *MainFrame() const { return frame_.get(); }
    ScheduleView *View() const override { return view_; }
    ObjectStore *Store() const { return store_.get(); }
    DatabaseCatalogue *Catalogue() const override { return catalogue_.get(); }

    // Where the viewer module is loaded from (tests point it elsewhere).
    void SetHtmlViewerPath(const QString &path) { htmlViewerPath_ = path; }
    // What a posted quit does; tests that run no event loop of the
    // application replace it.
    void SetQuitHandler(std::function<void()> handler) { quitHandler_ = std::move(handler); }

protected:
    std::span<const CommandRow<ScheduleApp>> CommandRows() const override;

private:
    // The first OpenObjectStore's outcome, when Run opened the store early.
    struct OpenedStore {
        QString path;
        std::unique_ptr<ObjectStore> store;
        int code = 0;
        QString error;
    };
    static std::jthread ReadDataAhead(SingleInstance &instance, OpenedStore &store, const QString &storePath,
                                      HtmlViewerMapping &viewer, const QString &viewerPath);
    void PostQuit();
    void BuildCatalogue();
    // Gives the view what it reaches through the application: the catalogue,
    // the viewer module.
    void WireView();
    void StartReminders();
    // Once the databases not in use have loaded too.
    void OthersLoaded();
    void NewItem();
    void ExportCalendar();
    void ImportCalendar();

    std::unique_ptr<CMainFrame> frame_;
    ScheduleView *view_ = nullptr;
    std::array<ColorRef, 9> palette_{};
    AppSettings settings_;
    bool htmlViewerReady_ = false;
    HtmlViewerLibrary htmlViewer_;
    QString htmlViewerPath_;
    std::function<void()> quitHandler_;
    std::shared_ptr<ObjectStore> store_;
    std::unique_ptr<OpenedStore> storeAhead_; // the first OpenObjectStore takes it
    std::unique_ptr<CatalogueDialogs> dialogs_;
    std::shared_ptr<DatabaseCatalogue::FilesAhead> filesAhead_; // for the first build
    std::unique_ptr<DatabaseCatalogue> catalogue_;
    std::unique_ptr<FolderWatcher> watcher_; // after the catalogue: goes first
    std::unique_ptr<Reminders> reminders_;
    quint32 storeObjectId_ = 0;
    bool createTried_ = false;
    bool skippedReported_ = false;
};
