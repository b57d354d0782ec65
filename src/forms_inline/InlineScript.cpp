// The script reader of the forms drawn into the terminal window: tokens,
// numbers, the line loop, the drawing commands and the end of a run.

#include "forms_inline/InlineScript.h"

#include "forms/DrawingState.h"
#include "forms/ScriptText.h"
#include "forms/TurnedText.h"

#include <QDateTime>
#include <QPainter>
#include <QPolygon>

#include <algorithm>
#include <chrono>
#include <cctype>
#include <climits>
#include <cmath>
#include <sstream>

namespace mv {

using forms::FontStyleWord;
using forms::NextToken;
using forms::TrimBlanks;
using forms::UpperAscii;

double InlineNumber(const std::string& t)
{
    size_t i = 0;
    if (t.size() >= 2 && t[0] == '&' && (t[1] == 'H' || t[1] == 'h' || t[1] == 'O' || t[1] == 'o')) {
        const bool hex = t[1] == 'H' || t[1] == 'h';
        std::uint64_t v = 0;
        int digits = 0;
        for (i = 2; i < t.size() && digits < 11; ++i) {
            const char c = static_cast<char>(std::toupper(static_cast<unsigned char>(t[i])));
            int d = -1;
            if (c >= '0' && c <= '7') d = c - '0';
            else if (hex && c >= '8' && c <= '9') d = c - '0';
            else if (hex && c >= 'A' && c <= 'F') d = c - 'A' + 10;
            if (d < 0) break;
            v = v * (hex ? 16 : 8) + static_cast<std::uint64_t>(d);
            ++digits;
        }
        if (v > 0xFFFFFFFFu) return 0;
        return static_cast<double>(static_cast<std::int32_t>(static_cast<std::uint32_t>(v)));
    }
    std::string num;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) num += t[i++];
    bool any = false;
    while (i < t.size() && std::isdigit(static_cast<unsigned char>(t[i]))) num += t[i++], any = true;
    if (i < t.size() && t[i] == '.') {
        num += t[i++];
        while (i < t.size() && std::isdigit(static_cast<unsigned char>(t[i]))) num += t[i++], any = true;
    }
    if (!any) return 0;
    if (i < t.size() && (t[i] == 'E' || t[i] == 'e')) {
        size_t j = i + 1;
        std::string e = "e";
        if (j < t.size() && (t[j] == '+' || t[j] == '-')) e += t[j++];
        bool ed = false;
        while (j < t.size() && std::isdigit(static_cast<unsigned char>(t[j])) && e.size() < 6) e += t[j++], ed = true;
        if (ed) num += e;
    }
    const double v = std::strtod(num.c_str(), nullptr);
    return std::isfinite(v) ? v : 0;
}

int InlineNearest(double v)
{
    if (!std::isfinite(v)) return 0;
    const double r = std::nearbyint(v);
    if (r < static_cast<double>(INT_MIN) || r > static_cast<double>(INT_MAX)) return 0;
    return static_cast<int>(r);
}

std::uint32_t InlinePixel(int c)
{
    const auto u = static_cast<std::uint32_t>(c);
    return 0xFF000000u | ((u & 0xFFu) << 16) | (u & 0xFF00u) | ((u >> 16) & 0xFFu);
}

// The parameter part: trimmed, optionally upper-cased, its first and last
// character dropped (fewer than two characters stay as they are).
std::string InlineParams(const std::string& rest, bool upper)
{
    std::string t = TrimBlanks(rest);
    if (upper) t = UpperAscii(t);
    if (t.size() < 2) return t;
    return t.substr(1, t.size() - 2);
}

namespace {

// Milliseconds of the monotonic clock (as a system tick count).
std::int64_t MonotonicMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

QColor Qc(int c)
{
    return QColor::fromRgb(InlinePixel(c));
}

const char* const kCommands[] = {
    "/BACKGROUND", "/SETMARK", "/WAITUNTIL", "/BOX", "/POLYGON", "/POLYLINE", "/OVAL", "/LINE",
    "/FONT", "/TEXT", "/TERM", "/PLAY", "/IMAGE", "/RESOURCES", "/RESOURCESERVER", "/PURGE",
    "/TEXTFONTCOLOR", "/BUTTON", "/CHECK", "/ENTRYBOX", "/PICKLIST", "/MULTIPICK", "/RADIO", "/MAP",
    "/DISPLAYFIELD", "/MODOBJECT", "/GOTO", "/MODE", "/TABORDER", "/START", "/GRID",
};

} // namespace

