// The transmit text of a row, the field searches over a row's field runs and
// the reading of the host's Enter-key definition.

#include "keyboard/BlockText.h"

#include "host/ControlChars.h"

#include <algorithm>
#include <climits>

namespace mv::block {

namespace {

// Works on run strings, a leading byte followed by (code, length) pairs, and on the parsed
// Enter-key sequence. For transmission, three Walkers step through a row's shift, enhancement and
// field runs together while Emit writes the code of a run where it begins; the wanted columns are
// cut out afterwards. The field searches add up run lengths to turn pairs into columns. Parse is
// independent of both and reads a definition that may arrive in stages. The only state kept
// between calls is a scratch buffer per thread.
enum class RunKind { Shift, Cntl, Form };

// The characters a run's code puts into the transmit text; returns how many.
int Emit(std::string& out, RunKind kind, char code)
{
    // The returned count must equal the characters appended, because AppendConvertedRow moves its
    // slice by it. An unlisted code adds nothing and returns 0.
    switch (kind) {
    case RunKind::Shift:
        if (code == 'O') {
            out += ctl::SO;
            return 1;
        }
        if (code == 'I') {
            out += ctl::SI;
            return 1;
        }
        return 0;
    case RunKind::Cntl:
        if (code == '@' || (code >= 'A' && code <= 'O') || code == 'S') {
            out += ctl::ESC;
            out += "&d";
            out += code;
            return 4;
        }
        if (code >= 'a' && code <= 'o') {
            out += ctl::ESC;
            out += "&ds";
            // A lowercase code goes out as its capital after the extra s: 'c' becomes ESC &dsC,
            // five characters.
            out += static_cast<char>(code - 'a' + 'A');
            return 5;
        }
        return 0;
    case RunKind::Form:
        if (code == '[' || code == ']' || code == '{') {
            out += ctl::ESC;
            out += code;
            return 2;
        }
        return 0;
    }
    return 0;
}

// The walk's position in one run string.
struct Walker {
    const std::string* s = nullptr;
    RunKind kind = RunKind::Shift;
    bool active = false;
    std::size_t idx = 0;  // index of the current pair's code byte
    int start = 0;
    int length = 0;       // the pair's length as read
    int remaining = 0;    // columns of the run not yet walked; 0 with an open first run

