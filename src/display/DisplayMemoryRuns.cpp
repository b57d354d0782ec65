#include "display/DisplayMemoryRuns.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace mv::runs {

namespace {

inline int B(const std::string& s, size_t i) { return static_cast<unsigned char>(s[i]); }

// Locate the pair that holds column c: returns its 0-based index and start.
// When no closed pair holds c, the last pair.
size_t Find(const std::vector<Run>& v, int c, int& start)
{
    start = 0;
    for (size_t i = 0; i < v.size(); ++i) {
        if (v[i].len == 0 || start + v[i].len > c || i + 1 == v.size()) return i;
        start += v[i].len;
    }
    return 0;
}

// Moves i (the length byte of a pair) and start (the pair's first column)
// over whole blocks of eight closed runs that all end at or before column c,
// as a pair-by-pair walk would: it stops short of any open run (length 0)
// and of the block whose runs reach past c.
inline void SkipClosedRunsBefore(const std::string& s, int c, size_t& i, int& start)
{
#if defined(__SSE2__)
    const size_t n = s.size();
    const char* b = s.data();
    const __m128i zero = _mm_setzero_si128();
    while (i + 15 <= n) {
        // Eight pairs (code, length) from the code byte at i - 1: each
        // length is the high byte of a 16-bit lane.
        const __m128i pairs = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + i - 1));
        const __m128i lens = _mm_srli_epi16(pairs, 8);
        if (_mm_movemask_epi8(_mm_cmpeq_epi16(lens, zero)) != 0) return;
        const __m128i sums = _mm_sad_epu8(lens, zero);
        const int sum = _mm_cvtsi128_si32(sums) + _mm_extract_epi16(sums, 4);
        if (start + sum > c) return;
        start += sum;
        i += 16;
    }
#else
    (void)s, (void)c, (void)i, (void)start;
#endif
}

// The runs that begin before column width; the last of them becomes open.
void KeepBefore(std::vector<Run>& v, int width)
{
    int start = 0;
    size_t keep = 0;
    while (keep + 1 < v.size() && start + v[keep].len < width) start += v[keep++].len;
    if (keep + 1 < v.size()) {
        v.resize(keep + 1);
        v.back().len = 0;
    }
}

} // namespace

std::vector<Run> Decode(const std::string& s)
{
    std::vector<Run> v;
    if (s.size() < 3) return v;
    v.reserve((s.size() - 1) / 2);
    for (size_t i = 1; i + 1 < s.size(); i += 2) v.push_back({s[i], B(s, i + 1)});
    return v;
}

bool Encode(const std::vector<Run>& pairs, std::string& out)
{
    if (pairs.empty()) return false;
    int count = 0;
    for (size_t i = 0; i + 1 < pairs.size(); ++i) {
        if (pairs[i].len < 1 || pairs[i].len > 255) return false;
        count += pairs[i].len;
    }
    if (count > 255) return false;
    out.resize(1 + 2 * pairs.size());
    char* p = out.data();
    *p++ = static_cast<char>(count);
    for (size_t i = 0; i < pairs.size(); ++i) {
        *p++ = pairs[i].code;
        *p++ = static_cast<char>(i + 1 == pairs.size() ? 0 : pairs[i].len);
    }
    return true;
}

bool WellFormed(const std::string& s)
{
    if (s.empty()) return true;
    if (s.size() < 3 || (s.size() % 2) == 0) return false;
    int sum = 0;
    for (size_t i = 2; i < s.size(); i += 2) {
        int len = B(s, i);
        bool last = i + 1 == s.size();
        if (last ? len != 0 : len < 1) return false;
        sum += len;
    }
    return sum == B(s, 0);
}

int ClosedRunEnd(const std::string& s, int c)
{
    int start = 0;
    for (size_t i = 2; i < s.size(); i += 2) {
        int len = B(s, i);
        if (len == 0) return 0;
        if (start + len > c) return start + len;
        start += len;
    }
    return 0;
}

