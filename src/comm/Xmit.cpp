// The one transmit routine: the Telnet echo rule, the serial restart after
// our DC3, Roman-8, auto line feed, and the chunks handed to the link.

#include "comm/Comm.h"
#include "comm/Ssh.h"
#include "host/Roman8.h"
#include "host/ControlChars.h"
#include "host/HostInput.h"
#include "settings/Settings.h"

namespace mv {

namespace {
constexpr std::size_t kKeptXmitCapacity = 64 * 1024;
} // namespace

void Comm::xmitchar(const std::string& Text, bool AllowAutoLF)
{
    const int connectType = connection_.ConnectType;
    const int networkType = connection_.NetworkType;
    const bool serial = connectType == 0;
    // 50 characters to a serial line, 500 to a network link.
    const std::size_t maxChunk = connectType > 0 ? 500 : 50;

    if (!remoteMode_) return;
    if (!LinkOpen() && !SSHSocketOpen()) return;

    // The Telnet echo rule: advanced mode asks the server once per
    // connection to stop echoing; standard mode takes that back.
    if (connectType > 0) {
        if (networkType == 1) {
            if (!dontEchoSent_ && TelnetLinkOpen()) {
                SendTelnetOption(telnetcmd::DONT, 1, "CLIENT Dont:");
                dontEchoSent_ = true;
            }
        } else if (networkType == 0) {
            if (dontEchoSent_ && TelnetLinkOpen()) {
                SendTelnetOption(telnetcmd::DO, 1, "CLIENT   Do:");
                dontEchoSent_ = false;
            }
        } else if (networkType == 2 || networkType == 3) {
            dontEchoSent_ = false;
        }
    }

    auto sendChunk = [&](const std::string& chunk) {
        if (links_.trace->TraceMode()) links_.trace->TraceLogLine("Transmitted:", chunk);
        if (!link_) return;
        if (serial) {
            if (!chunk.empty()) link_->Send(chunk);
        } else if (networkType >= 0 && networkType <= 3) {
            link_->Send(chunk);
        }
    };

    // A serial host held back by our DC3 is released before anything else goes.
    if (serial && links_.input->TakeXoff()) sendChunk(std::string(1, ctl::DC1));

    xmitString_ = Text;
    if (convertOnTransmit_ && links_.settings->HostCharacterSet() == "Roman8")
        xmitString_ = Latin1toRoman8(xmitString_);

    if (autoLF_ && AllowAutoLF) {
        // Every CR not already followed by NUL LF goes out as CR NUL LF.
        std::string out;
        out.reserve(xmitString_.size() + 8);
        for (std::size_t k = 0; k < xmitString_.size(); ++k) {
            out.push_back(xmitString_[k]);
            if (xmitString_[k] == ctl::CR &&
                !(k + 2 < xmitString_.size() && xmitString_[k + 1] == ctl::NUL && xmitString_[k + 2] == ctl::LF)) {
                out.push_back(ctl::NUL);
                out.push_back(ctl::LF);
            }
        }
        xmitString_.swap(out);
    }

    // Every chunk but the last waits (at most a second) for a serial line's
    // output to drain; no other event runs meanwhile.
    std::size_t pos = 0;
    while (xmitString_.size() - pos > maxChunk) {
        sendChunk(xmitString_.substr(pos, maxChunk));
        pos += maxChunk;
        if (serial && link_) link_->WaitOutputDrained(1000);
    }
    sendChunk(xmitString_.substr(pos));
    xmitString_.clear();
    // A long transmission (a paste, a page) does not keep its storage.
    if (xmitString_.capacity() > kKeptXmitCapacity) std::string().swap(xmitString_);
}

void Comm::XmitSuppressingLocalEcho(const std::string& Text, bool AllowAutoLF)
{
    const bool was = localEchoSuppressed_;
    localEchoSuppressed_ = true;
    xmitchar(Text, AllowAutoLF);
    localEchoSuppressed_ = was;
}

void Comm::RequestServerEcho(bool serverEchoes)
{
    if (serverEchoes) SendTelnetOption(telnetcmd::DO, 1, "CLIENT   Do:");
    else SendTelnetOption(telnetcmd::DONT, 1, "CLIENT Dont:");
    dontEchoSent_ = !serverEchoes;
}

} // namespace mv