InlineScript::InlineScript(InlineObjects& objects, int& formLayout) : objs_(objects), layout_(formLayout)
{
    pollTimer_.setInterval(20);
    pollTimer_.setTimerType(Qt::PreciseTimer);
    QObject::connect(&pollTimer_, &QTimer::timeout, [this] { PollWait(); });
}

int InlineScript::CommandNumber(const std::string& word)
{
    const std::string w = UpperAscii(word);
    for (size_t i = 0; i < std::size(kCommands); ++i)
        if (w == kCommands[i]) return static_cast<int>(i) + 1;
    return 0;
}

int InlineScript::Scaled(const std::string& token) const
{
    return InlineNearest(canvas_.FontScale * InlineNumber(token));
}

int InlineScript::Run(const std::string& script, const InlineCanvas& canvas)
{
    if (scriptWaitActive_ || waiting_) return 0;
    canvas_ = canvas;
    resourceList_.clear();
    state_ = TermDrawingState{};
    objectStyle_ = InlineObjectStyle{};
    waitTime_ = 0;
    rowsOverride_ = 0;
    finished_ = false;
    std::string line;
    std::istringstream in(script);
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        RunLine(line, in);
    }
    EndOfScript();
    return 0;
}

void InlineScript::RunLine(const std::string& text, std::istream& in)
{
    std::string rest = text;
    const std::string word = NextToken(rest);
    switch (CommandNumber(word)) {
    case 1: Background(rest); break;
    case 2: markTick_ = MonotonicMs(); break;
    case 3: WaitUntil(rest); break;
    case 4: Box(rest); break;
    case 5: Poly(rest, true); break;
    case 6: Poly(rest, false); break;
    case 7: Oval(rest); break;
    case 8: Line(rest); break;
    case 9: Font(rest); break;
    case 10: Text(rest); break;
    case 11: TermCmd(rest); break;
    case 12: Play(rest); break;
    case 13: Image(rest); break;
    case 14: Resources(rest); break;
    case 15: ResourceServer(rest); break;
    case 16: Purge(rest); break;
    case 17: TextFontColor(rest); break;
    case 18: case 19: case 20: case 21: case 22: case 23: case 24: case 25:
        ObjectLine(CommandNumber(word), rest);
        break;
    case 26: ModObject(rest); break;
    case 27: Goto(rest); break;
    case 28: Mode(rest); break;
    case 29: objs_.SetPXTabOrder(rest); break;
    case 30: StartBlock(in); break;
    case 31: Grid(); break;
    default: break;  // not a command of this reader (yet): ignored
    }
}

void InlineScript::FillRect(int x1, int y1, int x2, int y2, int colour)
{
    QImage* b = canvas_.Back;
    if (!b || b->isNull()) return;
    const int l = std::max(0, std::min(x1, x2)), r = std::min(b->width() - 1, std::max(x1, x2));
    const int t = std::max(0, std::min(y1, y2)), bo = std::min(b->height() - 1, std::max(y1, y2));
    if (l > r || t > bo) return;
    const std::uint32_t px = InlinePixel(colour);
    for (int y = t; y <= bo; ++y) {
        auto* line = reinterpret_cast<std::uint32_t*>(b->scanLine(y));
        std::fill(line + l, line + r + 1, px);
    }
}

void InlineScript::Outline(int x1, int y1, int x2, int y2)
{
    if (state_.PenStyle == 5) return;
    const int w = std::max(1, state_.PenWidth);
    const int c = state_.PenColor;
    FillRect(x1, y1, x2, y1 + w - 1, c);
    FillRect(x1, y2 - w + 1, x2, y2, c);
    FillRect(x1, y1, x1 + w - 1, y2, c);
    FillRect(x2 - w + 1, y1, x2, y2, c);
}