    void Init(const std::string& str, RunKind k)
    {
        s = &str;
        kind = k;
        // The shortest usable string is the leading byte and one pair; anything shorter leaves the
        // walker inactive.
        active = str.size() >= 3;
        idx = 1;
        start = 0;
        if (active) {
            // Read as unsigned so that lengths from 128 to 255 do not turn negative.
            length = static_cast<unsigned char>(str[2]);
            remaining = length;
        }
    }
    // After the step: the next pair begins where this one ended.
    void Advance(int step, int textLen)
    {
        if (remaining <= 0) return;  // an open run reaches the end of the text
        remaining -= step;
        if (remaining > 0) return;
        // Clamped to the text, so a run that would begin beyond it gets start equal to textLen, a
        // column the walk never visits.
        start = std::min(start + length, textLen);
        idx += 2;
        if (idx + 1 >= s->size()) {
            active = false;
            return;
        }
        length = static_cast<unsigned char>((*s)[idx + 1]);
        // A later open run gets the whole text length, which is enough to last until the walk
        // ends. The step search can then treat it like a run of known length.
        remaining = length == 0 ? textLen : length;
    }
};

// An odd size means the leading byte plus whole pairs, so the second byte from the end is the last
// run's code.
bool WellFormedTail(const std::string& s) { return s.size() >= 3 && (s.size() % 2) == 1; }

} // namespace

void AppendConvertedRow(std::string& out, const std::string& text, const std::string& cntl,
                        const std::string& form, const std::string& shift, int StartCol, int EndCol,
                        int& TerminatorCol)
{
    // The whole row is searched, not just the requested columns. An RS at index 9 gives 10, which
    // is also the column just after it.
    const int n = static_cast<int>(text.size());
    if (n > 0) {
        const auto p = text.find(ctl::RS);
        TerminatorCol = p == std::string::npos ? -1 : static_cast<int>(p) + 1;
    }
    if (StartCol < 0) StartCol = 0;
    // With no runs the columns match the text one to one. An EndCol past the text is harmless, as
    // append stops at the end of the string.
    if (shift.empty() && cntl.empty() && form.empty()) {
        if (EndCol >= StartCol && StartCol < n)
            out.append(text, static_cast<std::size_t>(StartCol), static_cast<std::size_t>(EndCol - StartCol + 1));
        return;
    }

    // The whole row is converted here first and the slice cut from it. The buffer keeps its
    // capacity between calls, so it must be cleared each time.
    thread_local std::string conv;
    conv.clear();
    Walker w[3];
    w[0].Init(shift, RunKind::Shift);
    w[1].Init(cntl, RunKind::Cntl);
    w[2].Init(form, RunKind::Form);
    int sliceStart = StartCol;
    int sliceEnd = EndCol;
    int c = 0;
    while (c < n && (w[0].active || w[1].active || w[2].active)) {
        // The step runs to the nearest end of a run, so a new run can only begin at the start of a
        // pass. It is at least 1, which guarantees the loop ends.
        int step = n - c;
        for (const Walker& r : w)
            if (r.active && r.remaining > 0 && r.remaining < step) step = r.remaining;
        for (Walker& r : w) {
            if (!r.active) continue;
            if (r.start == c) {
                const int k = Emit(conv, r.kind, (*r.s)[r.idx]);
                // The slice moves by the codes placed before it. For columns 4 to 7 with '[' at 2
                // and ']' at 6, the start goes from 4 to 6 and the end from 7 to 11: the first
                // code is left out and the second kept. A code exactly at StartCol is kept too.
                if (c < StartCol) sliceStart += k;
                if (c <= EndCol) sliceEnd += k;
            }
            r.Advance(step, n);
        }
        // Text is added after the codes so that a code stands before the first character it
        // applies to.
        conv.append(text, static_cast<std::size_t>(c), static_cast<std::size_t>(step));
        c += step;
    }
    if (c < n) conv.append(text, static_cast<std::size_t>(c), std::string::npos);

    // A run that begins at or after the end of the text still reaches the host.
    if (EndCol + 1 == n) {
        // The leading byte is the column where the last run begins. With 10 characters and a
        // leading byte of 10, the walk stops before reaching that run, so its code is added here
        // and the end of the slice grows to take it in.
        const std::string* strs[3] = {&shift, &cntl, &form};
        const RunKind kinds[3] = {RunKind::Shift, RunKind::Cntl, RunKind::Form};
        for (int k = 0; k < 3; ++k) {
            const std::string& s = *strs[k];
            if (WellFormedTail(s) && static_cast<unsigned char>(s[0]) >= n)
                sliceEnd += Emit(conv, kinds[k], s[s.size() - 2]);
        }
    }

    const int len = sliceEnd - sliceStart + 1;
    // A field of width 0 ends here. The second test matters because append throws when its start
    // lies beyond the source string.
    if (len <= 0 || sliceStart >= static_cast<int>(conv.size())) return;
    out.append(conv, static_cast<std::size_t>(sliceStart), static_cast<std::size_t>(len));
}

std::string ConvertEnhBuf(const std::string& text, const std::string& cntl, const std::string& form,
                          const std::string& shift, int StartCol, int EndCol, int& TerminatorCol)
{
    std::string out;
    AppendConvertedRow(out, text, cntl, form, shift, StartCol, EndCol, TerminatorCol);
    return out;
}

void RemoveShifts(std::string& s)
{
    s.erase(std::remove_if(s.begin(), s.end(), [](char ch) { return ch == ctl::SO || ch == ctl::SI; }), s.end());
}

} // namespace mv::block

