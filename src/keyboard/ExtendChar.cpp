// Extended national characters: the variant cycles by keyboard language and
// host character set, the F9 entry and the step for a typed character.

#include "display/Rendering.h"
#include "host/Roman8.h"
#include "keyboard/ExtendCharCycles.h"
#include "keyboard/FunctionKeys.h"
#include "keyboard/Keyboard.h"
#include "comm/Comm.h"
#include "host/HostInput.h"
#include "host/HostStream.h"
#include "settings/Settings.h"

#include <algorithm>
#include <cctype>

namespace mv {

namespace {

// One character and its variants in the order in which they are offered. The codes are those
// before ExtendCharStep converts them for a Roman-8 host, so the two lists differ in which
// variants exist, not in how they are encoded.
struct Cycle {
    int base;
    std::vector<int> roman8;  // empty: no variants for that host set
    std::vector<int> latin1;
};

// The base cycles.
const std::vector<Cycle>& BaseCycles()
{
    // The table built from these holds one successor per code, so within one host set a code may
    // stand in only one cycle. Under Latin-1, base 45 runs 45, 150, 151, 172 and back to 45; its
    // empty Roman-8 list leaves it without variants.
    static const std::vector<Cycle> c = {
        {33, {161}, {161}},
        {34, {171, 187}, {147, 148, 171, 187, 132}},
        {36, {128, 163, 162, 165, 131}, {128, 163, 162, 165, 164, 131}},
        {37, {}, {137}},
        {39, {}, {145, 146, 139, 155, 130}},
        {42, {176}, {215, 176}},
        {43, {177}, {177}},
        {45, {}, {150, 151, 172}},
        {46, {}, {133, 183, 149}},
        {47, {}, {247}},
        {49, {188, 189}, {185, 188, 189}},
        {50, {}, {178}},
        {51, {190}, {179, 190}},
        {63, {191}, {191}},
        {64, {}, {169, 174, 153}},
        {65, {193, 192, 194, 196, 195, 197, 198}, {193, 192, 194, 196, 195, 197, 198}},
        {67, {199}, {199}},
        {69, {201, 200, 202, 203}, {201, 200, 202, 203}},
        {73, {205, 204, 206, 207}, {205, 204, 206, 207}},
        {78, {209}, {209}},
        {79, {211, 210, 212, 214, 213, 216}, {211, 210, 212, 214, 213, 216, 140}},
        {80, {182}, {182}},
        {83, {138, 167}, {138, 167}},
        {84, {208, 222}, {208, 222}},
        {85, {218, 217, 219, 220}, {218, 217, 219, 220}},
        {89, {159}, {159}},
        {90, {}, {142}},
        {95, {175}, {175}},
        {97, {225, 224, 226, 228, 227, 229, 230, 170}, {225, 224, 226, 228, 227, 229, 230, 170}},
        {99, {231}, {231}},
        {101, {233, 232, 234, 235}, {233, 232, 234, 235}},
        {105, {237, 236, 238, 239}, {237, 236, 238, 239}},
        {109, {181}, {181}},
        {110, {241}, {241}},
        {111, {243, 242, 244, 246, 245, 248, 186}, {243, 242, 244, 246, 245, 248, 156, 186}},
        {115, {154, 223}, {154, 223}},
        {116, {240, 254}, {240, 254}},
        {117, {250, 249, 251, 252}, {250, 249, 251, 252}},
        {121, {253}, {253}},
        {122, {}, {158}},
        {124, {}, {166, 134, 135}},
    };
    return c;
}

// Replaces only the cycles of the characters it lists; the others keep their base cycle. Names
// must be in capitals, because the setting is turned to capitals before the comparison.
struct LanguageCycles {
    std::vector<std::string> names;
    std::vector<std::pair<int, std::vector<int>>> cycles;  // Latin-1 host; Roman-8 drops 140 and 156
};

const std::vector<LanguageCycles>& Languages()
{
    // The order decides how many key presses a variant takes: for "s" the base cycle offers 154
    // first, GERMAN offers 223 first.
    static const std::vector<LanguageCycles> l = {
        {{"DUTCH", "FINNISH"},
         {{'A', {196, 193, 192, 194, 195, 197, 198}},
          {'E', {203, 201, 200, 202}},
          {'I', {207, 205, 204, 206}},
          {'O', {214, 211, 210, 212, 213, 216, 140}},
          {'U', {220, 218, 217, 219}},
          {'a', {228, 225, 224, 226, 227, 229, 230, 170}},
          {'e', {235, 233, 232, 234}},
          {'i', {239, 237, 236, 238}},
          {'o', {246, 243, 242, 244, 245, 248, 156, 186}},
          {'u', {252, 250, 249, 251}}}},
        {{"GERMAN"},
         {{'A', {196, 194, 193, 192, 195, 197, 198}},
          {'E', {203, 202, 201, 200}},
          {'I', {207, 206, 205, 204}},
          {'O', {214, 212, 211, 210, 213, 216, 140}},
          {'U', {220, 219, 218, 217}},
          {'a', {228, 226, 225, 224, 227, 229, 230, 170}},
          {'e', {235, 234, 233, 232}},
          {'i', {239, 238, 237, 236}},
          {'o', {246, 244, 243, 242, 245, 248, 156, 186}},
          {'u', {252, 251, 250, 249}},
          {'s', {223, 154}}}},
        {{"NORWEGIAN", "DANISH"},
         {{'A', {197, 196, 198, 194, 193, 192, 195}},
          {'E', {203, 202, 201, 200}},
          {'I', {207, 206, 205, 204}},
          {'O', {216, 214, 140, 212, 211, 210, 213}},
          {'U', {220, 219, 218, 217}},
          {'a', {229, 228, 230, 226, 225, 224, 227, 170}},
          {'e', {235, 234, 233, 232}},
          {'i', {239, 238, 237, 236}},
          {'o', {248, 246, 156, 244, 243, 242, 245, 186}},
          {'u', {252, 251, 250, 249}}}},
        {{"HUNGARIAN"},
         {{'A', {193, 196, 194, 192, 195, 197, 198}},
          {'E', {201, 203, 202, 200}},
          {'I', {205, 207, 206, 204}},
          {'O', {211, 214, 212, 210, 213, 216, 140}},
          {'U', {218, 220, 219, 217}},
          {'a', {225, 228, 226, 224, 227, 229, 230, 170}},
          {'e', {233, 235, 234, 232}},
          {'i', {237, 239, 238, 236}},
          {'o', {243, 246, 244, 242, 245, 248, 156, 186}},
          {'u', {250, 252, 251, 249}}}},
        {{"SWEDISH"},
         {{'A', {196, 193, 192, 194, 197, 198, 195}},
          {'E', {203, 201, 200, 202}},
          {'I', {207, 205, 204, 206}},
          {'O', {214, 211, 210, 212, 216, 140, 213}},
          {'U', {220, 218, 217, 219}},
          {'a', {228, 225, 224, 226, 229, 230, 227, 170}},
          {'e', {235, 233, 232, 234}},
          {'i', {239, 237, 236, 238}},
          {'o', {246, 243, 242, 244, 248, 156, 245, 186}},
          {'u', {252, 250, 249, 251}}}},
        {{"PORTUGESE"},
         {{'a', {225, 224, 226, 228, 227, 170, 229, 230}},
          {'o', {243, 242, 244, 246, 245, 186, 248, 156}}}},
    };
    return l;
}

// Links the codes into a ring in which each entry holds the next code and the last variant leads
// back to the base: base 33 with {161} gives table[33] = 161 and table[161] = 33. With no variants
// the entry stays 0, which readers of the table take as "none". Codes must lie within 0 to 256.
void EnterCycle(std::array<int, 257>& table, int base, const std::vector<int>& variants)
{
    if (variants.empty()) return;
    int prev = base;
    for (int v : variants) {
        table[static_cast<std::size_t>(prev)] = v;
        prev = v;
    }
    table[static_cast<std::size_t>(prev)] = base;
}

} // namespace

// Any host set other than exactly "Roman8" gets the Latin-1 cycles, and an unlisted language gets
// the base cycles alone.
std::array<int, 257> BuildExtendCharTable(const std::string& language, const std::string& hostCharacterSet)
{
    std::array<int, 257> table{};
    const bool roman8 = hostCharacterSet == "Roman8";
    for (const Cycle& c : BaseCycles()) EnterCycle(table, c.base, roman8 ? c.roman8 : c.latin1);
    std::string upper = language;
    std::transform(upper.begin(), upper.end(), upper.begin(),
                   [](unsigned char ch) { return static_cast<char>(std::toupper(ch)); });
    for (const LanguageCycles& l : Languages()) {
        if (std::find(l.names.begin(), l.names.end(), upper) == l.names.end()) continue;
        for (const auto& [base, variants] : l.cycles) {
            // The language's cycle replaces the base one of the same character.
            int v = table[static_cast<std::size_t>(base)];
            // The old ring is followed and cleared link by link, so that no code of it keeps a
            // successor the new ring does not set. A 0 or the return to base ends the walk; the
            // guard stops it should the links never lead back.
            for (int guard = 0; v != 0 && v != base && guard < 256; ++guard) {
                const int next = table[static_cast<std::size_t>(v)];
                table[static_cast<std::size_t>(v)] = 0;
                v = next;
            }
            table[static_cast<std::size_t>(base)] = 0;
            std::vector<int> list = variants;
            if (roman8) std::erase_if(list, [](int x) { return x == 140 || x == 156; });
            EnterCycle(table, base, list);
        }
    }
    return table;
}

// The table reflects both settings as they stand at this call, so a later change of either needs
// another call to show in it.
void Keyboard::InitExtendChar()
{
    extendCharTable_ = BuildExtendCharTable(links_.prefs->Language(), links_.prefs->HostCharacterSet());
}

// Puts back the label colour that ExtendCharKey saved, so it may run only after an entry was
// opened there.
void Keyboard::EndExtendEntry()
{
    extendCharState_ = 0;
    extendCharCode_ = -1;
    links_.view->SetKeyLabelColor(8, extendKeyLabelColor_);
}

// Acts only when a variant has been chosen. The code is copied first because closing the entry
// sets it to -1, and the entry is closed first so that the character is handed on in state 0.
void Keyboard::TurnOffExtendCharMode()
{
    if (extendCharCode_ < 0) return;
    int variant = extendCharCode_;
    EndExtendEntry();
    DisplayInputChar(variant);
}

// The first press opens the entry (state 1). A second press closes it again if no variant has been
// chosen; otherwise it sets state 2 and hands on the chosen variant, which ExtendCharStep then
// passes through as an ordinary character.
void Keyboard::ExtendCharKey()
{
    Rendering& rd = *links_.view;
    if (extendCharState_ == 0) {
        // The colour has to be saved before the next line overwrites it, since EndExtendEntry
        // restores it from here.
        extendKeyLabelColor_ = rd.CntlLabel1()[8].ForeColor;
        rd.SetKeyLabelColor(8, 0xFF0000);
        extendCharState_ = 1;
        extendCharCode_ = -1;
    } else if (extendCharCode_ < 0) {
        EndExtendEntry();
    } else {
        extendCharState_ = 2;
        int variant = extendCharCode_;
        DisplayInputChar(variant);
    }
    rd.RequestRepaint();
}

// Result 0 means no variant was taken: no entry is open, a first variant was only offered, or the
// character has none. -1 means a control key ended the entry without a variant. Any other result
// is a character code, in the form before the Roman-8 conversion, which applies only to what is
// shown.
int Keyboard::ExtendCharStep(int& KeyAscii)
{
    Comm& comm = *links_.line;
    HostStream& h = *links_.host;
    const int mode = links_.fkeys->XmitMode();
    const bool echo = comm.LocalEchoRule();
    auto conv = [this](int code) {
        if (links_.prefs->HostCharacterSet() == "Roman8" && code > 127 && code <= 256)
            return Latin1ToRoman8Table[static_cast<std::size_t>(code)];
        return code;
    };
    auto chr = [](int code) { return std::string(1, static_cast<char>(code)); };
    const std::string lineEnd = comm.AutoLF() ? "\r\n" : "\r";
    auto show = [&](const std::string& s) {
        links_.input->AppendLocal(s);
        h.PollingCommBuffer();
    };

    // In states 2 and 3 the character is already decided and is only shown. In remote mode with
    // the low three mode bits clear it needs local echo, and then state 2 leaves it in the buffer
    // while state 3 also has it processed at once.
    if (extendCharState_ == 2 || extendCharState_ == 3) {
        const int k = KeyAscii;
        if (!comm.RemoteMode() || (mode & 7)) {
            show(chr(conv(k)));
        } else if (echo) {
            links_.input->AppendLocal(chr(conv(k)));
            if (extendCharState_ == 3) h.PollingCommBuffer();
        }
        return k;
    }
    if (extendCharState_ != 1) return 0;

    // Whether text is shown locally: outside remote mode, with any of the low three mode bits set,
    // or with local echo.
    const bool ruleM = !comm.RemoteMode() || (mode & 7) || echo;
    const int V = extendCharCode_;
    const int K = KeyAscii;
    if (K == 13) {
        EndExtendEntry();
        if (V < 0) {
            // In remote mode a bare Enter shows its line end only when the two low mode bits are
            // clear: mode 4 shows it, mode 1 does not, and mode 0 needs local echo.
            if (!comm.RemoteMode() || (!(mode & 3) && ((mode & 4) || echo))) show(lineEnd);
            return -1;
        }
        // With either of the two low mode bits set in remote mode, Enter shows the chosen variant
        // without a line end.
        if (comm.RemoteMode() && (mode & 3)) show(chr(conv(V)));
        else if (!comm.RemoteMode() || (mode & 4) || echo) show(chr(conv(V)) + lineEnd);
        return V;
    }
    if (K == 27) {
        EndExtendEntry();
        if (V >= 0 && ruleM) show(chr(conv(V)));
        // Esc only ends the entry: the key is consumed by setting it to 0, while a variant already
        // chosen is kept and returned.
        KeyAscii = 0;
        return V >= 0 ? V : -1;
    }
    if (K < 32) {
        EndExtendEntry();
        if (V >= 0) {
            // The variant was chosen before the control key was pressed, so it is shown ahead of
            // it.
            if (ruleM) show(chr(conv(V)) + chr(K));
            return V;
        }
        if (ruleM) show(chr(K));
        return -1;
    }
    if (V >= 0) {
        // A different key accepts the variant and follows it in the same output. The entry is
        // closed before the buffer is polled, so the text is processed with no entry open.
        if (K != lastKeyAscii_) {
            if (ruleM) {
                links_.input->AppendLocal(chr(conv(V)) + chr(conv(K)));
                EndExtendEntry();
                h.PollingCommBuffer();
            } else {
                EndExtendEntry();
            }
            return V;
        }
        // The same key again steps on round the ring. With the base cycles "a" (97) offers 225,
        // then 224, then 226; after 170 it comes back to the plain 97. Each step is shown whatever
        // the echo rule says.
        extendCharCode_ = extendCharTable_[static_cast<std::size_t>(std::clamp(V, 0, 256))];
        show(chr(conv(extendCharCode_)));
        return extendCharCode_;
    }
    // The first character after F9. A successor becomes the offered variant and the entry stays
    // open; 0 means the character has none, so the entry closes and the character is shown as
    // typed if the echo rule allows.
    const int next = extendCharTable_[static_cast<std::size_t>(std::clamp(K, 0, 256))];
    if (next != 0) {
        extendCharCode_ = next;
        show(chr(conv(next)));
        return 0;
    }
    EndExtendEntry();
    if (ruleM) show(chr(conv(K)));
    return 0;
}

} // namespace mv
