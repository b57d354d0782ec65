#include "platform/gui/XEventWake.h"

#include <QGuiApplication>
#include <QSocketNotifier>

#if __has_include(<xcb/xcb.h>)
#define MORVEX_WATCH_X 1
#include "platform/LazyLibrary.h"

#include <dlfcn.h>
#include <xcb/xcb.h>
#endif

namespace mv {

void WakeWithXEvents(QObject* owner)
{
#ifdef MORVEX_WATCH_X
    if (QGuiApplication::platformName() != QLatin1String("xcb")) return;
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* c = x11 ? x11->connection() : nullptr;
    if (!c) return;
    // Qt hands what the X plugin reads on to the widgets through a queue of
    // its own, emptied once the plugin has gone through everything the
    // reader brought: a key press waits there while its release, read with
    // it, is worked through. Handed on as it is read, the press reaches the
    // terminal first. The switch is Qt's own (its platform interface, which
    // this Qt does not install headers for); a Qt without it is left as it is.
    using Synchronous = void (*)(bool);
    if (auto synchronous = reinterpret_cast<Synchronous>(
            dlsym(RTLD_DEFAULT, "_ZN22QWindowSystemInterface32setSynchronousWindowSystemEventsEb")))
        synchronous(true);
    // The library the platform's X plugin has loaded.
    static LazyLibrary library("libxcb.so.1");
    auto fd = reinterpret_cast<decltype(&xcb_get_file_descriptor)>(library.Symbol("xcb_get_file_descriptor"));
    auto error = reinterpret_cast<decltype(&xcb_connection_has_error)>(library.Symbol("xcb_connection_has_error"));
    if (!fd || !error || error(c)) return;
    auto* notifier = new QSocketNotifier(fd(c), QSocketNotifier::Read, owner);
    // The reader takes what arrived at once; a connection that has broken
    // stays readable, and is watched no more.
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [notifier, c, error] {
        if (error(c)) notifier->setEnabled(false);
    });
#else
    (void)owner;
#endif
}

} // namespace mv
