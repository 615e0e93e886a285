#pragma once
#include "platform/gui/HtmlViewerApi.h"

#include <QLibrary>
#include <QString>

// The HTML viewer module, loaded at run time and initialised through its
// export "InitHTMLControl"; unloaded when that fails.
class HtmlViewerLibrary {
public:
    // Where the module is looked for: beside the program, then in the
    // installed library folder.
    static QString DefaultPath();
    // The same for a program in programDir: usable before the application
    // object exists.
    static QString DefaultPathIn(const QString &programDir);

    // True when the module loaded, its initialisation returned nonzero and it
    // offers the viewer interface this program speaks.
    bool Load(const QString &path);
    void Unload();
    bool IsLoaded() const { return api_ != nullptr; }

    // The viewer's operations while loaded, else null.
    const HtmlViewerApi *Api() const { return api_; }

private:
    QLibrary library_;
    const HtmlViewerApi *api_ = nullptr;
};

// The module mapped on another thread ahead of Load, which then finds it
// mapped; its initialising export is left for Load to call. The reference
// taken goes with the object, Load's own stays.
class HtmlViewerMapping {
public:
    HtmlViewerMapping() = default;
    ~HtmlViewerMapping();
    HtmlViewerMapping(const HtmlViewerMapping &) = delete;
    HtmlViewerMapping &operator=(const HtmlViewerMapping &) = delete;

    void Map(const QString &path);

private:
    void *handle_ = nullptr;
};