namespace mv::fields {

namespace {

bool Transmittable(char code) { return code == '[' || code == '{'; }
bool Matches(char code, Kind kind) { return kind == Kind::Transmittable ? Transmittable(code) : code == '['; }
// Five bytes make two pairs; a stray byte at the end is ignored. Code and Len do no range check,
// so k must stay below this count.
int Pairs(const std::string& s) { return s.size() >= 3 ? static_cast<int>((s.size() - 1) / 2) : 0; }
char Code(const std::string& s, int k) { return s[static_cast<std::size_t>(1 + 2 * k)]; }
int Len(const std::string& s, int k) { return static_cast<unsigned char>(s[static_cast<std::size_t>(2 + 2 * k)]); }

} // namespace

int FindNext(const std::string& form, int col, int maxWidth, Kind kind, int& width)
{
    width = 0;
    int start = 0;
    const int n = Pairs(form);
    for (int k = 0; k < n; ++k) {
        const int len = Len(form, k);
        // A field that covers col but began earlier does not count. With '[' of 10, ']' of 5 and
        // an open '[' in 80 columns, a search from 3 gives start 15 and width 65.
        if (Matches(Code(form, k), kind) && start >= col) {
            width = len == 0 ? maxWidth - start : len;
            return start;
        }
        start += len;
    }
    return -1;
}

int FindAt(const std::string& form, int& col, int maxWidth, Fallback fallback, int& width, bool moveCol)
{
    const int c = col;
    const int n = Pairs(form);
    // No fallback is tried here: a column beyond the row or a row without runs is simply no field.
    if (c >= maxWidth || n == 0) return -1;
    auto fall = [&](int from) {
        switch (fallback) {
        case Fallback::NextTransmittable: return FindNext(form, from, maxWidth, Kind::Transmittable, width);
        case Fallback::NextUnprotected: return FindNext(form, from, maxWidth, Kind::Unprotected, width);
        case Fallback::None: break;
        }
        return -1;
    };
    if (c < 0) return fallback == Fallback::None ? -1 : fall(c);
    if (c == 0) {
        if (Transmittable(Code(form, 0))) {
            width = Len(form, 0) == 0 ? maxWidth : Len(form, 0);
            return 0;
        }
        return fall(0);
    }
    // A single run is taken to cover the whole row whatever its stored length: column 20 of 80
    // gives width 60.
    if (n == 1) {
        if (Transmittable(Code(form, 0))) {
            width = maxWidth - c;
            return c;
        }
        return fall(c);
    }
    int runStart = 0;
    for (int k = 0; k < n; ++k) {
        const int len = Len(form, k);
        const int end = len == 0 ? maxWidth : runStart + len;
        if (runStart <= c && c < end) {
            // The column moves even when the run is no field and the fallback answers, so a caller
            // passing moveCol must expect its col to change.
            if (moveCol) col = runStart;
            if (Transmittable(Code(form, k))) {
                width = end - c;
                return c;
            }
            return fall(runStart);
        }
        runStart = end;
    }
    if (moveCol) col = runStart;
    return c;
}

int FindPrev(const std::string& form, int col, int& width)
{
    width = -1;
    const int n = Pairs(form);
    if (n == 0) return -1;
    // The leading byte holds the last run's start, so the walk can go backwards. For lengths 10, 5
    // and open it is 15, and subtracting gives 10 and then 0.
    int start = static_cast<unsigned char>(form[0]);  // where the last run begins
    for (int k = n - 1; k >= 0; --k) {
        if (k < n - 1) start -= Len(form, k);
        if (Code(form, k) == '[' && start <= col - 1) {
            width = Len(form, k);
            return start;
        }
    }
    return -1;
}

int WidthAt(const std::string& form, int col, int maxWidth)
{
    const int n = Pairs(form);
    if (col >= maxWidth || n == 0) return -1;
    if (n == 1) return Transmittable(Code(form, 0)) ? maxWidth - col : -1;
    if (col == 0) return Code(form, 0) == '[' ? Len(form, 0) : -1;
    int runStart = 0;
    for (int k = 0; k < n; ++k) {
        const int len = Len(form, k);
        // The width counts from col: a run at 10 with length 20 asked at column 15 gives 15.
        if (len > 0 && runStart <= col && col < runStart + len)
            return Code(form, k) == '[' ? std::max(0, runStart + len - col) : -1;
        runStart += len;
    }
    return -1;
}

int FirstUnprotected(const std::string& form)
{
    int start = 0;
    const int n = Pairs(form);
    for (int k = 0; k < n; ++k) {
        if (Code(form, k) == '[') return start;
        start += Len(form, k);
    }
    return -1;
}

std::string BlankColumns(const std::string& text, int c, int w, int maxWidth)
{
    // Negative values are raised to 0 before the casts below, which would turn them into huge
    // sizes.
    c = std::max(c, 0);
    w = std::max(w, 0);
    const std::size_t size = text.size();
    std::string out = text.substr(0, std::min<std::size_t>(static_cast<std::size_t>(c), size));
    out.append(static_cast<std::size_t>(w), ' ');
    const std::size_t rest = static_cast<std::size_t>(c) + static_cast<std::size_t>(w);
    // The blanks replace columns instead of pushing them right: "abcdef" with c 2 and w 3 becomes
    // "ab", three blanks, "f". A negative maxWidth means no cut.
    if (rest < size) out.append(text, rest, std::string::npos);
    if (maxWidth >= 0 && out.size() > static_cast<std::size_t>(maxWidth)) out.resize(static_cast<std::size_t>(maxWidth));
    return out;
}

} // namespace mv::fields

