// The escape-sequence collector and dispatcher: gathers a sequence (also when
// it arrives split over several receptions), finds its end, and hands it to
// the handler chosen by the characters after ESC.

#include "host/HostStream.h"
#include "keyboard/KeyRemap.h"
#include "host/ControlChars.h"
#include "keyboard/FunctionKeys.h"
#include "keyboard/Keyboard.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace mv {

std::size_t HostStream::FindTerminator(std::string_view s, std::size_t from, std::size_t limit)
{
    const std::size_t end = std::min(s.size(), limit);
    for (std::size_t k = from; k < end; ++k)
        if (SequenceTerminator(static_cast<unsigned char>(s[k]))) return k;
    return std::string_view::npos;
}

// ESC &j: a message of n characters follows the first parameter ended by L
// (either case). ESC &f ending in P: a data form follows, "<>" or "<!ddd>".
// ESC %f: a string of the l parameter's length follows the parameters (the
// key remapping's own reading, which also refuses what it refuses).
int HostStream::InPlacePayloadLength(const EscSequence& seq)
{
    if (seq.family == '&' && seq.group == 'j') {
        for (const EscParameter& p : seq.params) {
            if (p.letter != 'L' && p.letter != 'l') continue;
            if (!p.fits() || p.value() > MaxLabelMessageLength) return -2;
            return p.value();
        }
        return 0;
    }
    if (seq.family == '&' && seq.group == 'f') {
        if (seq.terminator() != 'P') return 0;
        const std::string_view data = seq.payload;
        if (data.size() >= 2 && data[0] == '<' && data[1] != '>') return 6;
        return 2;
    }
    if (seq.family == '%' && seq.group == 'f') {
        const KeyRemapParams p = ReadKeyRemapParams(seq);
        if (p.status == -2 || p.length > MaxRemapStringLength) return -2;
        return p.status == 0 ? static_cast<int>(p.length) : 0;
    }
    return 0;
}

// Moves waiting text into EscSeqBuffer through the next terminator.
// 1: terminator taken; 0: all waiting text taken, still waiting;
// -1: the sequence grew past its cap and was dropped.
int HostStream::TakeThroughTerminator()
{
    const std::size_t have = escSeqBuffer_.size();
    const std::size_t allowance = have < MaxEscSequenceLength ? MaxEscSequenceLength - have : 0;
    std::string_view v = input.ReceiveBuffer.view();
    std::size_t p = FindTerminator(v, 0, allowance);
    if (p != std::string_view::npos) {
        escSeqBuffer_.append(v.data(), p + 1);
        ConsumeFront(p + 1);
        return 1;
    }
    if (v.size() <= allowance) {
        escSeqBuffer_.append(v.data(), v.size());
        ConsumeFront(v.size());
        return 0;
    }
    // No terminator within the cap: the sequence is dropped and what follows
    // the dropped part is interpreted as usual.
    ConsumeFront(allowance);
    DropSequence();
    return -1;
}

void HostStream::EscCollector()
{
    if (escBytesPending_ > 0) {
        // A counted wait: a lone ESC, ESC ), or a payload after the terminator.
        const std::size_t n = static_cast<std::size_t>(escBytesPending_);
        const std::size_t L = input.ReceiveBuffer.size();
        if (n <= L) {
            escSeqBuffer_.append(input.ReceiveBuffer.data(), n);
            ConsumeFront(n);
            escBytesPending_ = 0;
            inEscSequence_ = false;
        } else {
            escSeqBuffer_.append(input.ReceiveBuffer.data(), L);
            ConsumeFront(L);
            escBytesPending_ = static_cast<int>(n - L);
            if (escSeqBuffer_.size() > MaxEscSequenceLength + MaxEscPayloadLength) DropSequence();
            return;
        }
    } else if (inEscSequence_) {
        // Waiting for a terminator.
        if (TakeThroughTerminator() != 1) return;
    }
    EscDispatch();
}

