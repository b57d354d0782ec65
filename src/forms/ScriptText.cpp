/*
 * Cuts parameter text into tokens and turns tokens into numbers, 32-bit whole values and colours.
 * The functions share no state; NextToken alone alters its caller's string, so repeated calls walk
 * through a line. Whole values and colour components are rounded with nearbyint, which relies on
 * the default floating-point rounding mode being in force.
 */
#include "forms/ScriptText.h"

#include <cfenv>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace mv::forms {

std::string TrimBlanks(const std::string& s)
{
    const auto b = s.find_first_not_of(' ');
    if (b == std::string::npos) return {};
    const auto e = s.find_last_not_of(' ');
    return s.substr(b, e - b + 1);
}

std::string TrimRightBlanks(const std::string& s)
{
    const auto e = s.find_last_not_of(' ');
    return e == std::string::npos ? std::string() : s.substr(0, e + 1);
}

std::string LowerAscii(std::string s)
{
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

std::string NextToken(std::string& remaining)
{
    std::string text = TrimBlanks(remaining);
    // An empty result can also come from a quoted empty token: for `"" x` the remaining text is
    // then " x", whereas here it is empty.
    if (text.empty()) {
        remaining.clear();
        return {};
    }
    if (text[0] == '"') {
        const auto close = text.find('"', 1);
        if (close == std::string::npos) {
            remaining.clear();
            return text.substr(1);
        }
        // No blank is needed after the closing quote: `"ab"cd` gives ab, then cd.
        remaining = text.substr(close + 1);
        return text.substr(1, close - 1);
    }
    const auto blank = text.find(' ');
    if (blank == std::string::npos) {
        remaining.clear();
        return text;
    }
    remaining = text.substr(blank + 1);
    return text.substr(0, blank);
}

std::string StripEnclosing(const std::string& part)
{
    std::string t = TrimBlanks(part);
    // The dropped characters are not checked: "(1 2)" gives "1 2", and a two-character part gives
    // an empty text.
    if (t.size() < 2) return t;
    return t.substr(1, t.size() - 2);
}

double NumberOf(const std::string& token)
{
    size_t i = 0;
    std::string digits;
    if (i < token.size() && (token[i] == '+' || token[i] == '-')) digits.push_back(token[i++]);
    bool any = false;
    while (i < token.size() && token[i] >= '0' && token[i] <= '9') {
        digits.push_back(token[i++]);
        any = true;
    }
    if (i < token.size() && token[i] == '.') {
        digits.push_back(token[i++]);
        while (i < token.size() && token[i] >= '0' && token[i] <= '9') {
            digits.push_back(token[i++]);
            any = true;
        }
    }
    // A sign or point alone is no number. Exponents are not collected, so "1e5" is 1, while "-.5"
    // is -0.5.
    if (!any) return 0.0;
    // Digits beyond the double range give infinity, which no whole number
    // takes: the assignment fails as for any number outside 32 bits.
    return std::strtod(digits.c_str(), nullptr);
}

std::optional<std::int32_t> WholeOf(double value)
{
    // NaN would pass both range comparisons below and reach the cast, which is undefined for it.
    if (!std::isfinite(value)) return std::nullopt;
    // The default rounding mode rounds an exact half to the even integer.
    const double r = std::nearbyint(value);
    // Tested after rounding: 2147483647.4 fits, but 2147483647.5 rounds to 2147483648 and is
    // refused.
    if (r < static_cast<double>(std::numeric_limits<std::int32_t>::min()) ||
        r > static_cast<double>(std::numeric_limits<std::int32_t>::max()))
        return std::nullopt;
    return static_cast<std::int32_t>(r);
}

std::optional<std::int32_t> ScaledOf(double value, float scaleFactor)
{
    return WholeOf(value * static_cast<double>(scaleFactor));
}

Colour ConvertToHEXColor(std::int32_t red, std::int32_t green, std::int32_t blue)
{
    // 50 percent is 127.5 and becomes 128; 30 percent is 76.5 and becomes 76.
    auto component = [](std::int32_t v) -> std::int64_t {
        if (v > 100) v = 100;
        return static_cast<std::int64_t>(std::nearbyint(static_cast<double>(v) * 255.0 / 100.0));
    };
    // Negative percentages give negative components that spill into the
    // neighbouring bytes, as the sum does in 32 bits.
    const std::int64_t sum = component(red) + component(green) * 256 + component(blue) * 65536;
    // The conversion wraps modulo 2^32: red -1 with green and blue 0 sums to -3, giving
    // 0xFFFFFFFD.
    return static_cast<Colour>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(sum)));
}

std::string UpperAscii(std::string s)
{
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return s;
}

} // namespace mv::forms
