/*
 * Keeps the picture of a progress window in one view record and hands the whole record to the port
 * whenever a step changes it. For a file, StartFile resets the texts and the size, StartTransfer
 * fixes the starting tick, ProtocolLine or Header supplies the size, and Transfer measures the
 * arrived bytes against it. A total size of 0 stands for unknown throughout, so Transfer can
 * report an end or an overrun only after a size was read.
 */
#include "forms/ResourceLoader.h"

#include <cctype>
#include <limits>

namespace mv::forms {

namespace {

// num / den rounded to the nearest whole number, an exact half to the even one.
std::int64_t DivideHalfEven(std::int64_t num, std::int64_t den)
{
    // Needs den above 0 and num not negative, since integer division truncates toward zero. 25 /
    // 10 leaves q = 2 and r = 5, a half on an even q, so 2; 35 / 10 gives 4.
    std::int64_t q = num / den;
    const std::int64_t r = num % den;
    if (2 * r > den || (2 * r == den && (q & 1))) ++q;
    return q;
}

std::string Trim(const std::string& s)
{
    const auto b = s.find_first_not_of(' ');
    if (b == std::string::npos) return {};
    return s.substr(b, s.find_last_not_of(' ') - b + 1);
}

// The leading whole number of text (digits, an optional fraction rounded
// half to even); nothing when it does not begin with a digit or is too large.
bool LeadingWhole(const std::string& text, std::int64_t& out)
{
    std::size_t i = 0;
    std::int64_t v = 0;
    if (text.empty() || !std::isdigit(static_cast<unsigned char>(text[0]))) return false;
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
        // Stops before v * 10 plus a digit could pass the 64-bit range.
        if (v > (std::numeric_limits<std::int64_t>::max() - 9) / 10) return false;
        v = v * 10 + (text[i] - '0');
    }
    // A point with no digit after it is ignored. "2.5" stays 2, "3.5" gives 4, and "2.51" gives 3
    // because a later nonzero digit puts it beyond the half.
    if (i + 1 < text.size() && text[i] == '.' && std::isdigit(static_cast<unsigned char>(text[i + 1]))) {
        const int first = text[i + 1] - '0';
        bool beyond = false;
        for (std::size_t j = i + 2; j < text.size() && std::isdigit(static_cast<unsigned char>(text[j])); ++j)
            if (text[j] != '0') beyond = true;
        if (first > 5 || (first == 5 && (beyond || (v & 1)))) ++v;
    }
    out = v;
    return true;
}

} // namespace

void PlaceOver(const WindowPlace& forms, int ownWidth, int ownHeight, int& left, int& top)
{
    left = forms.Left + (forms.Width - ownWidth) / 2;
    top = forms.Top + (forms.Height - ownHeight) / (forms.Visible ? 2 : 3);
}

std::int64_t ResourceLoader::Rate(std::int64_t bytes, std::uint32_t elapsedMs)
{
    if (elapsedMs == 0) elapsedMs = 1;
    if (bytes < 0) bytes = 0;
    return DivideHalfEven(bytes * 1000, elapsedMs);
}

std::string ResourceLoader::KbpsText(std::int64_t bytesPerSecond)
{
    // Works in tenths of a kilobit: 1234 bytes per second are 9872 bits, 99 tenths, "9.9". A zero
    // tenth is left out, so 1250 gives "10".
    const std::int64_t tenths = DivideHalfEven(bytesPerSecond * 8, 100);
    std::string out = std::to_string(tenths / 10);
    if (tenths % 10) out += "." + std::to_string(tenths % 10);
    return out;
}

std::string ResourceLoader::LengthText(std::int64_t bytes)
{
    return " " + std::to_string(DivideHalfEven(bytes, 1000)) + " Kbytes";
}

void ResourceLoader::Load(const WindowPlace& forms)
{
    // The fresh view is not pushed here; the window first receives it with the next step that
    // pushes. The handler holds this, so it has to be removed before the loader goes.
    view_ = {};
    loaded_ = true;
    port_.Load(forms);
    port_.SetCloseHandler([this] { return CloseRequested(); });
}

