#pragma once
// A terminal connected to a recording fake host: bytes go in through the
// link's data event and the receive poll, and what the terminal transmits
// is read back from the fake.

#include "comm/CommTestAccess.h"
#include "comm/Transport.h"
#include "host/EscSequence.h"
#include "support/TestApp.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace mvtest {

inline const std::string ESC = "\x1b";

// A whole sequence (ESC through its terminator) as the collector parses it.
inline mv::EscSequence Parsed(const std::string& seq)
{
    mv::EscSequence parsed;
    parsed.Parse(seq, static_cast<int>(seq.size()));
    return parsed;
}
inline const std::string DC1 = "\x11";
inline const std::string DC2 = "\x12";
inline const std::string CR = "\r";
inline const std::string RS = "\x1e";

class DialogueTest : public ::testing::Test {
protected:
    TestApp app{300};
    mv::RecordingTransport* host = nullptr;

    void SetUp() override
    {
        auto link = std::make_unique<mv::RecordingTransport>();
        host = link.get();
        app->comm.AttachLink(std::move(link));
        app->comm.SetRemoteMode(true);
        mv::RawComm(app->comm).connection.ConnectType = 1;
        app->settings.SetHostCharacterSet("Latin1");
        app->host.Replies.MarkHostReady();
        app->fkeys.InitFunctionKeys();
    }

    // The host sends bytes; the terminal interprets them.
    void Receive(const std::string& bytes)
    {
        app->comm.ReceiveFromLink(bytes);
        app->host.PollingCommBuffer();
    }

    // What the terminal transmitted since the last call.
    std::string Sent()
    {
        std::string out;
        out.swap(host->sent);
        return out;
    }

    // How often c appears in display memory.
    std::size_t CountShown(char c)
    {
        std::size_t n = 0;
        for (const std::string& row : app->mem.TextBuf1())
            for (char x : row)
                n += x == c ? 1 : 0;
        return n;
    }

    void SetStraps(bool g, bool h)
    {
        app->fkeys.SetStrapG(g);
        app->fkeys.SetStrapH(h);
    }
};

} // namespace mvtest
