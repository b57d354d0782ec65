// Terminal, sound, image and resource commands of the script reader of the
// forms drawn into the terminal window.

#include "forms_inline/BlendImage.h"
#include "forms_inline/InlineScript.h"

#include "forms/CacheName.h"
#include "forms/ScriptText.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QPainter>

#include <algorithm>
#include <climits>
#include <optional>

namespace mv {

using forms::FindCacheFile;
using forms::NextToken;

namespace {

// Carries out the script commands that change the terminal's look, play sounds, draw pictures, and
// fetch or delete cache files. Each command gets its parameters as text and takes tokens off the
// front until none are left, so a keyword has to consume its own value to keep the rest in step.
// Files are reached through CachePath, and a name it does not find is passed over. Resources only
// collects names; ResourceServer later asks for them and keeps transferPending_ set until the
// fetch ends.
int Colour(std::string& rest)
{
    return InlineNearest(InlineNumber(NextToken(rest)));
}

// The full path of a plain file of the cache folder, matched without regard
// to case; nothing for any other name.
std::optional<std::string> CachePath(const std::string& folder, const std::string& name)
{
    const auto found = FindCacheFile(folder, name);
    if (!found) return std::nullopt;
    // Joins the name as the folder spells it, not as the script does, so the file also opens where
    // names are case-sensitive.
    return folder + "/" + *found;
}

// A picture larger than this in either direction is not drawn.
constexpr int kMaxImageSide = 16384;

} // namespace

void InlineScript::TermCmd(std::string rest)
{
    rest = InlineParams(rest, true);
    InlineTerminal* t = canvas_.Term;
    do {
        const std::string k = NextToken(rest);
        // The value of these two is read and dropped; left in place, it would be taken for the
        // next keyword.
        if (k == "FONT" || k == "SIZE") NextToken(rest);
        else if (k == "FULLBRIGHT") { const int c = Colour(rest); if (t) t->SetTextColor(c); }
        else if (k == "HALFBRIGHT") { const int c = Colour(rest); if (t) t->SetHalfBrightColor(c); }
        else if (k == "NOCOLOR") { const int c = Colour(rest); if (t) t->SetBackColor(c); }
        else if (k == "ROWS") rowsOverride_ = InlineNearest(InlineNumber(NextToken(rest)));
        else if (k == "WIDTH") { const int n = InlineNearest(InlineNumber(NextToken(rest))); if (t) t->SetVisibleCols(n); }
        else if (k == "XOFFSET") { const int x = Scaled(NextToken(rest)); if (t) t->SetTextOrigin(x, t->TextOriginY()); }
        else if (k == "YOFFSET") { const int y = Scaled(NextToken(rest)); if (t) t->SetTextOrigin(t->TextOriginX(), y); }
    } while (!rest.empty());
}

void InlineScript::TextFontColor(std::string rest)
{
    rest = InlineParams(rest, true);
    const std::string tok = NextToken(rest);
    if (tok.empty()) return;
    const int c = InlineNearest(InlineNumber(tok));
    if (canvas_.Term) {
        canvas_.Term->SetCurTextColor(c);
        canvas_.Term->SetTextColor(c);
    }
}

void InlineScript::Play(std::string rest)
{
    rest = InlineParams(rest, true);
    const std::string file = NextToken(rest);
    const auto dot = file.rfind('.');
    // The part after the last dot decides the device: A.B.WAV goes to Wave, and a name without a
    // dot ends the command.
    const std::string type = dot == std::string::npos ? std::string() : file.substr(dot + 1);
    SoundDevice d;
    if (type == "WAV") d = SoundDevice::Wave;
    else if (type == "MID") d = SoundDevice::Midi;
    else return;
    double delay = 1;
    while (!rest.empty()) {
        const std::string k = NextToken(rest);
        if (k == "DELAY") delay = InlineNumber(NextToken(rest)) * 1000;
    }
    int& interval = d == SoundDevice::Wave ? waveTimerInterval_ : midiTimerInterval_;
    interval = InlineNearest(delay);
    // Only a plain file of the cache folder is played.
    const auto path = CachePath(canvas_.CacheFolder, file);
    if (sound_ && path) {
        // Closes only the device about to be used. As this happens after the file was found, a
        // wrong name does not cut off a sound already playing.
        sound_->Close(d);
        sound_->Open(d, *path);
        sound_->Play(d);  // playback starts at once; the delay only arms the timer
    }
    interval = 0;
}

void InlineScript::Image(std::string rest)
{
    const double fs = canvas_.FontScale;
    double xs = fs, ys = fs, sc = fs;
    int mx = -1, my = -1, transparency = 0;
    rest = InlineParams(rest, true);
    const int x = Scaled(NextToken(rest)), y = Scaled(NextToken(rest));
    const std::string file = NextToken(rest);
    while (!rest.empty()) {
        const std::string k = NextToken(rest);
        if (k == "TRANSPARENCY") transparency = InlineNearest(InlineNumber(NextToken(rest)));
        else if (k == "XSIZE") xs = fs * InlineNumber(NextToken(rest));
        else if (k == "YSIZE") ys = fs * InlineNumber(NextToken(rest));
        else if (k == "SIZE") sc = fs * InlineNumber(NextToken(rest));
        else if (k == "MASK") {
            mx = Scaled(NextToken(rest));
            my = Scaled(NextToken(rest));
        }
    }
    // A SIZE that changes the scale overrides XSIZE and YSIZE: with a font scale of 1.5, SIZE 2
    // makes both 3. SIZE 1 leaves sc equal to fs, so the separate factors stand.
    if (sc != fs) xs = ys = sc;
    QImage* back = canvas_.Back;
    if (!back || back->isNull()) return;
    const auto path = CachePath(canvas_.CacheFolder, file);
    if (!path) return;
    QImage picture(QString::fromStdString(*path));
    if (picture.isNull()) return;
    const int w = InlineNearest(xs * picture.width() + 0.5), h = InlineNearest(ys * picture.height() + 0.5);
    // Tested before scaling, so an oversized picture is never allocated: 2000 pixels at a scale of
    // 10 exceed the limit and nothing is drawn.
    if (w <= 0 || h <= 0 || w > kMaxImageSide || h > kMaxImageSide) return;
    // The fast transformation does not smooth, so no in-between colours arise and the key colour
    // can still be matched exactly in BlendImage.
    QImage stretched = picture.scaled(w, h, Qt::IgnoreAspectRatio, Qt::FastTransformation)
                           .convertToFormat(QImage::Format_RGB32);
    // Without MASK mx stays -1 and the picture is drawn opaque, whatever TRANSPARENCY says. Only
    // the column is tested: a row outside the picture gives no key colour, but the mixing still
    // takes place.
    if (mx < 1) {
        QPainter p(back);
        p.drawImage(x, y, stretched);
    } else {
        BlendImage(*back, x, y, w, h, stretched, mx, my, transparency);
    }
}

void InlineScript::Resources(std::string rest)
{
    rest = InlineParams(rest, false);
    for (;;) {
        const std::string t = NextToken(rest);
        if (t.empty()) break;
        // The list grows over several commands and ResourceServer does not empty it, so a second
        // server is asked for the earlier names too.
        resourceList_ += t + " ";
    }
}

void InlineScript::ResourceServer(std::string rest)
{
    ResourceRequest r;
    rest = InlineParams(rest, false);
    r.Server = NextToken(rest);
    while (!rest.empty()) {
        // Only the keyword is put in upper case; user and password are stored as read.
        const std::string k = forms::UpperAscii(NextToken(rest));
        if (k == "PORT") {
            const int p = InlineNearest(InlineNumber(NextToken(rest)));
            // A refused port leaves the request's default in place.
            if (forms::ServerPortAllowed(p)) r.Port = p;
        } else if (k == "PASSIVE") {
            r.Passive = true;
        } else if (k == "USER") {
            r.User = NextToken(rest);
        } else if (k == "PASSWORD") {
            r.Password = NextToken(rest);
        }
    }
    r.ResourceList = resourceList_;
    r.CacheFolder = canvas_.CacheFolder;
    transferPending_ = false;
    if (r.Server.empty() || resourceList_.empty() || !fetch_) return;
    // The fetch runs in this process; the end of the run waits for it. A
    // fetch with nothing to do reports its end inside Start.
    transferPending_ = true;
    // The flag is set before Start because a callback run inside it would otherwise be
    // overwritten, leaving the run waiting for nothing. The callback ignores its result, so a
    // failed fetch ends the wait too, and a refused start clears the flag here.
    if (!fetch_->Start(r, [this](bool) { transferPending_ = false; })) transferPending_ = false;
}

void InlineScript::Purge(std::string rest)
{
    rest = InlineParams(rest, false);
    while (!rest.empty()) {
        const std::string file = NextToken(rest);
        const std::string stamp = NextToken(rest);
        const auto path = CachePath(canvas_.CacheFolder, file);
        // Name and stamp have both been read by now, so skipping a file keeps the pairs aligned.
        if (!path) continue;
        const QFileInfo info(QString::fromStdString(*path));
        // Fixed-width fields from year down to minute form a 12-digit number whose order is the
        // order in time, and a double holds it exactly. A file changed in the same minute as the
        // stamp is kept, as the comparison is strict.
        const double when = info.lastModified().toString(QStringLiteral("yyyyMMddhhmm")).toDouble();
        if (when < InlineNumber(stamp)) QFile::remove(info.filePath());
    }
}

} // namespace mv