void ResourceLoader::StartFile(int i, int n, const std::string& name)
{
    view_.Text.clear();
    view_.Bytes.clear();
    transferTotalSize_ = 0;
    view_.Text = "File: " + name;
    view_.ProgressWidth = 0;
    // The constants are doubles, so the division keeps its fraction: file 1 of 4 ends the line at
    // 120 + 4200 / 4 = 1170.
    if (n > 0) view_.FilesBarX2 = kFilesBarStartTwips + kFilesBarSpanTwips * i / n;
    Push();
}

void ResourceLoader::ShowIfHidden()
{
    if (!port_.IsVisible()) port_.Show();
}

void ResourceLoader::StartTransfer(std::uint32_t tick)
{
    transferStartTime_ = tick;
    view_.ProgressWidth = 0;
    Push();
}

void ResourceLoader::SetSize(std::int64_t bytes)
{
    transferTotalSize_ = bytes;
    view_.Length = LengthText(bytes);
    Push();
}

void ResourceLoader::ProtocolLine(const std::string& line)
{
    if (line.compare(0, 4, "213 ") != 0) return;
    // Cleared before parsing, so a reply without a usable number leaves the size unknown.
    transferTotalSize_ = 0;
    std::string text = line;
    // Each pass drops the text up to the first blank until a word begins with a digit. It ends
    // because every pass shortens the text, and a text without a blank returns.
    do {
        const auto blank = text.find(' ');
        if (blank == std::string::npos) return;
        text = Trim(text.substr(blank));
    } while (text.empty() || !std::isdigit(static_cast<unsigned char>(text[0])));
    std::int64_t size = 0;
    if (LeadingWhole(text, size)) SetSize(size);
}

void ResourceLoader::Header(const std::string& name, const std::string& value)
{
    std::string upper = name;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (upper != "CONTENT-LENGTH") return;
    // Only a plain whole number is a size; anything else leaves it unknown.
    const std::string v = Trim(value);
    std::int64_t size = 0;
    if (v.empty() || v.find_first_not_of("0123456789") != std::string::npos || !LeadingWhole(v, size)) return;
    SetSize(size);
}

ResourceLoader::Progress ResourceLoader::Transfer(std::int64_t bytes, std::uint32_t tick)
{
    // Unsigned subtraction stays right when the tick counter wraps. The added 1 makes a start at
    // 1000 and a tick of 1999 count as 1000 ms.
    transferRate_ = Rate(bytes, tick - transferStartTime_ + 1);
    // Without a size there is nothing to compare, so the view stays as it is.
    if (transferTotalSize_ == 0) return Progress::Going;
    view_.Bytes = "caching " + std::to_string(bytes) + " of " + std::to_string(transferTotalSize_) + " bytes at " +
                  KbpsText(transferRate_) + " Kbps";
    view_.ProgressWidth = static_cast<double>(bytes) / static_cast<double>(transferTotalSize_) * kProgressFullTwips;
    Push();
    if (bytes == transferTotalSize_) return Progress::Complete;
    if (bytes > transferTotalSize_) return Progress::Overrun;
    return Progress::Going;
}

void ResourceLoader::Failed(const std::string& description)
{
    view_.Bytes = description;
    Push();
}

void ResourceLoader::EndFile()
{
    // Only the bar is reset; a failure's description stays readable until the next StartFile.
    view_.ProgressWidth = 0;
    Push();
}

bool ResourceLoader::CloseRequested()
{
    // A refused close leaves the window up with its progress: the warning
    // says why, and the download goes on in view.
    const bool allowed = resourceDownloadDone_;
    if (!allowed)
        port_.Warn("Improper Exit Warning",
                   "Please allow all the files to download;\rthen, you can exit MVForms gracefully.\r");
    return allowed;
}

void ResourceLoader::Unload()
{
    // Makes a second call harmless. The close handler is dropped before the port unloads, so a
    // close during that step cannot be refused by CloseRequested.
    if (!loaded_) return;
    loaded_ = false;
    port_.SetCloseHandler({});
    port_.Unload();
}

} // namespace mv::forms