namespace {

// How the dispatcher hands a sequence to its handler.
enum class EscCall {
    Copy,    // the handler gets its own copy; EscSeqBuffer is emptied before the call
    Borrow,  // read in place by a handler that lets no events run, emptied after it
    Keep,    // read in place, EscSeqBuffer stays: the handler may wait for a payload
};

// A handler is called through a plain function that names it: a call
// through a pointer to a member of the dialogue base would be checked by
// the sanitizer's vptr rule against the derived stream's layout.
using EscHandler = EscResult (*)(HostStream&, const EscSequence&);
#define MV_ESC_HANDLER(name) [](HostStream& h, const EscSequence& seq) { return h.name(seq); }

struct EscRoute {
    EscHandler run = nullptr;
    EscCall call = EscCall::Copy;
};

constexpr int FamilyIndex(char family) { return family == '&' ? 0 : family == '*' ? 1 : family == '%' ? 2 : -1; }

// The handler of every parameterised sequence, by family and group letter.
struct EscRouteTable {
    std::array<std::array<EscRoute, 128>, 3> routes{};
    constexpr EscRouteTable()
    {
        struct Entry {
            char family, group;
            EscHandler run;
            EscCall call;
        };
        const Entry entries[] = {
            {'&', 'a', MV_ESC_HANDLER(EscCursorAddress), EscCall::Borrow},
            {'&', 'd', MV_ESC_HANDLER(EscEnhancement), EscCall::Borrow},
            {'&', 'f', MV_ESC_HANDLER(EscUserKeyFamily), EscCall::Keep},
            {'&', 'j', MV_ESC_HANDLER(EscLabelControl), EscCall::Keep},
            {'&', 'k', MV_ESC_HANDLER(EscTermModes), EscCall::Copy},
            {'&', 'p', MV_ESC_HANDLER(EscDeviceControl), EscCall::Copy},
            {'&', 'q', MV_ESC_HANDLER(EscAcceptedWithoutEffect), EscCall::Copy},
            {'&', 's', MV_ESC_HANDLER(EscTermStraps), EscCall::Copy},
            {'&', 'v', MV_ESC_HANDLER(EscAcceptedWithoutEffect), EscCall::Copy},
            {'&', 'w', MV_ESC_HANDLER(EscDisplayWidth), EscCall::Copy},
            {'&', 'x', MV_ESC_HANDLER(EscTermConfig), EscCall::Copy},
            {'*', 'd', MV_ESC_HANDLER(EscScreenMode), EscCall::Copy},
            {'*', 's', MV_ESC_HANDLER(EscStatusRequest), EscCall::Copy},
            {'*', 'y', MV_ESC_HANDLER(EscTerminalStatus), EscCall::Copy},
            {'%', 'a', MV_ESC_HANDLER(EscRingAddress), EscCall::Copy},
            {'%', 'c', MV_ESC_HANDLER(EscNetworkType), EscCall::Copy},
            {'%', 'd', MV_ESC_HANDLER(EscDisplayDump), EscCall::Copy},
            {'%', 'f', MV_ESC_HANDLER(EscKeyRemap), EscCall::Keep},
            {'%', 'k', MV_ESC_HANDLER(EscFormsLink), EscCall::Copy},
            {'%', 'p', MV_ESC_HANDLER(EscPrintOptions), EscCall::Copy},
            {'%', 'x', MV_ESC_HANDLER(EscColorScheme), EscCall::Copy},
        };
        for (const Entry& e : entries)
            routes[static_cast<std::size_t>(FamilyIndex(e.family))][static_cast<std::size_t>(e.group)] = {e.run, e.call};
    }
};

#undef MV_ESC_HANDLER

constexpr EscRouteTable kRouteTable;
constexpr EscRoute kNoRoute;

constexpr const EscRoute& RouteOf(char family, char group)
{
    const int f = FamilyIndex(family);
    const auto g = static_cast<unsigned char>(group);
    if (f < 0 || g >= 128) return kNoRoute;
    return kRouteTable.routes[static_cast<std::size_t>(f)][g];
}

// The sequences read in place where they arrived (RunWholeSequenceInPlace)
// are the table's borrowed ones, ESC &a and ESC &d.
constexpr bool BorrowedAreAddressAndEnhancement()
{
    for (const char family : {'&', '*', '%'})
        for (int g = 0; g < 128; ++g) {
            const bool borrowed = RouteOf(family, static_cast<char>(g)).call == EscCall::Borrow &&
                                  RouteOf(family, static_cast<char>(g)).run != nullptr;
            if (borrowed != (family == '&' && (g == 'a' || g == 'd'))) return false;
        }
    return true;
}
static_assert(BorrowedAreAddressAndEnhancement());

} // namespace

EscResult HostStream::EscAcceptedWithoutEffect(const EscSequence&) { return EscResult::Done; }

// Only ESC *y^ asks for the terminal's status; other ESC *y sequences are
// accepted without effect.
EscResult HostStream::EscTerminalStatus(const EscSequence& seq)
{
    if (seq.text.size() == 4 && seq.payload.empty() && seq.terminator() == '^') SendOrDeferStatus(15, 7, 0);
    return EscResult::Done;
}

EscResult HostStream::WithPayload(const EscSequence& seq, int (*handler)(const Links&, const EscSequence&))
{
    const int need = InPlacePayloadLength(seq);
    if (need < 0) return EscResult::Refused;
    const std::size_t want = static_cast<std::size_t>(seq.end) + static_cast<std::size_t>(need);
    if (escSeqBuffer_.size() < want) {
        escBytesPending_ = static_cast<int>(want - escSeqBuffer_.size());
        return EscResult::Incomplete;
    }
    return EscResultOf(handler(links_, seq));
}

