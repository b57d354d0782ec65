/*
 * Asks the X server, over Qt's own connection, whether a window manager is at work, and maps again
 * a shown window that the server holds unmapped. Both entry points need the connection and the xcb
 * function table first; without either, WindowManagerRunning answers true and KeepMappedWhileShown
 * does nothing, as in a build without the xcb header. The mapping is done later, by a timer that
 * belongs to the window and runs from the event loop.
 */
#include "platform/gui/WindowManager.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#if __has_include(<xcb/xcb.h>)
#define MORVEX_ASK_X 1
#include "platform/LazyLibrary.h"

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <type_traits>
#endif

namespace mv {

#ifdef MORVEX_ASK_X
namespace {

// The X connection's library is the one the platform's X plugin has loaded;
// its functions are looked up there, not linked into the program.
struct Xcb {
    // decltype takes each signature from the header without referring to the function at link
    // time.
    decltype(&xcb_get_setup) get_setup = nullptr;
    decltype(&xcb_setup_roots_iterator) roots = nullptr;
    decltype(&xcb_intern_atom) intern_atom = nullptr;
    decltype(&xcb_intern_atom_reply) intern_atom_reply = nullptr;
    decltype(&xcb_get_property) get_property = nullptr;
    decltype(&xcb_get_property_reply) get_property_reply = nullptr;
    decltype(&xcb_get_property_value) property_value = nullptr;
    decltype(&xcb_get_property_value_length) property_value_length = nullptr;
    decltype(&xcb_get_window_attributes) get_window_attributes = nullptr;
    decltype(&xcb_get_window_attributes_reply) get_window_attributes_reply = nullptr;
    decltype(&xcb_map_window) map_window = nullptr;
    decltype(&xcb_flush) flush = nullptr;

