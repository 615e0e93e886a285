#pragma once
#include <QLibrary>
#include <QString>

class QWidget;

// The HTML viewer module, loaded at run time and initialised through its
// export "InitHTMLControl"; unloaded when that fails.
class HtmlViewerLibrary {
public:
    // Where the module is looked for: beside the program, then in the
    // installed library folder.
    static QString DefaultPath();

    // True when the module loaded and its initialisation returned nonzero.
    bool Load(const QString &path);
    void Unload();
    bool IsLoaded() const { return library_.isLoaded(); }

    // A new viewer window from the loaded module, or null.
    QWidget *CreateControl(QWidget *parent);

private:
    QLibrary library_;
};
