// The one transmit routine, and the least of connecting that the terminal
// needs until the connection code is built.

#include "comm/Comm.h"
#include "comm/Ssh.h"
#include "host/Roman8.h"
#include "shell/App.h"
#include "shell/ControlChars.h"

namespace mv {

void Comm::xmitchar(const std::string& Text, bool AllowAutoLF)
{
    if (!RemoteMode || !LinkOpen()) return;

    const bool serial = connection.ConnectType == 0;
    // The text goes out in chunks, each traced as its own line: 50 characters
    // on a serial line, 500 on a network link. The serial link's own output
    // queue takes each chunk; nothing here waits for it to drain.
    const std::size_t maxChunk = serial ? 50 : 500;
    auto sendChunk = [this](const std::string& chunk) {
        if (app_.output.TraceMode && !chunk.empty()) app_.output.TraceLogLine("Transmitted:", chunk);
        if (!chunk.empty()) link->Send(chunk);
    };

    // A serial host held back by our DC3 is released before anything else goes.
    if (serial && app_.host.XoffSent) {
        sendChunk(std::string(1, ctl::DC1));
        app_.host.XoffSent = false;
    }

    XmitString = Text;
    if (app_.settings.HostCharacterSet == "Roman8" && ConvertOnTransmit)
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
    for (std::size_t pos = 0; pos < XmitString.size(); pos += maxChunk)
        sendChunk(XmitString.substr(pos, maxChunk));
    XmitString.clear();
}

void Comm::Connect_Click()
{
    if (connection.ConnectType == 1 && (connection.NetworkType == 2 || connection.NetworkType == 3)) {
        RemoteMode = true;
        ConnectSSH(app_);
        return;
    }
    CloseSSH(app_);
    if (link) {
        link->Close();
        link.reset();
    }
    RemoteMode = true;
    if (openLink) link = openLink();
}

void Comm::Disconnect_Click()
{
    ShowConnectEntry(true);
    if (DisconnectSSH(app_)) return;
    if (link) {
        link->Close();
        link.reset();
    }
}

} // namespace mv