// ESC &f: ends B D E K L define and run user keys; P R S define the Enter keys.
EscResult HostStream::EscUserKeyFamily(const EscSequence& seq)
{
    switch (seq.terminator()) {
    case 'B': case 'D': case 'E': case 'K': case 'L':
        return EscDefineUserKey(seq);
    case 'P': case 'R': case 'S': {
        // The Enter-key definition checks its parameters before it asks for
        // its data form, so a refused one leaves the data to be read as text.
        return EscResultOf(links_.userKeys->EscDefineEnterKey(seq));
    }
    default:
        return EscResult::Refused;
    }
}

EscResult HostStream::EscLabelControl(const EscSequence& seq)
{
    return WithPayload(seq, [](const Links& links, const EscSequence& s) { return links.userKeys->EscFuncKeyCntl(s); });
}

EscResult HostStream::EscKeyRemap(const EscSequence& seq)
{
    return WithPayload(seq, [](const Links& links, const EscSequence& s) { return links.keys->EscRemapKB(s); });
}

bool HostStream::RunWholeSequenceInPlace()
{
    // The table's borrowed routes, ESC &a and ESC &d (checked above).
    const std::string_view v = input.ReceiveBuffer.view();
    if (v.size() < 4 || v[1] != '&') return false;
    const bool enhancement = v[2] == 'd';
    if (!enhancement && v[2] != 'a') return false;
    // ESC &d and one enhancement letter, the commonest of them: its one
    // parameter is the letter, and the handler's first case applies.
    if (enhancement && (v[3] == '@' || (v[3] >= 'A' && v[3] <= 'O'))) {
        const char code = v[3];
        input.ReceiveBuffer.consume(4);
        DropSequence();
        EnhanceFromCursor(code, false);
        return true;
    }
    // The handler sees the sequence taken from the waiting text, as when it
    // is collected; it lets no events run, so the bytes stay where they are.
    const std::size_t length = escSeq_.ParseThroughTerminator(v, MaxEscSequenceLength);
    if (length == 0) return false;
    input.ReceiveBuffer.consume(length);
    DropSequence();
    const EscResult result = enhancement ? EscEnhancement(escSeq_) : EscCursorAddress(escSeq_);
    if (result == EscResult::Incomplete) {
        // Not a result these handlers give; kept whole like any waiting sequence.
        escSeqBuffer_.assign(escSeq_.text.data(), escSeq_.text.size());
        inEscSequence_ = true;
    }
    return true;
}

void HostStream::EscDispatch()
{
    if (escSeqBuffer_.size() < 2) {
        // A lone ESC waits for its second character.
        inEscSequence_ = true;
        escBytesPending_ = 1;
        return;
    }
    const char c2 = escSeqBuffer_[1];

    if (c2 == '&' || c2 == '*' || c2 == '%') {
        std::size_t p = FindTerminator(escSeqBuffer_, 2, escSeqBuffer_.size());
        int i;
        if (p == std::string::npos) {
            if (input.ReceiveBuffer.empty()) {
                inEscSequence_ = true;
                if (escSeqBuffer_.size() > MaxEscSequenceLength) DropSequence();
                return;
            }
            int r = TakeThroughTerminator();
            if (r <= 0) {
                if (r == 0) inEscSequence_ = true;
                return;
            }
            i = static_cast<int>(escSeqBuffer_.size());
        } else {
            i = static_cast<int>(p) + 1;
        }

        const EscRoute& route = RouteOf(c2, escSeqBuffer_[2]);
        EscResult result = EscResult::Refused;
        if (route.run) {
            switch (route.call) {
            case EscCall::Copy:
                // The two buffers trade places, so neither gives up its storage.
                escCopy_.swap(escSeqBuffer_);
                escSeqBuffer_.clear();
                escSeq_.Parse(escCopy_, i);
                result = route.run(*this, escSeq_);
                break;
            case EscCall::Borrow:
                escSeq_.Parse(escSeqBuffer_, i);
                result = route.run(*this, escSeq_);
                escSeqBuffer_.clear();
                break;
            case EscCall::Keep:
                escSeq_.Parse(escSeqBuffer_, i);
                result = route.run(*this, escSeq_);
                break;
            }
        }

        switch (result) {
        case EscResult::Done:
            DropSequence();
            break;
        case EscResult::Incomplete:
            inEscSequence_ = true;
            if (escSeqBuffer_.size() + static_cast<std::size_t>(escBytesPending_) >
                MaxEscSequenceLength + MaxEscPayloadLength)
                DropSequence();
            break;
        case EscResult::Refused:
            DropSequence();
            break;
        }
        return;
    }

    if (c2 == ')') {
        if (escSeqBuffer_.size() < 3) {
            escBytesPending_ = 1;
            inEscSequence_ = true;
            return;
        }
        altSetLineDrawing_ = escSeqBuffer_[2] == 'B';
        if (escSeqBuffer_.size() > 3) PutBack(escSeqBuffer_.substr(3));
        DropSequence();
        return;
    }

    // ESC and one character: anything collected after it goes back.
    if (escSeqBuffer_.size() > 2) PutBack(escSeqBuffer_.substr(2));
    DropSequence();
    ExecEscChar(static_cast<unsigned char>(c2));
}

} // namespace mv
