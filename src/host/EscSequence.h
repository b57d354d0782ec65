#pragma once
// A parameterised escape sequence (ESC &, ESC *, ESC %) as the collector
// hands it to its handler: read once, with one rule for numbers.
//
// The parameter text runs from the character after the group letter to the
// terminator. It is cut into parameters, each ended by one character (its
// letter): digits build the parameter's number, "+" and "-" set its sign
// (the last one counts), blanks are skipped; any other character is the
// letter and ends the parameter. The terminator is the letter of the last
// parameter.
//
// Numbers: leading zeros never overflow; a value that does not fit a 32-bit
// signed integer is out of range (its value is then held at INT32_MAX, which
// matches no listed value and clamps to the top of any range).

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace mv {

// What a handler made of its sequence.
enum class EscResult {
    Done,        // carried out (or accepted without effect)
    Incomplete,  // waits for EscBytesPending more characters, or for the next terminator when 0
    Refused,     // not accepted: the sequence is dropped
};

// The handlers of other subsystems still answer 0, -1 or -2.
inline EscResult EscResultOf(int code)
{
    return code == 0 ? EscResult::Done : code == -1 ? EscResult::Incomplete : EscResult::Refused;
}

// The decimal value of a run of digits, by the one number rule.
class EscNumber {
public:
    void push(char digit)
    {
        ++digits_;
        if (outOfRange_) return;
        value_ = value_ * 10 + (digit - '0');
        if (value_ > INT32_MAX) {
            value_ = INT32_MAX;
            outOfRange_ = true;
        }
    }
    // The digits of more written after these (for a number that runs on
    // over letters its family passes over).
    void append(const EscNumber& more)
    {
        for (int k = 0; k < more.digits_ && !outOfRange_; ++k) {
            value_ *= 10;
            if (value_ > INT32_MAX) { value_ = INT32_MAX; outOfRange_ = true; }
        }
        digits_ += more.digits_;
        if (outOfRange_) return;
        value_ += more.value_;
        outOfRange_ = more.outOfRange_ || value_ > INT32_MAX;
        if (outOfRange_) value_ = INT32_MAX;
    }
    void clear() { *this = EscNumber(); }
    bool hasDigits() const { return digits_ > 0; }
    bool fits() const { return !outOfRange_; }
    std::int32_t value() const { return static_cast<std::int32_t>(value_); }

private:
    std::int64_t value_ = 0;
    int digits_ = 0;
    bool outOfRange_ = false;
};

struct EscParameter {
    char sign = 0;       // '+', '-' or 0
    EscNumber number;    // empty reads as 0
    char letter = 0;     // the character that ended the parameter
    std::int32_t value() const { return number.value(); }
    bool fits() const { return number.fits(); }
    bool hasDigits() const { return number.hasDigits(); }
};

// The parameters of one sequence: the first few are held in place, a long
// run of them moves to the heap; storage is kept for the next sequence.
class EscParams {
public:
    void clear()
    {
        size_ = 0;
        heap_.clear();
    }
    void emplace_back(char sign, const EscNumber& number, char letter)
    {
        if (size_ < kInline && heap_.empty()) [[likely]] {
            EscParameter& d = inline_[size_++];
            d.sign = sign;
            d.number = number;
            d.letter = letter;
            return;
        }
        pushToHeap(EscParameter{sign, number, letter});
    }
    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    const EscParameter* begin() const { return heap_.empty() ? inline_.data() : heap_.data(); }
    const EscParameter* end() const { return begin() + size_; }
    const EscParameter& operator[](std::size_t i) const { return begin()[i]; }

private:
    [[gnu::noinline]] void pushToHeap(const EscParameter& p)
    {
        if (heap_.empty()) heap_.assign(inline_.begin(), inline_.begin() + static_cast<std::ptrdiff_t>(size_));
        heap_.push_back(p);
        ++size_;
    }
    static constexpr std::size_t kInline = 16;
    std::array<EscParameter, kInline> inline_{};
    std::vector<EscParameter> heap_;
    std::size_t size_ = 0;
};

struct EscSequence {
    char family = 0;     // '&', '*' or '%'
    char group = 0;      // the character after the family ('a' of ESC &a)
    int end = 0;         // 1-based position of the terminator in text
    std::string_view text;     // ESC through the terminator
    std::string_view payload;  // what has been collected after the terminator
    EscParams params;

    char terminator() const { return text.empty() ? 0 : text.back(); }
    // The parameter text between the group letter and the terminator.
    std::string_view body() const { return text.size() > 3 ? text.substr(3, text.size() - 4) : std::string_view(); }

    // The characters that end a parameterised sequence.
    static bool IsTerminator(unsigned char c) { return c == 33 || (c >= 64 && c <= 94); }

    // Reads the sequence at the start of v (ESC, family, group) through the
    // first terminator after its group letter, looking at no more than limit
    // characters: its length, or 0 (this object then holds nothing useful)
    // when no terminator lies within them. The same reading as Parse.
    std::size_t ParseThroughTerminator(std::string_view v, std::size_t limit)
    {
        const std::size_t n = std::min(v.size(), limit);
        if (n < 4) return 0;
        const std::size_t k = ReadParameters(v, n, true);
        if (k == 0) return 0;
        family = v[1];
        group = v[2];
        end = static_cast<int>(k);
        text = v.substr(0, k);
        payload = std::string_view();
        return k;
    }

    // Reads seq (ESC first; its terminator at the 1-based position i) into
    // this object, reusing its storage.
    void Parse(std::string_view seq, int i)
    {
        const std::size_t n = std::min(seq.size(), static_cast<std::size_t>(i > 0 ? i : 0));
        family = n > 1 ? seq[1] : 0;
        group = n > 2 ? seq[2] : 0;
        end = static_cast<int>(n);
        text = seq.substr(0, n);
        payload = seq.substr(n);
        ReadParameters(seq, n, false);
    }

private:
    // The parameters of s[3, n) into params. With stopAtTerminator the
    // reading ends after the first terminator: the position after it, or 0
    // when none came; otherwise 0.
    std::size_t ReadParameters(std::string_view s, std::size_t n, bool stopAtTerminator)
    {
        params.clear();
        // The parameter being read is held in locals and stored field by
        // field when its letter comes.
        char sign = 0;
        EscNumber number;
        for (std::size_t k = 3; k < n; ++k) {
            const char c = s[k];
            if (c >= '0' && c <= '9') {
                number.push(c);
            } else if (c == '+' || c == '-') {
                sign = c;
            } else if (c != ' ') {
                params.emplace_back(sign, number, c);
                if (stopAtTerminator && IsTerminator(static_cast<unsigned char>(c))) return k + 1;
                sign = 0;
                number.clear();
            }
        }
        return 0;
    }
};

} // namespace mv
