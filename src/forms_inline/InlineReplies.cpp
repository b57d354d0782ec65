// The records a form drawn in the terminal window sends to the host, and the
// quiet transmission that keeps a Telnet server from echoing them.

#include "forms_inline/InlineReplies.h"

#include "forms/ScriptText.h"
#include "forms_inline/InlineObjects.h"
#include "host/ControlChars.h"

#include <QObject>
#include <QTimer>

#include <deque>

namespace mv {

namespace inline_reply {

namespace {

const std::string& Element(const std::vector<std::string>& v, int i)
{
    static const std::string empty;
    return (i >= 0 && i < static_cast<int>(v.size())) ? v[i] : empty;
}

template <typename T>
const T* Record(std::span<T> v, int count, int index)
{
    if (count < 1 || index < 1 || index > count || index >= static_cast<int>(v.size())) return nullptr;
    return &v[index];
}

std::string PickRecordText(const forms::PickRecord& p, const std::string& sep)
{
    std::string s;
    if (p.Count >= 1)
        for (int i = 0; i <= p.Count; ++i) s += PickItems(Element(p.List, i), sep);
    s += "SelectThese:";
    if (p.SelCount >= 1)
        for (int i = 0; i <= p.SelCount; ++i) s += PickItems(Element(p.SelList, i), sep);
    return p.Name + ":" + s + ctl::CR;
}

} // namespace

std::string PickItems(const std::string& item, const std::string& separator)
{
    if (separator.empty()) return item;
    const char sep = separator[0];
    std::string out;
    out.reserve(item.size() + 2);
    for (char c : item) {
        out += c;
        if (c == sep) out += sep;
    }
    out += sep;
    return out;
}

std::string ValueRecord(const InlineObjects& objs, int ObjectIndex)
{
    if (ObjectIndex < 0 || ObjectIndex > InlineObjects::kMaxListed) return {};
    const forms::ObjectListEntry& e = objs.ObjectList()[ObjectIndex];
    const int n = (e.ObjType >= 1 && e.ObjType <= forms::kObjKinds) ? objs.ObjTypeCount()[e.ObjType] : 0;
    switch (e.ObjType) {
    case forms::kCheck:
        if (const auto* c = Record(objs.Check(), n, e.ObjIndex))
            return c->Name + ":" + (c->Value != forms::kFalse ? "True" : "False") + ctl::CR;
        break;
    case forms::kEntryBox:
        if (const auto* c = Record(objs.Cursor(), n, e.ObjIndex)) return c->Name + ":" + forms::TrimRightBlanks(c->Text) + ctl::CR;
        break;
    case forms::kPickList:
        if (const auto* p = Record(objs.Pick(), n, e.ObjIndex)) return PickRecordText(*p, objs.ListSeparator());
        break;
    case forms::kRadio:
        if (const auto* r = Record(objs.Radio(), n, e.ObjIndex)) {
            const std::string group = forms::LowerAscii(r->Name);
            for (int i = 1; i <= n && i < static_cast<int>(objs.Radio().size()); ++i) {
                const forms::RadioRecord& m = objs.Radio()[i];
                if (m.Value != forms::kFalse && forms::LowerAscii(m.Name) == group)
                    return r->Name + ":" + std::to_string(m.Index) + ctl::CR;
            }
        }
        break;
    default: break;
    }
    return {};
}

std::string AllValuesRecord(const InlineObjects& objs, bool withEntries)
{
    std::string s = std::string("/START") + ctl::CR;
    if (withEntries) {
        const int n = objs.ObjTypeCount()[forms::kEntryBox];
        for (int i = 1; i <= n && i < static_cast<int>(objs.Cursor().size()); ++i) {
            const forms::CursorRecord& c = objs.Cursor()[i];
            s += c.Name + ":" + ctl::CR + "  " + forms::TrimBlanks(c.Text) + ctl::CR;
        }
    }
    s += std::string("/END") + ctl::CR;
    return s;
}

std::string ClickRecord(const std::string& ClickName, int x1, int y1, int x2, int y2)
{
    return forms::TrimBlanks(ClickName) + " " + std::to_string(x1) + " " + std::to_string(y1) + " " +
           std::to_string(x2) + " " + std::to_string(y2) + ctl::CR;
}

std::string ButtonRecord(const InlineObjects& objs, int FocusObj)
{
    if (FocusObj < 1 || FocusObj > InlineObjects::kMaxListed) return {};
    const forms::ObjectListEntry& e = objs.ObjectList()[FocusObj];
    if (e.ObjType != forms::kButton) return {};
    const auto* b = Record(objs.ButtonObj(), objs.ObjTypeCount()[forms::kButton], e.ObjIndex);
    return b ? b->Action + ctl::CR : std::string();
}

std::string BuildObjAddr(int AddressRow, int AddressCol)
{
    auto three = [](int n) {
        const std::string s = "000" + std::to_string(n);
        return s.substr(s.size() - 3);
    };
    return std::string(1, ctl::ESC) + "%a" + three(AddressRow) + "r" + three(AddressCol) + "C";
}

} // namespace inline_reply

// ---- Quiet transmission ---------------------------------------------------

struct QuietSender::State {
    std::deque<std::string> queue;
    int phase = 0;  // 0 idle, 1 DONT sent (record next), 2 record sent (DO next)
    QTimer timer;
};

QuietSender::QuietSender(Port& port) : port_(port), s_(std::make_unique<State>())
{
    s_->timer.setSingleShot(true);
    s_->timer.setInterval(50);
    s_->timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&s_->timer, &QTimer::timeout, [this] { Step(); });
}

QuietSender::~QuietSender() = default;

bool QuietSender::Busy() const
{
    return s_->phase != 0;
}

void QuietSender::Send(const std::string& text)
{
    if (text.empty()) return;
    if (Busy()) {
        s_->queue.push_back(text);
        return;
    }
    if (!port_.TelnetConnected()) {
        port_.Transmit(text, false);
        return;
    }
    if (port_.DontEchoSent()) {
        port_.Transmit(text, true);
        return;
    }
    if (!port_.ServerEchoes()) {
        port_.Transmit(text, false);
        return;
    }
    s_->queue.push_front(text);
    port_.SendEchoOption(254);
    s_->phase = 1;
    s_->timer.start();
}

void QuietSender::Step()
{
    if (s_->phase == 1) {
        if (!s_->queue.empty()) {
            const std::string text = s_->queue.front();
            s_->queue.pop_front();
            port_.Transmit(text, false);
        }
        s_->phase = 2;
        s_->timer.start();
        return;
    }
    if (s_->phase == 2) {
        port_.SendEchoOption(253);
        s_->phase = 0;
        // Records that arrived meanwhile go out the same way, one by one.
        if (!s_->queue.empty()) {
            const std::string next = s_->queue.front();
            s_->queue.pop_front();
            Send(next);
        }
    }
}

} // namespace mv