void InlineScript::DrawBoxShape(int x1, int y1, int x2, int y2)
{
    TermDrawingState& s = state_;
    if (s.PenWidth == 0 || s.BlendOn) s.PenColor = s.FillColor;
    if (!s.BlendOn) {
        FillRect(x1, y1, x2, y2, s.FillColor);
        Outline(x1, y1, x2, y2);
        return;
    }
    const long long h = static_cast<long long>(y2) - y1;
    s.PenStyle = 5;
    if (h == 0) {  // no height to spread the colours over: one band of the fill colour
        FillRect(x1, y1 - 1, x2, y1, s.FillColor);
        return;
    }
    const int fill = s.FillColor, blend = s.BlendColor;
    float step[3];
    int start[3];
    for (int ch = 0; ch < 3; ++ch) {
        start[ch] = (blend >> (8 * ch)) & 0xFF;
        step[ch] = static_cast<float>(((fill >> (8 * ch)) & 0xFF) - start[ch]) / static_cast<float>(h);
    }
    const int height = canvas_.Back ? canvas_.Back->height() : 0;
    // Only the bands that touch the picture are painted.
    const long long first = std::max(0LL, -static_cast<long long>(y1));
    const long long last = std::min(h, static_cast<long long>(height) - y1 + 1);
    for (long long i = first; i <= last; ++i) {
        int c = 0;
        for (int ch = 0; ch < 3; ++ch)
            c |= std::clamp(InlineNearest(start[ch] + step[ch] * static_cast<float>(i)), 0, 255) << (8 * ch);
        s.FillColor = c;
        FillRect(x1, static_cast<int>(y1 + i - 1), x2, static_cast<int>(y1 + i), c);
    }
    s.FillColor = fill;  // the last band is the requested fill colour
}

void InlineScript::Background(std::string rest)
{
    TermDrawingState& s = state_;
    s.FillColor = 0xFFFFFF;
    s.PenColor = 0xFFFFFF;
    s.PenWidth = 0;
    rest = InlineParams(rest, true);
    do {
        const std::string k = NextToken(rest);
        if (k == "FILL") s.FillColor = InlineNearest(InlineNumber(NextToken(rest)));
        else if (k == "BLEND") s.BlendColor = InlineNearest(InlineNumber(NextToken(rest))), s.BlendOn = true;
        else if (k == "HEIGHT") formHeight_ = InlineNearest(InlineNumber(NextToken(rest)));
        else if (k == "LINES") {
            const long long v = static_cast<long long>(InlineNearest(InlineNumber(NextToken(rest)))) * 16;
            formHeight_ = static_cast<int>(std::clamp<long long>(v, INT_MIN, INT_MAX));
        }
    } while (!rest.empty());
    if (formHeight_ < 600) formHeight_ = 600;
    DrawBoxShape(0, 0, canvas_.InnerWidth, InlineNearest(canvas_.FontScale * formHeight_));
}

// The corners and the options of a box or an oval (BLEND only for a box).
void InlineScript::ReadShape(std::string& rest, int& x1, int& y1, int& x2, int& y2, bool blend)
{
    TermDrawingState& s = state_;
    x1 = Scaled(NextToken(rest));
    y1 = Scaled(NextToken(rest));
    x2 = Scaled(NextToken(rest));
    y2 = Scaled(NextToken(rest));
    while (!rest.empty()) {
        const std::string k = NextToken(rest);
        if (k == "FILL") s.FillColor = InlineNearest(InlineNumber(NextToken(rest)));
        else if (k == "PENWIDTH") s.PenWidth = Scaled(NextToken(rest));
        else if (k == "PENCOLOR") s.PenColor = InlineNearest(InlineNumber(NextToken(rest)));
        else if (blend && k == "BLEND") s.BlendColor = InlineNearest(InlineNumber(NextToken(rest))), s.BlendOn = true;
    }
}

std::string InlineScript::ShapeParams(const std::string& rest)
{
    state_.BlendOn = false;
    state_.PenStyle = 0;
    return InlineParams(rest, true);
}

void InlineScript::Box(std::string rest)
{
    rest = ShapeParams(rest);
    int x1, y1, x2, y2;
    ReadShape(rest, x1, y1, x2, y2, true);
    DrawBoxShape(x1, y1, x2, y2);
}

