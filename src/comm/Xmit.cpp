// The one transmit routine: the Telnet echo rule, the serial restart after
// our DC3, Roman-8, auto line feed, and the chunks handed to the link.

#include "comm/Comm.h"
#include "comm/Ssh.h"
#include "host/Roman8.h"
#include "shell/App.h"
#include "shell/ControlChars.h"

namespace mv {

namespace {
constexpr std::size_t kKeptXmitCapacity = 64 * 1024;
} // namespace

void Comm::xmitchar(const std::string& Text, bool AllowAutoLF)
{
    const int connectType = connection.ConnectType;
    const int networkType = connection.NetworkType;
    const bool serial = connectType == 0;
    // 50 characters to a serial line, 500 to a network link.
    const std::size_t maxChunk = connectType > 0 ? 500 : 50;

    if (!RemoteMode) return;
    if (!LinkOpen() && !SSHSocketOpen()) return;

    // The Telnet echo rule: advanced mode asks the server once per
    // connection to stop echoing; standard mode takes that back.
    if (connectType > 0) {
        if (networkType == 1) {
            if (!DontEchoSent && TelnetLinkOpen()) {
                SendTelnetOption(telnetcmd::DONT, 1, "CLIENT Dont:");
                DontEchoSent = true;
            }
        } else if (networkType == 0) {
            if (DontEchoSent && TelnetLinkOpen()) {
                SendTelnetOption(telnetcmd::DO, 1, "CLIENT   Do:");
                DontEchoSent = false;
            }
        } else if (networkType == 2 || networkType == 3) {
            DontEchoSent = false;
        }
    }

    auto sendChunk = [&](const std::string& chunk) {
        if (app_.output.TraceMode) app_.output.TraceLogLine("Transmitted:", chunk);
        if (!link) return;
        if (serial) {
            if (!chunk.empty()) link->Send(chunk);
        } else if (networkType >= 0 && networkType <= 3) {
            link->Send(chunk);
        }
    };

    // A serial host held back by our DC3 is released before anything else goes.
    if (serial && app_.host.input.TakeXoff()) sendChunk(std::string(1, ctl::DC1));

    XmitString = Text;
    if (ConvertOnTransmit && app_.settings.HostCharacterSet() == "Roman8")
        XmitString = Latin1toRoman8(XmitString);

    if (AutoLF && AllowAutoLF) {
        // Every CR not already followed by NUL LF goes out as CR NUL LF.
        std::string out;
        out.reserve(XmitString.size() + 8);
        for (std::size_t k = 0; k < XmitString.size(); ++k) {
            out.push_back(XmitString[k]);
            if (XmitString[k] == ctl::CR &&
                !(k + 2 < XmitString.size() && XmitString[k + 1] == ctl::NUL && XmitString[k + 2] == ctl::LF)) {
                out.push_back(ctl::NUL);
                out.push_back(ctl::LF);
            }
        }
        XmitString.swap(out);
    }

    // Every chunk but the last waits (at most a second) for a serial line's
    // output to drain; no other event runs meanwhile.
    std::size_t pos = 0;
    while (XmitString.size() - pos > maxChunk) {
        sendChunk(XmitString.substr(pos, maxChunk));
        pos += maxChunk;
        if (serial && link) link->WaitOutputDrained(1000);
    }
    sendChunk(XmitString.substr(pos));
    XmitString.clear();
    // A long transmission (a paste, a page) does not keep its storage.
    if (XmitString.capacity() > kKeptXmitCapacity) std::string().swap(XmitString);
}

} // namespace mv