namespace mv::enterkey {

namespace {

// The value of the leading digits of a text (0 when it starts otherwise).
int LeadingValue(std::string_view s)
{
    // Nothing guards against overflow; Parse passes three characters at most.
    int v = 0;
    for (char ch : s) {
        if (ch < '0' || ch > '9') break;
        v = v * 10 + (ch - '0');
    }
    return v;
}

} // namespace

// The result starts as Invalid, so each early return refuses the sequence unless the status was
// set before it.
Definition Parse(const EscSequence& seq)
{
    Definition d;
    // Parameters before the letter are m values; the letter's own number is
    // the definition's value. A sign, a number beyond 32 bits or any other
    // parameter letter makes it invalid.
    if (seq.params.empty()) return d;
    // -1 stands for no m parameter at all, which the numeric pad form requires. When several are
    // given the last one counts.
    int m = -1;
    const std::size_t last = seq.params.size() - 1;
    for (std::size_t k = 0; k < last; ++k) {
        const EscParameter& p = seq.params[k];
        if (p.letter != 'm' || p.sign != 0 || !p.fits()) return d;
        m = p.value();
    }
    const EscParameter& final = seq.params[last];
    if (final.sign != 0 || !final.fits()) return d;
    const int value = final.value();
    const char letter = final.letter;
    const std::string_view data = seq.payload;

    switch (letter) {
    case 'P': {
        const bool numpad = value == 211 && m == -1;
        const bool main = value == 149 && m == 1;
        if (!numpad && !main) return d;
        int code = value;
        // The data is requested in stages: 2 characters, 1 more if only "<" is there, and 4 more
        // when the second is not ">". A full form such as "<!154>" is therefore six long, while
        // "<>" is complete at two and keeps the code from the parameter.
        if (data.empty()) {
            d.status = Definition::NeedMore;
            d.more = 2;
            return d;
        }
        if (data[0] != '<') return d;
        if (data.size() == 1) {
            d.status = Definition::NeedMore;
            d.more = 1;
            return d;
        }
        if (data.size() == 2) {
            if (data[1] != '>') {
                d.status = Definition::NeedMore;
                d.more = 4;
                return d;
            }
        } else {
            if (data.back() != '>' || data[1] != '!') return d;
            code = LeadingValue(data.substr(2, 3));
        }
        if (main) {
            d.target = Definition::MainKey;
            // "<!154>" gives value 1 and option 1 here, but value 1 and option 3 for the numeric
            // pad. Any other code sets the main key to 0, whereas the pad refuses codes it does
            // not list.
            d.value = code == 154 ? 1 : 0;
            d.option = d.value;
        } else {
            d.target = Definition::NumpadKey;
            if (code == 149) {
                d.value = 0;
                d.option = 2;
            } else if (code == 154) {
                d.value = 1;
                d.option = 3;
            } else if (code == 150 || code == 211) {
                d.value = 2;
                d.option = 4;
            } else {
                // Cleared again so that a refused definition names no key; the status is still
                // Invalid.
                d.target = Definition::None;
                return d;
            }
        }
        d.status = Definition::Done;
        return d;
    }
    case 'R':
        // Both keys back: the main key to Return; the numeric pad to Tab,
        // the meaning of the empty form's code 211.
        d.target = Definition::Reset;
        d.value = 2;
        d.option = 4;
        d.status = Definition::Done;
        return d;
    case 'S':
        d.target = Definition::SmartMode;
        d.value = value != 0 ? 1 : 0;
        d.status = Definition::Done;
        return d;
    default:
        return d;
    }
}

} // namespace mv::enterkey