namespace {

// A painter on the back picture with the run's pen and brush.
void SetUp(QPainter& p, const TermDrawingState& s, bool brush)
{
    p.setRenderHint(QPainter::Antialiasing, false);
    if (s.PenStyle == 5) {
        p.setPen(Qt::NoPen);
    } else {
        QPen pen(Qc(s.PenColor));
        pen.setWidth(forms::PenPixels(s.PenWidth));
        p.setPen(pen);
    }
    p.setBrush(brush ? QBrush(Qc(s.FillColor)) : QBrush(Qt::NoBrush));
}

} // namespace

void InlineScript::Poly(std::string rest, bool closed)
{
    TermDrawingState& s = state_;
    rest = ShapeParams(rest);
    QPolygon& pts = polyPoints_;
    pts.clear();
    std::string k;
    for (;;) {
        k = NextToken(rest);
        double n = InlineNumber(k);
        if (n == 0) break;
        const int x = InlineNearest(canvas_.FontScale * n);
        k = NextToken(rest);
        n = InlineNumber(k);
        if (n == 0) break;
        if (pts.size() < 101) pts << QPoint(x, InlineNearest(canvas_.FontScale * n));
        k.clear();
    }
    for (;;) {  // k is the first option token
        if (closed && k == "FILL") s.FillColor = InlineNearest(InlineNumber(NextToken(rest)));
        else if (k == "PENWIDTH") s.PenWidth = Scaled(NextToken(rest));
        else if (k == "PENCOLOR") s.PenColor = InlineNearest(InlineNumber(NextToken(rest)));
        if (rest.empty()) break;
        k = NextToken(rest);
    }
    if (s.PenWidth == 0) s.PenColor = s.FillColor;
    if (!canvas_.Back || canvas_.Back->isNull() || pts.size() < 2) return;
    QPainter p(canvas_.Back);
    SetUp(p, s, closed);
    if (closed) p.drawPolygon(pts, Qt::OddEvenFill);
    else p.drawPolyline(pts);
}

void InlineScript::Oval(std::string rest)
{
    TermDrawingState& s = state_;
    rest = ShapeParams(rest);
    int x1, y1, x2, y2;
    ReadShape(rest, x1, y1, x2, y2, false);
    if (s.PenWidth == 0) s.PenColor = s.FillColor;
    if (!canvas_.Back || canvas_.Back->isNull()) return;
    QPainter p(canvas_.Back);
    SetUp(p, s, true);
    p.drawEllipse(QRect(QPoint(x1, y1), QPoint(x2 - 1, y2 - 1)));
}

void InlineScript::Line(std::string rest)
{
    TermDrawingState& s = state_;
    rest = InlineParams(rest, true);
    const int x1 = Scaled(NextToken(rest)), y1 = Scaled(NextToken(rest));
    const int x2 = Scaled(NextToken(rest)), y2 = Scaled(NextToken(rest));
    while (!rest.empty()) {
        const std::string k = NextToken(rest);
        if (k == "PENWIDTH") {
            s.PenWidth = Scaled(NextToken(rest));
            if (s.PenWidth == 0) s.PenWidth = 1, s.PenStyle = 5;
            else s.PenStyle = 0;
        } else if (k == "PENCOLOR") {
            s.PenColor = InlineNearest(InlineNumber(NextToken(rest)));
        }
    }
    if (!canvas_.Back || canvas_.Back->isNull() || s.PenStyle == 5) return;
    QPainter p(canvas_.Back);
    SetUp(p, s, false);
    p.drawLine(x1, y1, x2, y2);
}

void InlineScript::Font(std::string rest)
{
    TermDrawingState& s = state_;
    rest = InlineParams(rest, true);
    do {
        const std::string k = NextToken(rest);
        if (FontStyleWord(k, s)) continue;
        if (k == "FACE") s.FontFace = NextToken(rest);
        else if (k == "SIZE") s.FontSize = Scaled(NextToken(rest));
        else if (k == "COLOR") s.FontColor = InlineNearest(InlineNumber(NextToken(rest)));
        else if (k == "SHADOW") {
            s.ShadowXOffset = Scaled(NextToken(rest));
            s.ShadowYOffset = Scaled(NextToken(rest));
            s.ShadowColor = InlineNearest(InlineNumber(NextToken(rest)));
        } else if (k == "NOSHADOW") s.ShadowXOffset = s.ShadowYOffset = s.ShadowColor = 0;
        else if (k == "ANGLE") s.FontAngle = InlineNearest(InlineNumber(NextToken(rest)) * 10);
    } while (!rest.empty());
}

