// ESC &f sequences ending in B, D, E, K or L: user-key definitions (the
// attribute, the two-line caption and the string that follow the
// terminator), user-key and Enter execution, and the configuration
// snapshot's save and restore.

#include "host/ConfigParams.h"
#include "host/HostStream.h"
#include "host/Roman8.h"
#include "keyboard/FunctionKeys.h"
#include "keyboard/Keyboard.h"
#include "settings/Settings.h"

#include <algorithm>

namespace mv {

namespace {
enum class Minus { Clear, Set, ClearString };  // ClearString: -1l was given
} // namespace

int HostDialogue::HostKeyRunDepth(std::uint64_t last)
{
    // Texts the interpreter has passed are forgotten.
    while (!HostKeyTexts_.empty() && HostKeyTexts_.front().to <= last)
        HostKeyTexts_.pop_front();
    // The innermost text holding it: a key's text goes in front of the text
    // that holds its request, so the later of two texts is the inner one.
    for (auto text = HostKeyTexts_.rbegin(); text != HostKeyTexts_.rend(); ++text)
        if (text->from <= last && last < text->to)
            return text->depth + 1;
    return 1;
}

EscResult HostDialogue::EscDefineUserKey(const EscSequence& sequence)
{
    FunctionKeys& fk = *links_.userKeys;
    const int i = sequence.end;
    if (i < 4)
        return EscResult::Refused;

    int attribute = 0;
    int keyNumber = 0;
    int captionLength = 0;
    int stringLength = 1;
    Minus minus = Minus::Clear;
    long long n = 0;
    auto clearMinusAfterParameter = [&] {
        if (minus != Minus::ClearString)
            minus = Minus::Clear;
    };

    for (const EscParameter& p : sequence.params) {
        if (p.sign == '-' && minus != Minus::ClearString)
            minus = Minus::Set;
        const char c = p.letter;
        n = p.value();
        switch (c) {
        case 'a':
            attribute = (n >= 0 && n <= 2) ? static_cast<int>(n) : 2;
            clearMinusAfterParameter();
            break;
        case 'k':
        case 'K':
            keyNumber = static_cast<int>(std::min(n, 1000LL));
            clearMinusAfterParameter();
            break;
        case 'd':
        case 'D':
            captionLength = static_cast<int>(std::clamp(n, 0LL, 16LL));
            clearMinusAfterParameter();
            break;
        case 'l':
        case 'L':
            if (minus == Minus::Set && n == 1) {
                minus = Minus::ClearString;
                stringLength = 0;
            } else {
                stringLength = static_cast<int>(std::clamp(n, 0LL, 255LL));
            }
            break;
        case 'b':
        case 'B':
            links_.settings->SaveTermConfig(n == 1 ? 0 : -1);
            minus = Minus::Clear;
            break;
        case 'E':
            break;
        default:
            minus = Minus::Clear;
            break;
        }
    }

    const char terminator = sequence.terminator();
    if (terminator == 'B')
        return EscResult::Done;
    if (terminator == 'E') {
        host().EndInPlaceSequence();
        if (minus == Minus::Set) {
            if (n != 1)
                return EscResult::Refused;
            if (links_.keys->InsertMode())
                links_.keys->SetInsertStatus();
            fk.ExecEnterKey();
            return EscResult::Done;
        }
        int key = static_cast<int>(n) - 1;
        if (n < 1 || n > 8)
            key = 0;
        ReceiveQueue& received = host().input.ReceiveBuffer;
        const std::uint64_t front = received.frontNumber();
        const int depth = front > 0 ? HostKeyRunDepth(front - 1) : 1;
        if (depth > FunctionKeys::MaxUserKeyDepth) {
            if (host().BellEnabled())
                host().MVBell();
            return EscResult::Done;
        }
        const std::uint64_t before = received.appendedTotal();
        fk.ExecFuncKey(FunctionKeys::UserKeySet, key, 0);
        const std::uint64_t after = received.appendedTotal();
        if (after > before) {
            const std::size_t n = static_cast<std::size_t>(after - before);
            if (received.frontNumber() <= before && received.size() >= n) {
                // The key's text is interpreted where the host asked for it,
                // ahead of the host's text that came after the request,
                // whether that came with it or later.
                received.prepend(received.takeBack(n));
                HostKeyTexts_.push_back({received.frontNumber(), received.frontNumber() + n, depth});
            } else {
                HostKeyTexts_.push_back({before, after, depth});
            }
        }
        return EscResult::Done;
    }

    // A definition (D, K or L). The host numbers the keys f1 to f8 as 1 to 8
    // (as the terminal reports them and executes them); 0 and any other
    // number define f1.
    const int key = (keyNumber >= 1 && keyNumber <= 8) ? keyNumber - 1 : 0;
    if (captionLength + stringLength > 255)
        stringLength = 255 - captionLength;
    const int needed = i + captionLength + stringLength;
    const int have = i + static_cast<int>(sequence.payload.size());
    if (have < needed) {
        host().AwaitEscBytes(needed - have);
        return EscResult::Incomplete;
    }
    const bool roman8 = links_.settings->HostCharacterSet() == "Roman8";
    auto fromHost = [&](std::string text) { return roman8 ? Roman8toLatin1(text) : text; };
    // The payload is copied before anything runs that could reach the collector.
    const std::string captionText(sequence.payload.substr(0, static_cast<size_t>(captionLength)));
    const std::string stringText(sequence.payload.substr(static_cast<size_t>(captionLength),
                                                         static_cast<size_t>(std::min(stringLength, 80))));

    fk.SetUserKeyAttr(key, attribute);
    if (captionLength > 0) {
        const std::string caption = fromHost(captionText);
        fk.SetCaption(1, FunctionKeys::UserKeySet, key, caption.substr(0, 8));
        fk.SetCaption(2, FunctionKeys::UserKeySet, key, caption.size() > 8 ? caption.substr(8) : std::string());
    }
    if (minus == Minus::ClearString) {
        fk.ClearUserKeyString(key);
    } else if (stringLength > 0) {
        fk.SetUserKeyString(key, fromHost(stringText));
    }
    links_.settings->UpdateNewSetting("", 73 + key);
    return EscResult::Done;
}

} // namespace mv
