// The escape-sequence collector and dispatcher: gathers a sequence (also when
// it arrives split over several receptions), finds its end, and hands it to
// the handler chosen by the characters after ESC.

#include "host/HostStream.h"
#include "shell/App.h"
#include "shell/ControlChars.h"

#include <algorithm>
#include <cstdint>

namespace mv {

namespace {

// Position (0-based) of the first terminator in s from index from, npos when none.
std::size_t FindTerminator(std::string_view s, std::size_t from, std::size_t limit)
{
    const std::size_t end = std::min(s.size(), limit);
    for (std::size_t k = from; k < end; ++k)
        if (HostStream::SequenceTerminator(static_cast<unsigned char>(s[k]))) return k;
    return std::string_view::npos;
}

// The decimal value of a parameter's digits; leading zeros never overflow.
// False when the value does not fit 32 bits.
class ParameterNumber {
public:
    void push(char c)
    {
        v_ = v_ * 10 + (c - '0');
        if (v_ > INT32_MAX) { v_ = INT32_MAX; outOfRange_ = true; }
    }
    bool fits() const { return !outOfRange_; }
    int value() const { return static_cast<int>(v_); }
    void clear() { v_ = 0; outOfRange_ = false; }

private:
    std::int64_t v_ = 0;
    bool outOfRange_ = false;
};

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

} // namespace

// ESC &j: a message of n characters follows an L (either case): the walk
// stops at the first L; any other character only clears the number.
// ESC &f ending in P: a data form follows, "<>" or "<!ddd>".
// ESC %f: a string of the l parameter's length follows the upper-case
// letter that ends the parameters; a character other than a digit or one of
// k, l, s (either case) refuses the sequence before any string is read.
int HostStream::InPlacePayloadLength(char c2, char c3, std::string_view seq, int i)
{
    const std::size_t end = std::min(static_cast<std::size_t>(i), seq.size());
    ParameterNumber n;
    if (c2 == '&' && c3 == 'j') {
        for (std::size_t k = 3; k < end; ++k) {
            const char c = seq[k];
            if (IsDigit(c)) { n.push(c); continue; }
            if (c == ' ') continue;
            if (c == 'L' || c == 'l') {
                if (!n.fits() || n.value() > MaxLabelMessageLength) return -2;
                return n.value();
            }
            n.clear();
        }
        return 0;
    }
    if (c2 == '&' && c3 == 'f') {
        const std::size_t at = static_cast<std::size_t>(i);
        if (seq[at - 1] != 'P') return 0;
        if (seq.size() >= at + 2 && seq[at] == '<' && seq[at + 1] != '>') return 6;
        return 2;
    }
    if (c2 == '%' && c3 == 'f') {
        int length = 0;
        for (std::size_t k = 3; k < end; ++k) {
            const char c = seq[k];
            if (IsDigit(c)) { n.push(c); continue; }
            const char lower = static_cast<char>(c | 0x20);
            if (lower != 'k' && lower != 'l' && lower != 's') return -2;
            if (!n.fits()) return -2;
            if (lower == 'l') length = n.value();
            n.clear();
            if (c != lower) break;  // an upper-case letter ends the parameters
        }
        if (length > MaxRemapStringLength) return -2;
        return length;
    }
    return 0;
}

// Moves waiting text into EscSeqBuffer through the next terminator.
// 1: terminator taken; 0: all waiting text taken, still waiting;
// -1: the sequence grew past its cap and was dropped.
int HostStream::TakeThroughTerminator()
{
    const std::size_t have = EscSeqBuffer.size();
    const std::size_t allowance = have < MaxEscSequenceLength ? MaxEscSequenceLength - have : 0;
    std::string_view v = ReceiveBuffer.view();
    std::size_t p = FindTerminator(v, 0, allowance);
    if (p != std::string_view::npos) {
        EscSeqBuffer.append(v.data(), p + 1);
        ConsumeFront(p + 1);
        return 1;
    }
    if (v.size() <= allowance) {
        EscSeqBuffer.append(v.data(), v.size());
        ConsumeFront(v.size());
        return 0;
    }
    // No terminator within the cap: the sequence is dropped and what follows
    // the dropped part is interpreted as usual.
    ConsumeFront(allowance);
    DropSequence();
    return -1;
}

void HostStream::DropSequence()
{
    EscSeqBuffer.clear();
    EscBytesPending = 0;
    InEscSequence = false;
}

void HostStream::EscCollector()
{
    if (EscBytesPending > 0) {
        // A counted wait: a lone ESC, ESC ), or a payload after the terminator.
        const std::size_t n = static_cast<std::size_t>(EscBytesPending);
        const std::size_t L = ReceiveBuffer.size();
        if (n <= L) {
            EscSeqBuffer.append(ReceiveBuffer.data(), n);
            ConsumeFront(n);
            EscBytesPending = 0;
            InEscSequence = false;
        } else {
            EscSeqBuffer.append(ReceiveBuffer.data(), L);
            ConsumeFront(L);
            EscBytesPending = static_cast<int>(n - L);
            if (EscSeqBuffer.size() > MaxEscSequenceLength + MaxEscPayloadLength) DropSequence();
            return;
        }
    } else if (InEscSequence) {
        // Waiting for a terminator.
        if (TakeThroughTerminator() != 1) return;
    }
    EscDispatch();
}

void HostStream::EscDispatch()
{
    if (EscSeqBuffer.size() < 2) {
        // A lone ESC waits for its second character.
        InEscSequence = true;
        EscBytesPending = 1;
        return;
    }
    const char c2 = EscSeqBuffer[1];

    if (c2 == '&' || c2 == '*' || c2 == '%') {
        std::size_t p = FindTerminator(EscSeqBuffer, 2, EscSeqBuffer.size());
        int i;
        if (p == std::string::npos) {
            if (ReceiveBuffer.empty()) {
                InEscSequence = true;
                if (EscSeqBuffer.size() > MaxEscSequenceLength) DropSequence();
                return;
            }
            int r = TakeThroughTerminator();
            if (r <= 0) {
                if (r == 0) InEscSequence = true;
                return;
            }
            i = static_cast<int>(EscSeqBuffer.size());
        } else {
            i = static_cast<int>(p) + 1;
        }
        const char c3 = EscSeqBuffer[2];
        int result = -2;

        // Sequences whose handlers read a payload after the terminator: the
        // whole payload is collected first, so that a refused sequence takes
        // its payload with it instead of leaving it to be shown as text.
        auto withPayload = [&](auto&& handler) -> int {
            const int need = InPlacePayloadLength(c2, c3, EscSeqBuffer, i);
            if (need < 0) return -2;
            const std::size_t want = static_cast<std::size_t>(i) + static_cast<std::size_t>(need);
            if (EscSeqBuffer.size() < want) {
                EscBytesPending = static_cast<int>(want - EscSeqBuffer.size());
                return -1;
            }
            return handler();
        };

        // Handlers that get a private copy of the sequence.
        // (The two buffers trade places, so neither gives up its storage.)
        auto copy = [this]() -> const std::string& {
            escCopy_.swap(EscSeqBuffer);
            EscSeqBuffer.clear();
            return escCopy_;
        };

        // The two most frequent sequences read the buffer in place: their
        // handlers let no events run, so nothing else touches it meanwhile.
        auto inPlace = [this](int r) {
            EscSeqBuffer.clear();
            return r;
        };

        if (c2 == '&') {
            switch (c3) {
            case 'a': result = inPlace(EscCursorAddress(EscSeqBuffer, i)); break;
            case 'd': result = inPlace(EscEnhancement(EscSeqBuffer, i)); break;
            case 'f': {
                const char end = EscSeqBuffer[static_cast<std::size_t>(i) - 1];
                if (end == 'B' || end == 'D' || end == 'E' || end == 'K' || end == 'L')
                    result = EscDefineUserKey(i);
                else if (end == 'P' || end == 'R' || end == 'S')
                    result = withPayload([&] { return app_.fkeys.EscDefineEnterKey(i); });
                else
                    result = -2;
                break;
            }
            case 'j': result = withPayload([&] { return app_.fkeys.EscFuncKeyCntl(i); }); break;
            case 'k': result = EscTermModes(copy(), i); break;
            case 'p': result = EscDeviceControl(copy(), i); break;
            case 'q': result = 0; break;
            case 's': result = EscTermStraps(copy(), i); break;
            case 'v': result = 0; break;
            case 'w': result = EscDisplayWidth(copy(), i); break;
            case 'x': result = EscTermConfig(copy(), i); break;
            default: result = -2; break;
            }
        } else if (c2 == '*') {
            switch (c3) {
            case 'd': result = EscScreenMode(copy(), i); break;
            case 's': result = EscStatusRequest(copy(), i); break;
            case 'y':
                // Only ESC *y^ asks for the terminal's status; other ESC *y
                // sequences are accepted without effect.
                if (i == 4 && EscSeqBuffer.size() == 4 && EscSeqBuffer[3] == '^')
                    SendOrDeferStatus(15, 7, 0);
                result = 0;
                break;
            default: result = -2; break;
            }
        } else {
            switch (c3) {
            case 'a': result = EscRingAddress(copy(), i); break;
            case 'c': result = EscNetworkType(copy(), i); break;
            case 'd': result = EscDisplayDump(copy(), i); break;
            case 'f': result = withPayload([&] { return app_.keyboard.EscRemapKB(i); }); break;
            case 'k': result = EscFormsLink(copy(), i); break;
            case 'p': result = EscPrintOptions(copy(), i); break;
            case 'x': result = EscColorScheme(copy(), i); break;
            default: result = -2; break;
            }
        }

        if (result == 0) {
            EscBytesPending = 0;
            InEscSequence = false;
        } else if (result == -1) {
            InEscSequence = true;
            if (EscSeqBuffer.size() + static_cast<std::size_t>(EscBytesPending) >
                MaxEscSequenceLength + MaxEscPayloadLength)
                DropSequence();
        } else {
            DropSequence();
        }
        return;
    }

    if (c2 == ')') {
        if (EscSeqBuffer.size() < 3) {
            EscBytesPending = 1;
            InEscSequence = true;
            return;
        }
        AltSetLineDrawing = EscSeqBuffer[2] == 'B';
        if (EscSeqBuffer.size() > 3) PutBack(EscSeqBuffer.substr(3));
        DropSequence();
        return;
    }

    // ESC and one character: anything collected after it goes back.
    if (EscSeqBuffer.size() > 2) PutBack(EscSeqBuffer.substr(2));
    DropSequence();
    ExecEscChar(static_cast<unsigned char>(c2));
}

} // namespace mv
