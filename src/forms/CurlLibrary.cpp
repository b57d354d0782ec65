// libcurl is opened when the resource download first calls it (a session
// that never fetches a form's pictures never loads it): the functions the
// download uses forward to the library. Without the library no handle is
// made and every name of a run fails with the reason as its description.

// The option and information calls are variadic; the forwarders are plain.
#define CURL_DISABLE_TYPECHECK 1

#include "platform/LazyForward.h"

#include <curl/curl.h>

#include <cstdarg>

using mv::CurlLibrary;

namespace {
const char* LoadError()
{
    return CurlLibrary().Error().c_str();
}
} // namespace

// clang-format off
MV_LAZY_FORWARD(CurlLibrary(), CURLcode, curl_global_init, CURLE_FAILED_INIT, (long flags), (flags))
MV_LAZY_FORWARD(CurlLibrary(), CURL*, curl_easy_init, nullptr, (void), ())
MV_LAZY_FORWARD(CurlLibrary(), void, curl_easy_cleanup, , (CURL* curl), (curl))
MV_LAZY_FORWARD(CurlLibrary(), char*, curl_easy_escape, nullptr, (CURL* handle, const char* string, int length), (handle, string, length))
MV_LAZY_FORWARD(CurlLibrary(), const char*, curl_easy_strerror, LoadError(), (CURLcode code), (code))
MV_LAZY_FORWARD(CurlLibrary(), void, curl_free, , (void* p), (p))
MV_LAZY_FORWARD(CurlLibrary(), CURLM*, curl_multi_init, nullptr, (void), ())
MV_LAZY_FORWARD(CurlLibrary(), CURLMcode, curl_multi_add_handle, CURLM_INTERNAL_ERROR, (CURLM* multi, CURL* easy), (multi, easy))
MV_LAZY_FORWARD(CurlLibrary(), CURLMcode, curl_multi_remove_handle, CURLM_INTERNAL_ERROR, (CURLM* multi, CURL* easy), (multi, easy))
MV_LAZY_FORWARD(CurlLibrary(), CURLMcode, curl_multi_perform, CURLM_INTERNAL_ERROR, (CURLM* multi, int* running), (multi, running))
MV_LAZY_FORWARD(CurlLibrary(), CURLMcode, curl_multi_cleanup, CURLM_INTERNAL_ERROR, (CURLM* multi), (multi))
MV_LAZY_FORWARD(CurlLibrary(), CURLMsg*, curl_multi_info_read, nullptr, (CURLM* multi, int* queued), (multi, queued))
MV_LAZY_FORWARD(CurlLibrary(), curl_slist*, curl_slist_append, nullptr, (curl_slist* list, const char* text), (list, text))
MV_LAZY_FORWARD(CurlLibrary(), void, curl_slist_free_all, , (curl_slist* list), (list))
// clang-format on

// libcurl declares both calls with an enum as the last named parameter. Its
// values all fit an int, which is what the caller passes, so va_start finds
// the value behind it; clang warns about the enum all the same.
#if defined(__clang__)
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Wvarargs"
#endif

// An option takes one value whose type libcurl encodes in the option's
// number: a long below CURLOPTTYPE_OBJECTPOINT, then an object pointer, a
// function pointer, a curl_off_t and a blob pointer, each range starting at
// its CURLOPTTYPE_ base. The value is read as that type and passed on as it.
CURLcode curl_easy_setopt(CURL* curl, CURLoption option, ...)
{
    static const auto real = reinterpret_cast<decltype(&curl_easy_setopt)>(CurlLibrary().Symbol("curl_easy_setopt"));
    if (!real) return CURLE_FAILED_INIT;
    using Callback = void (*)();
    const int kind = static_cast<int>(option);
    va_list values;
    va_start(values, option);
    CURLcode rc;
    if (kind < CURLOPTTYPE_OBJECTPOINT) rc = real(curl, option, va_arg(values, long));
    else if (kind < CURLOPTTYPE_FUNCTIONPOINT) rc = real(curl, option, va_arg(values, void*));
    else if (kind < CURLOPTTYPE_OFF_T) rc = real(curl, option, va_arg(values, Callback));
    else if (kind < CURLOPTTYPE_BLOB) rc = real(curl, option, va_arg(values, curl_off_t));
    else rc = real(curl, option, va_arg(values, void*));
    va_end(values);
    return rc;
}

// Every information item is answered through a pointer to the caller's variable.
CURLcode curl_easy_getinfo(CURL* curl, CURLINFO info, ...)
{
    static const auto real = reinterpret_cast<decltype(&curl_easy_getinfo)>(CurlLibrary().Symbol("curl_easy_getinfo"));
    if (!real) return CURLE_FAILED_INIT;
    va_list values;
    va_start(values, info);
    void* value = va_arg(values, void*);
    va_end(values);
    return real(curl, info, value);
}

#if defined(__clang__)
#pragma clang diagnostic pop
#endif