void SetCode(std::string& s, char x, int c)
{
    if (c < 0) return;
    if (s.empty()) {
        std::vector<Run> v;
        if (c > 0) v.push_back({' ', c});
        v.push_back({x, 0});
        Encode(v, s);
        return;
    }
    if (s.size() < 3 || c > 255) return;
    int count = B(s, 0);
    // The common edits at and after the open run change the string in place.
    if (c == 0) {
        s[1] = x;
        return;
    }
    if (c == count) {
        s[s.size() - 2] = x;
        return;
    }
    if (c > count) {
        s[s.size() - 1] = static_cast<char>(c - count);
        s[0] = static_cast<char>(c);
        const char open[2] = {x, 0};
        s.append(open, 2);
        return;
    }
    // Inside the closed runs: recode the run that starts at c, or split the
    // run that holds c in two. Neither changes the count.
    {
        const size_t n = s.size();
        int start = 0;
        size_t i = 2;
        SkipClosedRunsBefore(s, c, i, start);
        for (; i < n; i += 2) {
            const int len = B(s, i);
            if (len == 0) break;  // the open run: not a well-formed string here
            if (start + len > c) {
                if (c == start) {
                    s[i - 1] = x;
                } else {
                    // The pair (x, rest of the run) goes in after this pair.
                    s.resize(n + 2);
                    char* d = s.data();
                    std::memmove(d + i + 3, d + i + 1, n - i - 1);
                    d[i] = static_cast<char>(c - start);
                    d[i + 1] = x;
                    d[i + 2] = static_cast<char>(start + len - c);
                }
                return;
            }
            start += len;
        }
    }
    // The walk edits every well-formed string; one it could not (an open run
    // before c, or runs short of the count) gets here with c inside the
    // count: the same edit on its decoded runs.
    std::vector<Run> v = Decode(s);
    if (v.empty()) return;
    int st = 0;
    size_t i = Find(v, c, st);
    if (c == st) {
        v[i].code = x;
    } else {
        int e = st + v[i].len;
        Run old = v[i];
        v[i] = {old.code, c - st};
        v.insert(v.begin() + static_cast<long>(i) + 1, Run{x, e - c});
    }
    Encode(v, s);
}

void SetEnhancement(std::string& s, char x, int c, const std::string& shift)
{
    if (c < 0) return;
    // A ShiftBuf of the open run alone (or none) has no closed run to stop at.
    const int se = shift.size() > 3 ? ClosedRunEnd(shift, c) : 0;
    if (se == 0) { SetCode(s, x, c); return; }
    std::vector<Run> v;
    if (s.empty()) {
        if (c > 0) v.push_back({' ', c});
        v.push_back({x, se - c});
        v.push_back({'@', 0});
        Encode(v, s);
        return;
    }
    v = Decode(s);
    if (v.empty()) return;
    int count = B(s, 0);
    if (c == 0) {
        if (v[0].len > 0 && v[0].len > se) {
            Run old = v[0];
            v[0] = {x, se};
            v.insert(v.begin() + 1, Run{old.code, old.len - se});
        } else {
            v[0].code = x;
        }
    } else if (c == count) {
        char y = v.back().code;
        v.back() = {x, se - c};
        v.push_back({y, 0});
    } else if (c > count) {
        char y = v.back().code;
        v.back().len = c - count;
        v.push_back({x, se - c});
        v.push_back({y, 0});
    } else {
        int st = 0;
        size_t i = Find(v, c, st);
        int e = st + v[i].len;
        if (e <= se) { SetCode(s, x, c); return; }
        Run old = v[i];
        std::vector<Run> repl;
        if (c > st) repl.push_back({old.code, c - st});
        repl.push_back({x, se - c});
        repl.push_back({old.code, e - se});
        v.erase(v.begin() + static_cast<long>(i));
        v.insert(v.begin() + static_cast<long>(i), repl.begin(), repl.end());
    }
    Encode(v, s);
}