void InlineScript::Text(std::string rest)
{
    TermDrawingState& s = state_;
    rest = InlineParams(rest, false);
    const int x = Scaled(NextToken(rest)), y = Scaled(NextToken(rest));
    // The third token, then the text after the one blank that follows it.
    std::string t = TrimBlanks(rest);
    std::string word, text;
    const auto blank = t.find(' ');
    if (blank == std::string::npos) word = t;
    else word = t.substr(0, blank), text = t.substr(blank + 1);
    const std::string J = UpperAscii(word);
    if (J == "LJ") s.TextAlign = 25;
    else if (J == "RJ") s.TextAlign = 27;
    else if (J == "CJ") s.TextAlign = 31;
    if (!canvas_.Back || canvas_.Back->isNull() || text.empty()) return;
    QFont f(QString::fromStdString(s.FontFace));
    f.setPixelSize(std::max(1, s.FontSize));
    if (s.FontWeight > 0) f.setWeight(static_cast<QFont::Weight>(std::clamp(s.FontWeight, 1, 1000)));
    f.setItalic(s.FontItalic != 0);
    f.setUnderline(s.FontUnderline != 0);
    f.setStrikeOut(s.FontStrikeout != 0);
    const QString q = QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
    QPainter p(canvas_.Back);
    p.setFont(f);
    const QFontMetrics fm(f);
    const auto draw = [&](int px, int py, int colour) {
        p.save();
        p.setPen(Qc(colour));
        int ox = 0, oy = 0;
        if (s.TextAlign == 0) {
            px = 0, py = 0;  // top-left alignment ignores the position
            oy = fm.ascent();
        } else if (s.TextAlign == 27) {
            ox = -fm.horizontalAdvance(q);
        } else if (s.TextAlign == 31) {
            ox = -fm.horizontalAdvance(q) / 2;
        }
        p.translate(px, py);
        if (s.FontAngle != 0) p.rotate(-s.FontAngle / 10.0);
        mv::forms::DrawPainterText(p, QPointF(ox, oy), q);
        p.restore();
    };
    if (s.ShadowXOffset != 0 || s.ShadowYOffset != 0)
        draw(x + s.ShadowXOffset, y + s.ShadowYOffset, s.ShadowColor);
    draw(x, y, s.FontColor);
}

void InlineScript::Grid()
{
    TermDrawingState& s = state_;
    s.PenColor = 0;
    s.PenWidth = 1;
    s.PenStyle = 0;
    if (!canvas_.Back || canvas_.Back->isNull()) {
        s.PenColor = 255;
        return;
    }
    const double k = canvas_.FontScale;
    const int right = InlineNearest(k * 800), bottom = InlineNearest(k * 600);
    for (int pass = 0; pass < 2; ++pass) {
        const int stepSize = pass == 0 ? 10 : 100;
        const int c = pass == 0 ? 0 : 255;
        s.PenColor = c;
        for (int i = stepSize; i <= 800; i += stepSize) {
            const int x = InlineNearest(k * i);
            FillRect(x, 0, x, bottom, c);
        }
        for (int i = stepSize; i <= 600; i += stepSize) {
            const int y = InlineNearest(k * i);
            FillRect(0, y, right, y, c);
        }
    }
}

void InlineScript::WaitUntil(std::string rest)
{
    rest = InlineParams(rest, true);
    const std::string t = NextToken(rest);
    soundWait_ = false;
    if (t == "WAVEDONE" || t == "END" || t == "MIDIDONE") {
        const SoundDevice d = t == "MIDIDONE" ? SoundDevice::Midi : SoundDevice::Wave;
        const long long len = sound_ ? sound_->LengthMs(d) : 0;
        waitTime_ = static_cast<int>(std::clamp<long long>(len, 0, INT_MAX - kSoundGraceMs));
        soundWait_ = true;
    } else {
        waitTime_ = std::max(0, InlineNearest(InlineNumber(t) * 1000));
    }
    scriptWaitActive_ = true;
}

