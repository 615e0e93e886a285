/*
 * Opens libical on first need and resolves its entry points into one table for the whole process.
 * Load and Bound both go through Loaded, whose one-time step records either success or a failure
 * text; neither outcome is tried again. Binding is all or nothing.
 */
#include "ical/IcalLibrary.h"

#include <QCoreApplication>
#include <dlfcn.h>
#include <mutex>

namespace IcalLibrary {
namespace {

// The library the headers describe: its file name carries the major version.
static_assert(ICAL_MAJOR_VERSION == 3, "libical's file name below names version 3");
constexpr char kFileName[] = "libical.so.3";

struct State {
    EntryPoints entryPoints;
    bool loaded = false;
    QString failure;
};

template <class F>
bool Bind(void *library, const char *name, F &slot)
{
    slot = reinterpret_cast<F>(dlsym(library, name));
    return slot != nullptr;
}

State &Loaded()
{
    static State state;
    static std::once_flag once;
    std::call_once(once, [] {
        void *library = dlopen(kFileName, RTLD_NOW | RTLD_LOCAL);
        if (!library) {
            state.failure = QString::fromLocal8Bit(dlerror());
            return;
        }
        EntryPoints &e = state.entryPoints;
        const char *missing = nullptr;
#define QUILLOW_ICAL_BIND(name) \
    if (!missing && !Bind(library, #name, e.name)) \
        missing = #name;
        // Becomes one guarded Bind for each listed name; once missing is set the rest are skipped,
        // so the failure names the first absent entry point.
        QUILLOW_ICAL_ENTRY_POINTS(QUILLOW_ICAL_BIND)
#undef QUILLOW_ICAL_BIND
        if (missing) {
            state.failure = QString::fromLatin1(missing);
            // Slots bound before the miss point into the library about to be closed, so they are
            // cleared first.
            e = {};
            dlclose(library);
            return;
        }
        state.loaded = true; // stays loaded: items and texts it made may outlive any one call
    });
    return state;
}

} // namespace

bool Load(QString *error)
{
    const State &state = Loaded();
    if (!state.loaded && error)
        *error = QCoreApplication::translate("Ical", "The iCalendar library %1 could not be loaded (%2).")
                     .arg(QLatin1String(kFileName), state.failure);
    return state.loaded;
}

const EntryPoints &Bound()
{
    return Loaded().entryPoints;
}

} // namespace IcalLibrary