void DeleteColumn(std::string& s, int col, int textLen, int rightMargin, bool strapC)
{
    if (s.empty()) return;
    std::vector<Run> v = Decode(s);
    if (v.empty()) return;
    int count = B(s, 0);
    if (textLen == 0 && count == 0 && v.size() == 1 && col == 0) { s.clear(); return; }
    if (col > count) return;
    if (col == count && v.size() >= 2) {
        if (textLen == col) {
            v.pop_back();
            Encode(v, s);
        }
        return;
    }
    if (col <= rightMargin && !strapC && count > rightMargin) {
        int st = 0;
        size_t i = Find(v, rightMargin, st);
        if (v[i].len > 0) v[i].len += 1;
    }
    int st = 0;
    size_t i = Find(v, col, st);
    if (v[i].len > 0 && st + v[i].len > col) {
        v[i].len -= 1;
        if (v[i].len == 0) {
            v.erase(v.begin() + static_cast<long>(i));
            if (!v.empty()) v.back().len = 0;
        }
    }
    if (v.empty()) { s.clear(); return; }
    Encode(v, s);
}

void ClearFromColumn(std::string& s, int col, int textLen)
{
    if (s.empty()) return;
    const int count0 = s.size() >= 3 ? B(s, 0) : 0;
    if (col > 0 && col < count0) {
        // Inside the closed runs: the runs after the one holding col go, and
        // the run left last becomes the open run (the one holding col, or the
        // one before it when col is where that run starts).
        const size_t n = s.size();
        int start = 0;
        for (size_t i = 2; i < n; i += 2) {
            const int len = B(s, i);
            if (len == 0) break;
            if (start + len > col) {
                size_t lastLen = i;  // length byte of the run left last
                int newCount = start;
                if (start == col) {
                    lastLen = i - 2;
                    newCount = start - B(s, i - 2);
                }
                if (lastLen == 2 && s[1] == ' ') { s.clear(); return; }
                s.resize(lastLen + 1);
                s[lastLen] = 0;
                s[0] = static_cast<char>(newCount);
                return;
            }
            start += len;
        }
    }
    std::vector<Run> v = Decode(s);
    if (v.empty()) return;
    int count = B(s, 0);
    if (textLen == 0 && count == 0 && v.size() == 1 && col == 0) { s.clear(); return; }
    if (col > count) return;
    if (col <= 0) {
        // The whole row: nothing of the old runs remains.
        s.clear();
        return;
    }
    if (col == count && v.size() >= 2) {
        v.pop_back();
    } else {
        int st = 0;
        size_t i = Find(v, col, st);
        if (v[i].len > 0 && st + v[i].len > col) {
            if (st == col) {
                v.erase(v.begin() + static_cast<long>(i), v.end());
            } else {
                v.erase(v.begin() + static_cast<long>(i) + 1, v.end());
            }
        }
    }
    if (v.empty() || (v.size() == 1 && v[0].code == ' ')) { s.clear(); return; }
    v.back().len = 0;
    Encode(v, s);
}

Pos Locate(const std::string& s, int col)
{
    Pos p;
    if (s.size() < 3) return p;
    int start = 0;
    for (size_t i = 2; i < s.size(); i += 2) {
        int len = B(s, i);
        bool last = i + 1 >= s.size();
        if (len == 0 || start + len > col || last) {
            p.index = static_cast<int>(i);  // 1-based position of the code byte
            p.start = start;
            p.length = len;
            return p;
        }
        start += len;
    }
    return p;
}

void Follow(const std::string& s, Pos& p, int col)
{
    if (p.index == 0 || static_cast<size_t>(p.index) >= s.size()) return;
    while (p.length != 0 && col >= p.start + p.length && static_cast<size_t>(p.index) + 2 < s.size()) {
        p.start += p.length;
        p.index += 2;
        p.length = B(s, static_cast<size_t>(p.index));
    }
}

void StepBack(const std::string& s, Pos& p, int col)
{
    while (p.index > 2 && col < p.start && static_cast<size_t>(p.index) <= s.size()) {
        p.index -= 2;
        p.length = B(s, static_cast<size_t>(p.index));
        p.start -= p.length;
    }
}