void InlineScript::EndOfScript()
{
    if (transferPending_ || waitTime_ > 0) {
        // The waits are deadlines on the event loop; the run finishes when they end.
        waiting_ = true;
        waitClock_.start();
        waitRun_ = 0;
        lastPoll_ = 0;
        pollTimer_.start();
        return;
    }
    Finish();
}

void InlineScript::PollWait()
{
    if (transferPending_) {
        if (waitClock_.elapsed() < kResourceLimitMs) return;
        transferPending_ = false;
        waitClock_.start();
        waitRun_ = 0;
        lastPoll_ = 0;
    }
    if (waitTime_ > 0) {
        // The wait's own time stands still while the pause button holds the display.
        const long long now = waitClock_.elapsed();
        if (!Paused()) waitRun_ += now - lastPoll_;
        lastPoll_ = now;
        const long long t = waitRun_;
        if (soundWait_) {
            // Ends at the end of play, or at its length and a grace when the
            // device's position does not move (no audio device).
            const long long pos = sound_ ? sound_->PositionMs(SoundDevice::Wave) : 0;
            if (pos < waitTime_ && t < static_cast<long long>(waitTime_) + kSoundGraceMs) return;
        } else if (t < waitTime_) {
            return;
        }
        if (Paused()) return;
    }
    pollTimer_.stop();
    Finish();
}

void InlineScript::PauseChanged(bool paused)
{
    const std::int64_t now = MonotonicMs();
    if (paused) {
        if (pausedAt_ < 0) pausedAt_ = now;
    } else if (pausedAt_ >= 0) {
        markTick_ += now - pausedAt_;
        pausedAt_ = -1;
    }
}

void InlineScript::CancelWait()
{
    if (waiting_) {
        pollTimer_.stop();
        transferPending_ = false;
        Finish(false);
    }
}

void InlineScript::Finish(bool layOut)
{
    const bool waited = waiting_;
    waiting_ = false;
    scriptWaitActive_ = false;
    InlineTerminal* term = canvas_.Term;
    if (term && !term->ModeOn()) layOut = false;
    if (layOut && term) term->ShowBackPicture();
    // Radio groups: the last selected member of each group stays, else the first.
    const int n = objs_.ObjTypeCount()[forms::kRadio];
    if (n > 0 && static_cast<int>(objs_.Radio().size()) > n) {
        std::vector<bool> done(static_cast<size_t>(n) + 1, false);
        for (int i = 1; i <= n; ++i) {
            if (done[static_cast<size_t>(i)]) continue;
            done[static_cast<size_t>(i)] = true;
            auto& first = objs_.Radio()[static_cast<size_t>(i)];
            first.Value = forms::kTrue;
            int sel = i;
            for (int j = i + 1; j <= n; ++j) {
                auto& r = objs_.Radio()[static_cast<size_t>(j)];
                if (done[static_cast<size_t>(j)] || r.Name != first.Name) continue;
                done[static_cast<size_t>(j)] = true;
                if (r.Value == forms::kTrue) {
                    objs_.Radio()[static_cast<size_t>(sel)].Value = forms::kFalse;
                    sel = j;
                }
            }
        }
    }
    if (layOut && n > 0 && drawRadioValues_) drawRadioValues_();
    if (layout_ == 1) {
        if (formHeight_ == 0) formHeight_ = 600;
        const int cell = std::max(1, canvas_.CellHeight);
        const int rows = InlineNearest(canvas_.FontScale * formHeight_ / cell);
        // The form's rows stay inside the back picture and display memory.
        formRows_ = std::clamp(rows, 0, std::min(canvas_.FormBitmapHeight / cell, canvas_.MaxRow));
    }
    if (layOut && term) {
        if (layout_ == 0) {
            term->LayOutWallpaper(rowsOverride_);
        } else if (layout_ == 1) {
            term->LayOutForm(formRows_, widthAtEntry_);
            if (displayObjValues_) displayObjValues_();
        }
    }
    finished_ = true;
    if (onFinished_) onFinished_();
    if (waited && layOut && waitEnded_) waitEnded_();
}

} // namespace mv