    // Fills the table once, on the first call, and gives it out whole or not at all: a single null
    // pointer makes the result null, so callers need not test the functions one by one.
    static const Xcb* Get()
    {
        static const Xcb xcb = [] {
            static LazyLibrary library("libxcb.so.1");
            Xcb x;
            auto find = [](auto& fn, const char* name) {
                fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(library.Symbol(name));
            };
            find(x.get_setup, "xcb_get_setup");
            find(x.roots, "xcb_setup_roots_iterator");
            find(x.intern_atom, "xcb_intern_atom");
            find(x.intern_atom_reply, "xcb_intern_atom_reply");
            find(x.get_property, "xcb_get_property");
            find(x.get_property_reply, "xcb_get_property_reply");
            find(x.property_value, "xcb_get_property_value");
            find(x.property_value_length, "xcb_get_property_value_length");
            find(x.get_window_attributes, "xcb_get_window_attributes");
            find(x.get_window_attributes_reply, "xcb_get_window_attributes_reply");
            find(x.map_window, "xcb_map_window");
            find(x.flush, "xcb_flush");
            return x;
        }();
        const bool all = xcb.get_setup && xcb.roots && xcb.intern_atom && xcb.intern_atom_reply &&
                         xcb.get_property && xcb.get_property_reply && xcb.property_value &&
                         xcb.property_value_length && xcb.get_window_attributes &&
                         xcb.get_window_attributes_reply && xcb.map_window && xcb.flush;
        return all ? &xcb : nullptr;
    }
};

// The window that w's property `check` names (none when it names none, or
// w does not exist).
xcb_window_t WindowNamed(const Xcb& x, xcb_connection_t* c, xcb_window_t w, xcb_atom_t check)
{
    // Reads one 32-bit unit without deleting the property and waits for the answer. With no place
    // given for an error, a window that does not exist simply yields a null reply.
    xcb_get_property_reply_t* r =
        x.get_property_reply(c, x.get_property(c, 0, w, check, XCB_ATOM_WINDOW, 0, 1), nullptr);
    xcb_window_t named = XCB_WINDOW_NONE;
    // Any client can write a property, so its type, format and length are checked before four
    // bytes are copied out.
    if (r && r->type == XCB_ATOM_WINDOW && r->format == 32 && x.property_value_length(r) >= 4)
        std::memcpy(&named, x.property_value(r), sizeof named);
    std::free(r);
    return named;
}

xcb_connection_t* Connection()
{
    // On another platform, Wayland for one, there is no X connection to ask, and callers take null
    // as that.
    if (QGuiApplication::platformName() != QLatin1String("xcb")) return nullptr;
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

// The X server holds the window unmapped.
bool HeldUnmapped(const Xcb& x, xcb_connection_t* c, xcb_window_t w)
{
    // No reply counts as not unmapped, so a window already destroyed is not mapped. A mapped
    // window under an unmapped parent is "unviewable" and gives false too.
    xcb_get_window_attributes_reply_t* r = x.get_window_attributes_reply(c, x.get_window_attributes(c, w), nullptr);
    const bool unmapped = r && r->map_state == XCB_MAP_STATE_UNMAPPED;
    std::free(r);
    return unmapped;
}

} // namespace
#endif

bool WindowManagerRunning()
{
#ifdef MORVEX_ASK_X
    xcb_connection_t* c = Connection();
    const Xcb* x = c ? Xcb::Get() : nullptr;
    if (!x) return true;
    const xcb_setup_t* setup = x->get_setup(c);
    if (!setup) return true;
    const xcb_window_t root = x->roots(setup).data->root;
    // A window manager that follows the desktop conventions names a window
    // of its own on the root window, and that window names itself; a name
    // left behind by a manager that has gone names a window that does not.
    static const char kCheck[] = "_NET_SUPPORTING_WM_CHECK";
    // The 0 has the server create the name if it is new, so a missing atom means a failed request,
    // not a missing manager. The length leaves out the closing zero byte.
    xcb_intern_atom_reply_t* a =
        x->intern_atom_reply(c, x->intern_atom(c, 0, static_cast<uint16_t>(sizeof kCheck - 1), kCheck), nullptr);
    const xcb_atom_t check = a ? a->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(a);
    if (check == XCB_ATOM_NONE) return true;
    const xcb_window_t w = WindowNamed(*x, c, root, check);
    // If the root names window 0x400001 and that names itself, the answer is true; if 0x400001 is
    // gone, the second lookup gives none and the answer is false.
    return w != XCB_WINDOW_NONE && WindowNamed(*x, c, w, check) == w;
#else
    return true;
#endif
}

void KeepMappedWhileShown(QWidget& window)
{
#ifdef MORVEX_ASK_X
    xcb_connection_t* c = Connection();
    const Xcb* x = c ? Xcb::Get() : nullptr;
    if (!x || !window.isWindow()) return;
    // One monotonic clock serves all the watches; it must be running before a start time is read
    // from it.
    static QElapsedTimer clock;
    if (!clock.isValid()) clock.start();
    // One watch per window: a later show starts its time afresh.
    constexpr const char* kWatch = "_morvex_keep_mapped";
    constexpr int kEveryMs = 250;
    constexpr qint64 kWatchMs = 60000;
    // Only direct children are searched, so a watch on a nested window is not taken for this one.
    // A watch found here keeps its connection; connecting again would double the work at each
    // tick.
    auto* watch = window.findChild<QTimer*>(QLatin1String(kWatch), Qt::FindDirectChildrenOnly);
    if (!watch) {
        watch = new QTimer(&window);
        watch->setObjectName(QLatin1String(kWatch));
        watch->setInterval(kEveryMs);
        QPointer<QWidget> w(&window);
        QObject::connect(watch, &QTimer::timeout, watch, [w, watch, x] {
            // A hidden window ends the watch until the next call. One started at 5000 ms stops at
            // the first tick past 65000 ms.
            if (!w || !w->isVisible() || clock.elapsed() - watch->property("since").toLongLong() > kWatchMs) {
                watch->stop();
                return;
            }
            QWindow* handle = w->windowHandle();
            // An exposed window is on the screen and a minimised one may be unmapped rightly; both
            // are passed over until the next tick, before the server is asked anything.
            if (!handle || handle->isExposed() || (w->windowState() & Qt::WindowMinimized)) return;
            xcb_connection_t* conn = Connection();
            const auto id = static_cast<xcb_window_t>(w->winId());
            if (!conn || !HeldUnmapped(*x, conn, id)) return;
            x->map_window(conn, id);
            // xcb buffers requests, so without the flush the mapping could wait until something
            // else is sent.
            x->flush(conn);
        });
    }
    watch->setProperty("since", clock.elapsed());
    watch->start();
#else
    (void)window;
#endif
}

} // namespace mv