void AdjustForInsert(std::string& s, const Pos& p, int col, int k, int rightMargin, bool strapC)
{
    if (p.index == 0 || s.size() < 5 || k <= 0 || col < 0) return;
    const std::vector<Run> v = Decode(s);
    const size_t cur = static_cast<size_t>((p.index - 2) / 2);
    // Inside the open run, or from it, nothing changes.
    if (cur + 1 >= v.size() || col >= B(s, 0)) return;

    // Column by column (every column a row can have): which run holds it.
    constexpr int W = 256;
    std::vector<unsigned char> holder;
    holder.reserve(static_cast<size_t>(W + k));
    for (size_t i = 0; i < v.size() && static_cast<int>(holder.size()) < W; ++i) {
        const int len = i + 1 == v.size() ? W - static_cast<int>(holder.size()) : v[i].len;
        holder.insert(holder.end(), static_cast<size_t>(std::min(len, W - static_cast<int>(holder.size()))),
                      static_cast<unsigned char>(i));
    }
    // The k new columns belong to the run at the position; the columns from
    // col on move right. Within the margins only those up to the right
    // margin move: the ones pushed past it are lost, the ones beyond it stay.
    holder.insert(holder.begin() + col, static_cast<size_t>(k), static_cast<unsigned char>(cur));
    if (!strapC && col <= rightMargin && rightMargin + 1 < W)
        holder.erase(holder.begin() + rightMargin + 1, holder.begin() + std::min(W + k, rightMargin + 1 + k));
    holder.resize(W);

    std::vector<Run> out;
    for (int c = 0; c < W;) {
        int e = c;
        while (e < W && holder[static_cast<size_t>(e)] == holder[static_cast<size_t>(c)]) ++e;
        out.push_back({v[holder[static_cast<size_t>(c)]].code, e - c});
        c = e;
    }
    if (out.size() == 1) {
        if (out[0].code == ' ') {
            s.clear();
            return;
        }
        out[0].len = 0;
    }
    Encode(out, s);
}

void DropPastWidth(std::string& s, int width)
{
    if (s.size() < 5 || width <= 0 || B(s, 0) < width) return;
    std::vector<Run> v = Decode(s);
    KeepBefore(v, width);
    if (v.size() == 1 && v[0].code == ' ') {
        s.clear();
        return;
    }
    Encode(v, s);
}

Pos SetCharSet(std::string& shift, const Pos& /*shiftPos*/, char x, int col,
               const std::string& cntl, const Pos& cntlPos)
{
    int c = col;
    int e = -1;
    if (cntlPos.index != 0 && cntlPos.length > 0 && cntlPos.start + cntlPos.length > c)
        e = cntlPos.start + cntlPos.length;
    (void)cntl;
    std::vector<Run> v;
    if (shift.empty()) {
        if (c > 0) v.push_back({' ', c});
        if (e < 0) {
            v.push_back({x, 0});
        } else {
            v.push_back({x, e - c});
            v.push_back({'I', 0});
        }
        if (Encode(v, shift)) return Locate(shift, c);
        return Locate(shift, c);
    }
    v = Decode(shift);
    if (v.empty()) return Locate(shift, c);
    int count = B(shift, 0);
    int st = 0;
    size_t i = Find(v, c, st);
    int n = v[i].len;
    int R = (n > 0 && st + n > c) ? st + n : -1;
    bool split = e >= 0 && R >= 0 && e < R;
    char old = v[i].code;
    if (c == 0) {
        if (split) {
            v[0] = {x, e};
            v.insert(v.begin() + 1, Run{old, R - e});
        } else {
            v[0].code = x;
        }
    } else if (c == count) {
        v.back().code = x;
    } else if (c > count) {
        v.back().len = c - count;
        v.push_back({x, 0});
    } else if (c == st) {
        if (split) {
            v[i] = {x, e - c};
            v.insert(v.begin() + static_cast<long>(i) + 1, Run{old, R - e});
        } else {
            v[i].code = x;
        }
    } else if (R >= 0) {
        std::vector<Run> repl;
        repl.push_back({old, c - st});
        if (split) {
            repl.push_back({x, e - c});
            repl.push_back({old, R - e});
        } else {
            repl.push_back({x, R - c});
        }
        v.erase(v.begin() + static_cast<long>(i));
        v.insert(v.begin() + static_cast<long>(i), repl.begin(), repl.end());
    }
    Encode(v, shift);
    return Locate(shift, c);
}

} // namespace mv::runs
