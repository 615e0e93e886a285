#pragma once
#include <QProxyStyle>

// The style the application would have had (the desktop's, or the one asked
// for with -style or QT_STYLE_OVERRIDE) in all but when one icon is read:
// that of a tool bar's extension button, which every tool bar sets as it is
// constructed and shows only once its buttons overflow. Read at once, the
// file is offered to every image format plugin, and the first tool bar waits
// while they all load; here it is read when first drawn or measured.
class ApplicationStyle : public QProxyStyle {
public:
    QIcon standardIcon(StandardPixmap icon, const QStyleOption *option = nullptr,
                       const QWidget *widget = nullptr) const override;
};
