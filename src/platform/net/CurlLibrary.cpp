// The libcurl entry points the URL reader calls, bound to the library when
// the first of them is called. Linked at build time, libcurl and the TLS,
// Kerberos, LDAP and SSH libraries it needs would be mapped and relocated at
// every start, most of which never downloads anything.
#define CURL_DISABLE_TYPECHECK
#include <curl/curl.h>

#include <cstdarg>
#include <dlfcn.h>
#include <mutex>
#include <type_traits>

namespace {

struct Curl {
    CURLcode (*globalInit)(long);
    CURL *(*easyInit)();
    void (*easyCleanup)(CURL *);
    CURLcode (*easySetopt)(CURL *, CURLoption, ...);
    CURLcode (*easyGetinfo)(CURL *, CURLINFO, ...);
    CURLcode (*easyPause)(CURL *, int);
    const char *(*easyStrerror)(CURLcode);
    CURLM *(*multiInit)();
    CURLMcode (*multiCleanup)(CURLM *);
    CURLMcode (*multiAddHandle)(CURLM *, CURL *);
    CURLMcode (*multiRemoveHandle)(CURLM *, CURL *);
    CURLMcode (*multiPerform)(CURLM *, int *);
    CURLMcode (*multiPoll)(CURLM *, curl_waitfd[], unsigned int, int, int *);
    CURLMcode (*multiWakeup)(CURLM *);
    CURLMsg *(*multiInfoRead)(CURLM *, int *);
};

template <class F>
bool Bind(void *library, const char *name, F *&slot)
{
    slot = reinterpret_cast<F *>(dlsym(library, name));
    return slot != nullptr;
}

// Null when the library or one of its entry points is missing: every call
// then fails as libcurl fails when it cannot initialise.
const Curl *Library()
{
    static Curl curl{};
    static bool ok = false;
    static std::once_flag once;
    std::call_once(once, [] {
        void *library = dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
        if (!library)
            return;
        ok = Bind(library, "curl_global_init", curl.globalInit) && Bind(library, "curl_easy_init", curl.easyInit)
            && Bind(library, "curl_easy_cleanup", curl.easyCleanup)
            && Bind(library, "curl_easy_setopt", curl.easySetopt)
            && Bind(library, "curl_easy_getinfo", curl.easyGetinfo)
            && Bind(library, "curl_easy_pause", curl.easyPause)
            && Bind(library, "curl_easy_strerror", curl.easyStrerror)
            && Bind(library, "curl_multi_init", curl.multiInit)
            && Bind(library, "curl_multi_cleanup", curl.multiCleanup)
            && Bind(library, "curl_multi_add_handle", curl.multiAddHandle)
            && Bind(library, "curl_multi_remove_handle", curl.multiRemoveHandle)
            && Bind(library, "curl_multi_perform", curl.multiPerform)
            && Bind(library, "curl_multi_poll", curl.multiPoll)
            && Bind(library, "curl_multi_wakeup", curl.multiWakeup)
            && Bind(library, "curl_multi_info_read", curl.multiInfoRead);
        if (!ok)
            dlclose(library);
    });
    return ok ? &curl : nullptr;
}

// The entry point in Slot called with args, or failed when the library is
// missing.
template <auto Slot, class Failed, class... Args>
auto Forward(Failed failed, Args... args)
{
    using Result = std::invoke_result_t<decltype(Curl{}.*Slot), Args...>;
    const Curl *c = Library();
    return c ? (c->*Slot)(args...) : Result(failed);
}

} // namespace

extern "C" {

CURLcode curl_global_init(long flags)
{
    return Forward<&Curl::globalInit>(CURLE_FAILED_INIT, flags);
}

CURL *curl_easy_init()
{
    return Forward<&Curl::easyInit>(nullptr);
}

void curl_easy_cleanup(CURL *easy)
{
    if (const Curl *c = Library())
        c->easyCleanup(easy);
}

// The one argument after the option, passed on as the type its number says.
CURLcode curl_easy_setopt(CURL *easy, CURLoption option, ...)
{
    const Curl *c = Library();
    if (!c)
        return CURLE_FAILED_INIT;
    va_list args;
    va_start(args, option);
    CURLcode result;
    if (option < CURLOPTTYPE_OBJECTPOINT)
        result = c->easySetopt(easy, option, va_arg(args, long));
    else if (option < CURLOPTTYPE_FUNCTIONPOINT)
        result = c->easySetopt(easy, option, va_arg(args, void *));
    else if (option < CURLOPTTYPE_OFF_T)
        result = c->easySetopt(easy, option, va_arg(args, void (*)()));
    else if (option < CURLOPTTYPE_BLOB)
        result = c->easySetopt(easy, option, va_arg(args, curl_off_t));
    else
        result = c->easySetopt(easy, option, va_arg(args, void *));
    va_end(args);
    return result;
}

CURLcode curl_easy_getinfo(CURL *easy, CURLINFO info, ...)
{
    const Curl *c = Library();
    if (!c)
        return CURLE_FAILED_INIT;
    va_list args;
    va_start(args, info);
    void *out = va_arg(args, void *); // always where to put the answer
    va_end(args);
    return c->easyGetinfo(easy, info, out);
}

CURLcode curl_easy_pause(CURL *easy, int bitmask)
{
    return Forward<&Curl::easyPause>(CURLE_FAILED_INIT, easy, bitmask);
}

const char *curl_easy_strerror(CURLcode code)
{
    if (const Curl *c = Library())
        return c->easyStrerror(code);
    return code == CURLE_FAILED_INIT ? "Failed initialization" : "Unknown error";
}

CURLM *curl_multi_init()
{
    return Forward<&Curl::multiInit>(nullptr);
}

CURLMcode curl_multi_cleanup(CURLM *multi)
{
    return Forward<&Curl::multiCleanup>(CURLM_INTERNAL_ERROR, multi);
}

CURLMcode curl_multi_add_handle(CURLM *multi, CURL *easy)
{
    return Forward<&Curl::multiAddHandle>(CURLM_INTERNAL_ERROR, multi, easy);
}

CURLMcode curl_multi_remove_handle(CURLM *multi, CURL *easy)
{
    return Forward<&Curl::multiRemoveHandle>(CURLM_INTERNAL_ERROR, multi, easy);
}

CURLMcode curl_multi_perform(CURLM *multi, int *running)
{
    return Forward<&Curl::multiPerform>(CURLM_INTERNAL_ERROR, multi, running);
}

CURLMcode curl_multi_poll(CURLM *multi, curl_waitfd extra[], unsigned int count, int timeoutMs, int *ready)
{
    return Forward<&Curl::multiPoll>(CURLM_INTERNAL_ERROR, multi, extra, count, timeoutMs, ready);
}

CURLMcode curl_multi_wakeup(CURLM *multi)
{
    return Forward<&Curl::multiWakeup>(CURLM_INTERNAL_ERROR, multi);
}

CURLMsg *curl_multi_info_read(CURLM *multi, int *left)
{
    return Forward<&Curl::multiInfoRead>(nullptr, multi, left);
}

} // extern "C"
