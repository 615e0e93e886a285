#pragma once

class DatabaseCatalogue;
class ScheduleView;
struct AppSettings;

// What the options sheet needs of the program: the settings to show, the
// viewer's state, the catalogue the storage page manages, and the view that
// must show the new settings once the sheet has closed.
class OptionsHost {
public:
    virtual ~OptionsHost() = default;
    virtual const AppSettings &Settings() const = 0;
    virtual bool HtmlViewerReady() const = 0;
    virtual DatabaseCatalogue *Catalogue() const = 0;
    virtual ScheduleView *View() const = 0;
    // Reads every setting again (and asks what a changed browser choice needs).
    virtual void LoadSettings() = 0;
};
