// The Telnet session's reports: the outcome of connecting, received data,
// the end of the session, and the option policy that answers the server.

#include "comm/Comm.h"
#include "comm/TelnetLink.h"
#include "host/HostInput.h"
#include "edit/Edit.h"
#include "forms/Forms.h"
#include "host/HostStream.h"

namespace mv {

namespace {
constexpr int kBinary = 0;
constexpr int kEcho = 1;
constexpr int kTerminalType = 24;
constexpr int kRemoteFlow = 33;
constexpr int kNoLocalEchoA = 42;
constexpr int kNoLocalEchoB = 45;  // also marks an advanced server
// Offers a server waits on before it starts the session: refused.
constexpr int kAuthentication = 37;
constexpr int kEncrypt = 38;
} // namespace

void Comm::Telnet1_Connected(int StatusCode, const std::string& Description)
{
    telnetFreshConnect_ = false;
    binaryToHost_ = binaryFromHost_ = BinaryOption::Off;
    if (StatusCode != 0) {
        telnetConnected_ = false;
        SetLinkMenus(false);
        Notice("<TELNET Connect Error: " + Description + ">\r\n");
        TraceLine("Telnet:", "<TELNET Connect Error: " + Description + ">");
        ConnectFailed();
        return;
    }
    telnetFreshConnect_ = true;
    telnetConnected_ = true;
    SetLinkMenus(true);
    Notice("<" + remoteHostAddr_ + " contacted>\r\n\n");
    TraceLine("Telnet:", "<" + remoteHostAddr_ + " contacted>");
    // Text is 8-bit both ways: without binary transmission a server may take
    // the terminal for a 7-bit one and strip the eighth bit of every national
    // character. A server that refuses leaves the session as it was.
    binaryToHost_ = BinaryOption::Asked;
    SendTelnetOption(telnetcmd::WILL, kBinary, "CLIENT Will:");
    binaryFromHost_ = BinaryOption::Asked;
    SendTelnetOption(telnetcmd::DO, kBinary, "CLIENT   Do:");
}

void Comm::Telnet1_DataIn(std::string_view Text) { ReceiveFromLink(Text); }

void Comm::ReceiveFromLink(std::string_view bytes)
{
    netInBuf_.append(bytes.data(), bytes.size());
    // The poll may not run for a while (a window of its own waits, the
    // display is paused): the link stops reading before too much piles up.
    links_.host->ApplyBackPressure();
    links_.host->LinkDataArrived();
}

bool Comm::HandNetInput(HostInput& input, Transport* link, void (*trace)(void* ctx, const std::string& piece),
                        void* ctx)
{
    return input.Pull(link, netInBuf_, trace, ctx);
}

void Comm::NoticeAfterNetInput(const std::string& notice)
{
    if (netInBuf_.empty()) links_.input->AppendLocal(notice);
    else netInBuf_ += notice;
}

void Comm::Telnet1_Disconnected()
{
    telnetConnected_ = false;
    links_.paste->PasteAbort();
    SetLinkMenus(false);
    const std::string notice = "\r\n<TELNET has been disconnected>\r\n";
    // The forms window, while it reads the link, shows the end itself and
    // keeps the notice for the terminal. Else what the host sent last is
    // shown before the notice.
    if (!links_.forms->LinkClosed(notice)) {
        links_.host->PollingCommBuffer();
        Notice(notice);
    }
    TraceLine("Telnet:", "<TELNET has been disconnected>");
}

void Comm::Telnet1_Command(int CommandCode) { TraceLine("SERVER Cmnd:", std::to_string(CommandCode)); }

// Binary transmission is agreed, refused and ended as the Telnet option rules
// have it: a request already in force, or the answer to the terminal's own,
// is not answered again, so neither side loops. Each of the server's words
// sets one way of it (DO and DONT the terminal's sending, WILL and WONT the
// host's) and is answered with its own reply.
void Comm::Telnet1_Negotiate(int command, int OptionCode)
{
    struct Word {
        int command;
        const char* heard;
        BinaryOption Comm::*binaryWay;
        BinaryOption binaryTo;
        int answer;
        const char* answered;
        void (Comm::*otherOptions)(int);
    };
    static constexpr Word kWords[] = {
        {telnetcmd::DO, "SERVER   Do:", &Comm::binaryToHost_, BinaryOption::On, telnetcmd::WILL, "CLIENT Will:",
         &Comm::Telnet1_Do},
        {telnetcmd::DONT, "SERVER Dont:", &Comm::binaryToHost_, BinaryOption::Off, telnetcmd::WONT, "CLIENT Wont:",
         &Comm::Telnet1_Dont},
        {telnetcmd::WILL, "SERVER Will:", &Comm::binaryFromHost_, BinaryOption::On, telnetcmd::DO, "CLIENT   Do:",
         &Comm::Telnet1_Will},
        {telnetcmd::WONT, "SERVER Wont:", &Comm::binaryFromHost_, BinaryOption::Off, telnetcmd::DONT, "CLIENT Dont:",
         &Comm::Telnet1_Wont},
    };
    for (const Word& word : kWords) {
        if (word.command != command) continue;
        TraceLine(word.heard, std::to_string(OptionCode));
        if (OptionCode != kBinary) {
            (this->*word.otherOptions)(OptionCode);
            return;
        }
        BinaryOption& way = this->*word.binaryWay;
        const BinaryOption opposite = word.binaryTo == BinaryOption::On ? BinaryOption::Off : BinaryOption::On;
        if (way == opposite) SendTelnetOption(word.answer, kBinary, word.answered);
        way = word.binaryTo;
        return;
    }
}

void Comm::Telnet1_Do(int OptionCode)
{
    switch (OptionCode) {
    case kTerminalType:
        SendTelnetOption(telnetcmd::WILL, OptionCode, "CLIENT Will:");
        break;
    case kRemoteFlow:
        SendTelnetOption(telnetcmd::WILL, OptionCode, "CLIENT Will:");
        remoteFlowControl_ = true;
        break;
    case kNoLocalEchoA:
    case kNoLocalEchoB:
        SendTelnetOption(telnetcmd::WILL, OptionCode, "CLIENT Will:");
        localEchoSuppressed_ = true;
        break;
    default:
        SendTelnetOption(telnetcmd::WONT, OptionCode, "CLIENT Wont:");
        break;
    }
}

void Comm::Telnet1_Dont(int OptionCode)
{
    SendTelnetOption(telnetcmd::WONT, OptionCode, "CLIENT Wont:");
    if (OptionCode == kNoLocalEchoA || OptionCode == kNoLocalEchoB) localEchoSuppressed_ = false;
}

void Comm::Telnet1_Will(int OptionCode)
{
    if (OptionCode == kEcho) {
        serverEchoes_ = true;
        if (telnetFreshConnect_) {
            // The first WILL ECHO: standard mode until the server says it
            // knows option 45.
            SendTelnetOption(telnetcmd::DO, kEcho, "CLIENT   Do:");
            connection_.NetworkType = 0;
            SendTelnetOption(telnetcmd::DO, kNoLocalEchoB, "CLIENT   Do:");
            telnetFreshConnect_ = false;
        } else if (connection_.NetworkType == 1) {
            // Advanced mode echoes locally: after 50 ms the server is told
            // not to echo.
            const unsigned generation = generation_;
            QObject::disconnect(&echoTimer_, nullptr, nullptr, nullptr);
            QObject::connect(&echoTimer_, &QTimer::timeout, [this, generation] {
                if (generation != generation_) return;
                SendTelnetOption(telnetcmd::DONT, kEcho, "CLIENT Dont:");
                dontEchoSent_ = true;
            });
            echoTimer_.start(50);
        }
    } else if (OptionCode == kNoLocalEchoB) {
        connection_.NetworkType = 1;
        SetStatusPanel("Telnet (advanced)");
    } else if (OptionCode == kAuthentication || OptionCode == kEncrypt) {
        // The terminal has neither; without the refusal such a server never
        // gets past the negotiation.
        SendTelnetOption(telnetcmd::DONT, OptionCode, "CLIENT Dont:");
    }
}

void Comm::Telnet1_Wont(int OptionCode)
{
    switch (OptionCode) {
    case kEcho: serverEchoes_ = false; break;
    case kRemoteFlow: remoteFlowControl_ = false; break;
    case kNoLocalEchoB:
        connection_.NetworkType = 0;
        SetStatusPanel("Telnet (standard)");
        break;
    default: break;
    }
}

void Comm::Telnet1_SubOption(const std::string& SubOption)
{
    TraceLine("SERVER  Sub:", SubOption);
    if (SubOption.size() < 3 || static_cast<unsigned char>(SubOption[2]) != kTerminalType) return;
    // TERMINAL-TYPE: IAC SB 24 IS <type> IAC SE (the SEND byte is not examined).
    const std::string type = connection_.TelnetTerminalType;
    if (auto* telnet = dynamic_cast<TelnetLink*>(link_.get()); telnet && telnet->IsOpen())
        telnet->SendSubnegotiation(kTerminalType, std::string(1, '\0') + type);
    std::string reply("\xff\xfa\x18", 3);
    reply += '\0';
    reply += type;
    reply += std::string("\xff\xf0", 2);
    TraceLine("CLIENT  Sub:", reply);
}

} // namespace mv
