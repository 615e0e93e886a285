// A viewer module whose initialisation says the viewer cannot be used here.
#include "platform/gui/HtmlViewerApi.h"

namespace {
const HtmlViewerApi kApi = {HTMLVIEWER_API_VERSION, nullptr, nullptr, nullptr, nullptr, nullptr,
                            nullptr, nullptr, nullptr, nullptr, nullptr};
}

extern "C" {
__attribute__((visibility("default"))) int InitHTMLControl(void *) { return 0; }
__attribute__((visibility("default"))) const HtmlViewerApi *GetHtmlViewerApi() { return &kApi; }
}
