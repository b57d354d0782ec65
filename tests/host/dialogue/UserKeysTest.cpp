// ESC &f: user-key definitions (host numbering f1 = 1k ... f8 = 8k),
// execution, the Enter key and the configuration snapshot.

#include "DialogueFixture.h"

#include <algorithm>

namespace mvtest {
namespace {

TEST_F(DialogueTest, DefinitionsSetAttributeCaptionAndString)
{
    auto& fk = app->fkeys;
    struct Case {
        std::string sequence;  // after ESC &f, payload included
        int key;               // 0-based: f1 = 0
        int attr;
        std::string top, bottom, text;
    };
    const Case cases[] = {
        {"2k5d3LABCDExyz", 1, 0, "ABCDE", "", "xyz"},
        {"1a1k12d2L123456789ABCzz", 0, 1, "12345678", "9ABC", "zz"},
        {"7a3KQ", 2, 2, "   f3", "", "Q"},        // default string length 1
        {"8k2d0Lhi", 7, 0, "hi", "", ESC + "w"},  // length 0 keeps the string
        {"0k1d0La", 0, 0, "a", "", "zz"},         // 0 defines f1
        {"12k1d0Lb", 0, 0, "b", "", "zz"},        // out of range: f1
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sequence);
        Receive(ESC + "&f" + c.sequence);
        EXPECT_EQ(fk.UserKeyAttr()[c.key], c.attr);
        EXPECT_EQ(fk.FuncKeyLabel1()[5][c.key], c.top);
        EXPECT_EQ(fk.FuncKeyLabel2()[5][c.key], c.bottom);
        EXPECT_EQ(fk.UserKeyString[c.key], c.text);
        EXPECT_TRUE(app->host.input.Waiting().empty());
    }
}

TEST_F(DialogueTest, DefinitionLimitsAndClearing)
{
    auto& fk = app->fkeys;
    Receive(ESC + "&f1k-1L" + "after");  // empties f1's string, takes nothing
    EXPECT_EQ(fk.UserKeyString[0], "");
    EXPECT_EQ(app->mem.TextBuf1()[app->mem.CurMemRow()].substr(0, 5), "after");

    const std::string long300(300, 'x');
    Receive(ESC + "&f2k300L" + long300.substr(0, 255) + "tail");
    EXPECT_EQ(fk.UserKeyString[1], std::string(80, 'x'));  // 255 taken, 80 kept
    EXPECT_NE(app->mem.TextBuf1()[app->mem.CurMemRow()].find("tail"), std::string::npos);
}

TEST_F(DialogueTest, DefinitionSplitOverReceptionsIsAppliedOnce)
{
    auto& fk = app->fkeys;
    Receive(ESC + "&f3k1a10d3LTOPLI");
    EXPECT_TRUE(app->host.InEscSequence());
    EXPECT_EQ(app->host.EscBytesPending(), 8);
    EXPECT_EQ(fk.FuncKeyLabel1()[5][2], "   f3");
    Receive("NE2" + ESC + "Hxy");  // an ESC inside the payload is taken as data
    EXPECT_EQ(app->host.EscBytesPending(), 1);
    EXPECT_EQ(app->host.EscSeqBuffer(), ESC + "&f3k1a10d3LTOPLINE2" + ESC + "Hxy");
    Receive("z");
    EXPECT_EQ(fk.FuncKeyLabel1()[5][2], "TOPLINE2");
    EXPECT_EQ(fk.FuncKeyLabel2()[5][2], ESC + "H");
    EXPECT_EQ(fk.UserKeyString[2], "xyz");
    EXPECT_EQ(fk.UserKeyAttr()[2], 1);
}

TEST_F(DialogueTest, ExecutionAndTheEnterKey)
{
    SetStraps(true, true);
    struct Case {
        std::string sequence;
        std::string sent;
    };
    const Case cases[] = {
        {"3E", ESC + "r" + CR},   // f3's default text, Transmit
        {"0E", ESC + "p" + CR},   // outside 1..8: f1
        {"12E", ESC + "p" + CR},
        {"-2E", ""},              // dropped
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sequence);
        Receive(ESC + "&f" + c.sequence);
        EXPECT_EQ(Sent(), c.sent);
    }
    Receive("HELLO");
    Sent();
    app->keyboard.SetInsertMode(false);
    Receive(ESC + "&f-1E");  // the Enter key: the line from the start of input
    EXPECT_EQ(Sent(), "HELLO" + CR);
    EXPECT_TRUE(app->keyboard.KeyboardLocked());
}

