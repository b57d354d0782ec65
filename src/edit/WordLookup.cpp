// The double click in the terminal picture: the blank-delimited word under
// the mouse becomes the selection, and a web address for it is opened, from
// the lookup table that config/searchvaluesfile.txt names or from an address
// in the word itself.
//
// Only http and https addresses are opened, through the platform's openUrl
// (never a shell); the screen text appended to a table target is
// percent-encoded. A table target of another kind opens only as it stands,
// when nothing is appended to it.
#include "edit/Edit.h"

#include "display/DisplayMemory.h"
#include "platform/Platform.h"
#include "display/Rendering.h"
#include "forms_inline/InlineGates.h"
#include "keyboard/Keyboard.h"
#include "shell/ProgramFiles.h"

#include <algorithm>
#include <fstream>

namespace mv {

namespace {

std::string Upper(std::string s)
{
    for (char& ch : s) {
        const unsigned char u = static_cast<unsigned char>(ch);
        if ((u >= 'a' && u <= 'z') || (u >= 0xE0 && u <= 0xFE && u != 0xF7)) ch = static_cast<char>(u - 32);
    }
    return s;
}

bool StartsWithNoCase(const std::string& s, const std::string& prefix)
{
    return s.size() >= prefix.size() && Upper(s.substr(0, prefix.size())) == Upper(prefix);
}

bool WebAddress(const std::string& s) { return StartsWithNoCase(s, "http://") || StartsWithNoCase(s, "https://"); }

std::string PercentEncode(const std::string& s)
{
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (unsigned char u : s) {
        if ((u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == '-' || u == '.' || u == '_' || u == '~') {
            out += static_cast<char>(u);
        } else {
            out += '%';
            out += hex[u >> 4];
            out += hex[u & 15];
        }
    }
    return out;
}

void StripLineEnd(std::string& s)
{
    while (!s.empty() && (s.back() == '\r' || s.back() == '\n')) s.pop_back();
}

} // namespace

std::string Edit::LookupAddress(const std::string& target, const std::string& appended)
{
    if (WebAddress(target)) return target + PercentEncode(appended);
    if (appended.empty() && !target.empty()) return target;
    return {};
}

void Edit::TerminalWindow_DblClick()
{
    Keyboard& kb = *links_.keyboard;
    if (kb.ExtendCharState() != 0) return;
    selectHighlight_ = false;
    if (lastMouseButton_ == 2) {
        PasteSelection_Click();
        return;
    }
    if (lastMouseButton_ != 1) return;
    dblClickHandled_ = true;
    // On a form's object, or left of or above the text, the double click ends here.
    if (links_.formPointer->DoubleClickTaken(static_cast<float>(mouseDownX_ + links_.picture->TextOriginX()),
                                             static_cast<float>(mouseDownY_ + links_.picture->TextOriginY())))
        return;
    lastLookupAddress_.clear();

    DisplayMemory& m = *links_.mem;
    const Rendering& r = *links_.picture;
    const int cw = std::max(1, r.CellWidth()), ch = std::max(1, r.CellHeight());
    const int c = std::clamp(mouseDownX_ / cw, 0, std::max(0, r.VisibleCols() - 1)) + r.LeftCol();
    const int line = std::clamp(mouseDownY_ / ch, 0, std::max(0, r.ScreenRows() - 1));
    m.SetCurRow(line);
    m.SetNewCurRow();
    const int row = m.RowOfLine(line);
    const bool past = ((row - m.FirstRow() + m.MaxRow() + 1) % (m.MaxRow() + 1)) > ((m.LastRow() - m.FirstRow() + m.MaxRow() + 1) % (m.MaxRow() + 1));
    std::string word;
    std::string text;
    auto clearSelection = [&] {
        selectStartRow_ = selectStartCol_ = selectEndRow_ = selectEndCol_ = -2;
        selectDirection_ = 0;
        selectActive_ = false;
    };
    if (past) {
        clearSelection();
    } else {
        text = m.TextBuf1()[static_cast<std::size_t>(row)];
        selectStartRow_ = selectEndRow_ = row;
        if (static_cast<int>(text.size()) > c && text[static_cast<std::size_t>(c)] != ' ') {
            const std::size_t lb = text.rfind(' ', static_cast<std::size_t>(c));
            const std::size_t rb = text.find(' ', static_cast<std::size_t>(c));
            const int first = lb == std::string::npos ? 0 : static_cast<int>(lb) + 1;
            const int last = rb == std::string::npos ? static_cast<int>(text.size()) - 1 : static_cast<int>(rb) - 1;
            selectStartCol_ = first;
            selectEndCol_ = last;
            m.SetCurCol(first);
            selectActive_ = true;
            selectDirection_ = 1;
            word = text.substr(static_cast<std::size_t>(first), static_cast<std::size_t>(last - first + 1));
            FullRepaint();
        } else {
            clearSelection();
        }
    }

    bool opened = false;
    auto open = [&](const std::string& address) {
        if (address.empty()) return;
        lastLookupAddress_ = address;
        // An address with a scheme goes to the desktop as an address, a
        // plain path (a table target as it stands) as a file.
        const std::size_t colon = address.find(':');
        const bool scheme = colon != std::string::npos && colon > 0 && address.find('/') > colon;
        if (scheme) {
            platform_.openUrl(address);
        } else {
            platform_.openFile(address);
        }
        opened = true;
    };

    // The lookup table: key|target lines; the first key found in the row
    // whose run covers the click wins.
    if (!text.empty()) {
        std::ifstream pointer(links_.folders->ProgramFolder() + "/config/searchvaluesfile.txt", std::ios::binary);
        std::string tablePath;
        if (pointer && std::getline(pointer, tablePath)) {
            StripLineEnd(tablePath);
            std::ifstream table(tablePath, std::ios::binary);
            const std::string upperRow = Upper(text);
            std::string entry;
            bool matched = false;
            while (table && !matched && std::getline(table, entry)) {
                StripLineEnd(entry);
                const std::size_t bar = entry.find('|');
                if (bar == std::string::npos || bar == 0) continue;
                const std::string key = Upper(entry.substr(0, bar));
                const std::string target = entry.substr(bar + 1);
                for (std::size_t p0 = upperRow.find(key); p0 != std::string::npos; p0 = upperRow.find(key, p0 + 1)) {
                    const int p = static_cast<int>(p0) + 1;  // 1-based
                    if (p > c + 1) break;
                    const std::size_t blank = text.find(' ', p0 + key.size());
                    const int runEnd = blank == std::string::npos ? static_cast<int>(text.size()) : static_cast<int>(blank);
                    if (runEnd >= c + 1) {
                        const std::string appended = text.substr(p0 + key.size(), static_cast<std::size_t>(runEnd) - (p0 + key.size()));
                        matched = true;
                        open(LookupAddress(target, appended));
                        break;
                    }
                }
            }
        }
    }
    // An address in the word itself, from its scheme on.
    if (!opened && !word.empty()) {
        const std::string up = Upper(word);
        std::size_t at = up.find("HTTP://");
        const std::size_t s = up.find("HTTPS://");
        if (s != std::string::npos && (at == std::string::npos || s < at)) at = s;
        if (at != std::string::npos) open(word.substr(at));
    }
    if (opened) selectActive_ = false;
    else EnableSelectionItems(selectActive_);
}

} // namespace mv
