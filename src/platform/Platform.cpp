/*
 * Supplies the clock, fault reporting and the guarded ways of letting Qt events run. RunModal,
 * WaitWithEvents and LetEventsRun each pass EnterEvents first and only then raise the depth
 * counters, which fall again when the scope ends, even by an exception. A barred step reports a
 * fault and runs no events.
 */
#include "platform/Platform.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>

namespace mv {

Platform::Platform() = default;

double Platform::MonotonicSeconds() const
{
    if (clock_) return clock_();
    using namespace std::chrono;
    // Zero is the first call that gets here, so only differences between readings carry meaning.
    static const auto start = steady_clock::now();
    return duration<double>(steady_clock::now() - start).count();
}

namespace {
Platform::FaultSink& Sink()
{
    static Platform::FaultSink sink;
    return sink;
}
} // namespace

void Platform::SetFaultSink(FaultSink sink) { Sink() = std::move(sink); }

void Platform::ReportFault(const std::string& what)
{
    if (Sink()) Sink()(what);
}

bool Platform::EnterEvents(const std::string& what)
{
    if (noEvents_ == 0) return true;
    ReportFault(what + " while events may not run (drawing, or a caller holding parts of the form)");
    return false;
}

bool Platform::RunModal(const std::string& what, const std::function<void()>& loop)
{
    if (!EnterEvents(what + " opened")) return false;
    const CountedScope depth(eventsDepth_);
    const CountedScope modal(modalDepth_);
    if (loop) loop();
    return true;
}

void Platform::WaitWithEvents(double seconds)
{
    if (!EnterEvents("a wait with events")) return;
    const CountedScope depth(eventsDepth_);
    if (wait_ && seconds > 0) {
        wait_(seconds);
        return;
    }
    if (!QCoreApplication::instance()) {
        if (seconds > 0)
            std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
        return;
    }
    // Written as a negation so that NaN also lands here and never reaches the timer.
    if (!(seconds > 0)) {
        QCoreApplication::processEvents();
        return;
    }
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    // Capped at the largest int (about 24.8 days) so the cast cannot overflow; rounding up turns
    // 0.0004 s into 1 ms, not 0.
    const double ms = std::min(seconds * 1000.0, 2147483647.0);
    timer.start(static_cast<int>(std::ceil(ms)));
    loop.exec();
}

std::string Platform::DisplayLines(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r') {
            out += '\n';
            // Skips the LF of a CR LF pair, so "a\r\nb\rc" gives "a\nb\nc".
            if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

void Platform::LetEventsRun()
{
    if (!EnterEvents("letting events run")) return;
    const CountedScope depth(eventsDepth_);
    if (QCoreApplication::instance())
        QCoreApplication::processEvents();
}

} // namespace mv