TEST_F(DialogueTest, LocalKeyThatRunsItselfStops)
{
    SetStraps(true, true);
    app->fkeys.SetUserKeyString(0, "*" + ESC + "&f1E");
    app->fkeys.SetUserKeyAttr(0, 1);  // Local: interpreted by the terminal
    Receive(ESC + "&f1E");
    EXPECT_TRUE(app->host.input.Waiting().empty());
    // Each run starts the next inside itself: the chain stops at the user
    // keys' nesting limit with the bell, and the poll ends.
    const auto limit = static_cast<std::size_t>(mv::FunctionKeys::MaxUserKeyDepth);
    EXPECT_EQ(CountShown('*'), limit);
    EXPECT_EQ(app->platform.beepCount, 1);
    EXPECT_EQ(Sent(), "");
    // The host's next request runs the key afresh.
    Receive(ESC + "&f1E");
    EXPECT_EQ(CountShown('*'), 2 * limit);
}

TEST_F(DialogueTest, EveryHostRequestRunsTheKey)
{
    SetStraps(true, true);
    auto& fk = app->fkeys;
    fk.SetUserKeyString(0, "*");
    fk.SetUserKeyAttr(0, 1);  // Local: shown on the terminal
    fk.SetUserKeyString(1, "k");
    fk.SetUserKeyAttr(1, 2);  // Transmit: sent to the host
    std::string both, transmitted;
    for (int k = 0; k < 150; ++k) {
        both += ESC + "&f1E" + ESC + "&f2E";
        transmitted += ESC + "&f2E";
    }
    struct Case {
        const char* name;
        std::string requests;
        std::size_t chunk;  // 0: one reception
        std::size_t shown, sent;
    };
    const Case cases[] = {
        {"both keys at once", both, 0, 150, 150},
        {"transmitted, in receptions that cut the sequences apart", transmitted, 7, 0, 150},
    };
    std::size_t shown = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::size_t chunk = c.chunk ? c.chunk : c.requests.size();
        for (std::size_t at = 0; at < c.requests.size(); at += chunk)
            Receive(c.requests.substr(at, chunk));
        shown += c.shown;
        EXPECT_EQ(CountShown('*'), shown);
        const std::string sent = Sent();
        EXPECT_EQ(static_cast<std::size_t>(std::count(sent.begin(), sent.end(), 'k')), c.sent);
    }
    EXPECT_EQ(app->platform.beepCount, 0);
}

TEST_F(DialogueTest, KeysRunByAKeysTextNestUpToTheLimit)
{
    auto& fk = app->fkeys;
    const int limit = mv::FunctionKeys::MaxUserKeyDepth;  // as many as there are user keys
    // f1 runs f2 twice; each key up to f(limit) runs the next; the last shows a mark.
    for (int k = 0; k < limit; ++k) {
        fk.SetUserKeyAttr(k, 1);
        fk.SetUserKeyString(k, "+" + ESC + "&f" + std::to_string(k + 2) + "E");
    }
    fk.SetUserKeyString(0, "<" + ESC + "&f2E" + ESC + "&f2E>");
    fk.SetUserKeyString(limit - 1, "*");
    // Host text between and after the requests is shown too.
    Receive(ESC + "&f1E" + "|" + ESC + "&f1E" + "|");
    EXPECT_EQ(CountShown('<'), 2u);
    EXPECT_EQ(CountShown('>'), 2u);
    EXPECT_EQ(CountShown('|'), 2u);
    EXPECT_EQ(CountShown('*'), 4u);  // a chain as deep as the limit runs to its end
    EXPECT_EQ(CountShown('+'), 4u * static_cast<std::size_t>(limit - 2));
    EXPECT_EQ(app->platform.beepCount, 0);
}

TEST_F(DialogueTest, ConfigurationSnapshotSaveAndRestore)
{
    app->settings.SetCapsLockMode(false);
    Receive(ESC + "&fB");
    EXPECT_TRUE(app->settings.TermConfigSaved());
    app->settings.SetCapsLockMode(true);
    Receive(ESC + "&f1B");
    EXPECT_FALSE(app->settings.CapsLockMode());
}

TEST_F(DialogueTest, UserKeyReportsForTheBlockRead)
{
    auto& fk = app->fkeys;
    EXPECT_EQ(fk.UserKeyReport(0), ESC + "&f1k2a16d002L" + "   f1" + std::string(11, ' ') + ESC + "p");
    fk.SetUserKeyString(7, std::string(1234, 'a'));
    EXPECT_EQ(fk.UserKeyReport(7).substr(0, 14), ESC + "&f8k2a16d234L");
    fk.MoveUserKeysMenuRow(15);
    EXPECT_EQ(fk.BuildUserKeyLine().substr(0, 4), ESC + "&f8");
    EXPECT_EQ(fk.UserKeysMenuRow(), 16);
    EXPECT_EQ(fk.BuildUserKeyLine(), RS + CR);
}

} // namespace
} // namespace mvtest
