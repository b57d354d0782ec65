// Enter, the host's block read and the Enter-key definition, seen from the
// host: the bytes the terminal sends now and at the host's DC1.

#include "comm/CommTestAccess.h"
#include "host/dialogue/DialogueFixture.h"
#include "display/DisplayMemoryTestAccess.h"
#include "display/RenderingTestAccess.h"
#include "keyboard/FunctionKeysTestAccess.h"

#include <cstdlib>
#include <memory>

namespace mvtest {
namespace {

// Drives a complete terminal from the host's side and compares the bytes it sends back. A typical
// case sets the straps and the block and line modes, puts text or a form in display memory,
// triggers Enter or ESC d, reads Sent(), feeds DC1 and reads Sent() again. Sent() hands over what
// has collected and empties it, so a bare call discards earlier output. BlockDataType() carries
// the state between the two halves: 0 for nothing pending, negative while a DC2 is still owed,
// positive while the data waits for DC1. The builder cases skip the handshake and check the
// assembled line, page or field text directly.
const std::string US = "\x1f";
// The length is given because the NUL in the middle would otherwise end the string after the CR.
const std::string NetSep = std::string("\r\0\n", 3);

class BlockTest : public DialogueTest {
protected:
    // A new terminal in place of the one the case started with.
    void Fresh()
    {
        // The old terminal is destroyed before its successor is built, so the two never exist
        // together on the same program folder.
        app.app.reset();
        mv::AppOptions options;
        options.programFolder = app.home();
        options.memoryRows = 300;
        app.app = std::make_unique<mv::App>(options);
        // The base set-up was applied to the terminal just destroyed, so it has to run again for
        // the new one.
        DialogueTest::SetUp();
    }
    mv::FunctionKeys& fk() { return app->fkeys; }
    mv::DisplayMemory& mem() { return app->mem; }
    void SetBlock(bool on)
    {
        // Block mode is the bit worth 4; the other bits stay. With line modify (1) set, on gives 5
        // and off gives 1 again.
        mv::RawFunctionKeys(fk()).XmitMode = on ? (fk().XmitMode() | 4) : (fk().XmitMode() & ~4);
    }
    // A form: "Name:" then an 8-column field, " Age:" then a 3-column field.
    void DrawForm()
    {
        // The escape sequences take no columns: Name's field covers columns 5 to 12 and Age's
        // covers 18 to 20.
        Receive(ESC + "H" + ESC + "J" + "Name:" + ESC + "[" + "        " + ESC + "]" + " Age:" + ESC + "[" + "   " +
                ESC + "]");
        // Format mode goes on last, when the fields exist, because switching it on places the
        // cursor on the first field. An Enter straight after DrawForm therefore sends Name.
        Receive(ESC + "W");
    }
};

// ---- The handshake decision ---------------------------------------------------

// The decision table by class, for straps (G,H) = on/on, on/off, off/on,
// off/off: "0" now, "-" DC2 now then wait, "+" wait; "b" = block on: -,
// off: 0; "L" = block off: 0, block on with line transfers: +, with page
// transfers: -.
struct ClassRow {
    int cls;
    const char* cells[4];
};
// The block and line modes matter only in the last column, and there only for classes 1, 3 and 5.
// Class 6 stands for an unknown class, which sends at once under every strap setting.
const ClassRow Table[] = {
    {1, {"0", "-", "0", "b"}},
    {2, {"0", "-", "+", "+"}},
    {3, {"0", "-", "0", "L"}},
    {4, {"0", "-", "0", "0"}},
    {5, {"0", "-", "0", "b"}},
    {6, {"0", "0", "0", "0"}},
};

// Turns a cell into the one symbol expected for these modes. "L" with block on and page transfers
// gives '-'; a cell such as "+" stands for itself whatever the modes are.
char Expected(const char* cell, bool block, bool line)
{
    const std::string c = cell;
    if (c == "b") return block ? '-' : '0';
    if (c == "L") return !block ? '0' : (line ? '+' : '-');
    return c[0];
}

// Walks all 96 combinations (6 classes, 4 strap pairs, block and line each off and on). Each is
// checked first on the decision function alone, then, where a caller exists, on the bytes it leads
// to.
TEST_F(BlockTest, DecisionTableBytesAndWaits)
{
    const bool straps[4][2] = {{true, true}, {true, false}, {false, true}, {false, false}};
    for (const ClassRow& row : Table) {
        for (int s = 0; s < 4; ++s) {
            for (bool block : {false, true}) {
                for (bool line : {false, true}) {
                    SCOPED_TRACE("class " + std::to_string(row.cls) + " G" + std::to_string(straps[s][0]) + " H" +
                                 std::to_string(straps[s][1]) + " block " + std::to_string(block) + " line " +
                                 std::to_string(line));
                    // A new terminal for each combination, since a pending transfer, a locked
                    // keyboard or a form left by the previous one would change the result.
                    Fresh();
                    const char want = Expected(row.cells[s], block, line);
                    SetStraps(straps[s][0], straps[s][1]);
                    SetBlock(block);
                    fk().SetLineTransferMode(line);
                    int kind = 3;
                    // The kind is passed by reference and comes back signed, equal to the return
                    // value: 3 becomes 0 for send now, -3 for DC2 first, and stays 3 for a plain
                    // wait.
                    const int r = fk().GetDataRequestType(kind, row.cls);
                    EXPECT_EQ(kind, r);
                    EXPECT_EQ(r == 0 ? '0' : r < 0 ? '-' : '+', want);
                    EXPECT_EQ(std::abs(r), r == 0 ? 0 : 3);

                    // The bytes through a caller of the class (class 1 and
                    // the unknown class have none).
                    std::string payload, dc2;
                    Receive("HELLO" + CR);
                    Sent();
                    // What a page transfer makes of the single row: its text, the network row
                    // separator, then the block terminator.
                    const std::string page = "HELLO" + NetSep + RS;
                    if (row.cls == 2) {
                        // The CR after HELLO left the cursor in column 0, so the read covers the
                        // whole row with or without strap H.
                        Receive(ESC + "d");
                        payload = (block && !line) ? page : "HELLO" + CR;
                        dc2 = DC2;
                    } else if (row.cls == 3) {
                        fk().FuncKeyXmit("KEY", 2);
                        payload = "KEY" + ((block && !line) ? RS : CR);
                        dc2 = DC2;
                    } else if (row.cls == 4 && !block) {
                        // Only block off is tried here; format mode together with block mode has
                        // its own case further down.
                        DrawForm();
                        Sent();
                        fk().ExecEnterKey();
                        payload = "        " + CR;  // the empty Name field
                        // Enter adds a CR to its DC2 under line transfers, while ESC d and the
                        // function key above send the DC2 bare.
                        dc2 = line ? DC2 + CR : DC2;
                    } else if (row.cls == 5) {
                        fk().ExecEnterKey();  // block mode: kind 18, else character mode: kind 19
                        payload = (block && !line) ? page : "HELLO" + CR;
                        dc2 = line ? DC2 + CR : DC2;
                    } else {
                        // No caller to try, so the decision check above is all there is for this
                        // combination.
                        continue;
                    }
                    if (row.cls >= 4) {
                        EXPECT_TRUE(app->keyboard.KeyboardLocked());  // Enter locks
                    }
                    if (want == '0') {
                        EXPECT_EQ(Sent(), payload);
                        EXPECT_EQ(app->host.Replies.BlockDataType(), 0);
                        // A DC1 after an immediate reply must bring nothing more, or the host
                        // would get the data twice.
                        Receive(DC1);
                        EXPECT_EQ(Sent(), "");
                    } else {
                        EXPECT_EQ(Sent(), want == '-' ? dc2 : "");
                        // Positive in both cases: a '-' decision has already sent its DC2, so only
                        // the wait for DC1 is left.
                        EXPECT_GT(app->host.Replies.BlockDataType(), 0);
                        Receive(DC1);
                        EXPECT_EQ(Sent(), payload);
                        EXPECT_EQ(app->host.Replies.BlockDataType(), 0);
                    }
                    EXPECT_FALSE(app->keyboard.KeyboardLocked());
                }
            }
        }
    }
}

TEST_F(BlockTest, OwedDC2WaitsForTheHostWhenItIsNotReady)
{
    SetStraps(true, false);
    SetBlock(true);
    Receive("LINE" + CR);
    app->host.Replies.MarkHostBusy();
    fk().ExecEnterKey();
    EXPECT_EQ(Sent(), "");
    // Kind 18 is the block mode Enter; the minus sign records that its DC2 has not gone out yet.
    EXPECT_EQ(app->host.Replies.BlockDataType(), -18);
    Receive(DC1);
    EXPECT_EQ(Sent(), DC2);  // only the DC2 at the first DC1
    Receive(DC1);
    EXPECT_EQ(Sent(), "LINE" + CR);  // the line at the next one
}

TEST_F(BlockTest, FormatAndBlockEnterSendsDC2EvenWhenTheHostIsNotReady)
{
    SetStraps(true, false);
    DrawForm();
    SetBlock(true);
    app->host.Replies.MarkHostBusy();
    Sent();
    fk().ExecEnterKey();
    EXPECT_EQ(Sent(), DC2 + CR);
    // The kind is positive although the host was marked busy: the DC2 is already out, so a single
    // DC1 releases the field, where the case above needs two.
    EXPECT_EQ(app->host.Replies.BlockDataType(), 20);
    Receive(DC1);
    EXPECT_EQ(Sent(), "        " + CR);
}

// ---- Builders -------------------------------------------------------------------

TEST_F(BlockTest, LineTransfers)
{
    Receive("AB");
    // An arbitrary value that shows whether the call writes to term: a start past the row's text
    // leaves it at 7, a row with text but no terminator sets it to -1.
    int term = 7;
    EXPECT_EQ(fk().BuildBlockLine(5, term), RS + CR);  // start past the end of the row
    EXPECT_EQ(term, 7);
    EXPECT_EQ(fk().BuildBlockLine(1, term), "B" + CR);
    EXPECT_EQ(term, -1);
    Receive(CR + "\n");
    EXPECT_EQ(fk().BuildBlockLine(0, term), CR);  // an empty row
    // The same empty row and start column gave a bare CR a moment ago; with this flag set, the
    // terminator goes in front of it.
    mv::RawMemory(mem()).CursorPastEnd = true;
    EXPECT_EQ(fk().BuildBlockLine(0, term), RS + CR);
}

TEST_F(BlockTest, LineCarriesEnhancementsFieldsAndCharacterSets)
{
    // The pieces are joined with + because "\x0e" directly followed by a c in one literal would be
    // read as a single longer hex escape.
    Receive("a" + ESC + "&dB" + "b" + "\x0e" + "c" + "\x0f" + "d" + CR);
    int term = 0;
    // The line comes back byte for byte: the enhancement before b and the shift pair around c are
    // put back at their columns.
    EXPECT_EQ(fk().BuildBlockLine(0, term), "a" + ESC + "&dB" + "b" + "\x0e" + "c" + "\x0f" + "d" + CR);
}

TEST_F(BlockTest, PagesOverNetworkAndSerialLinks)
{
    Receive("A" + CR + "\n" + "B");
    // Argument 1 builds from the top of memory and leaves the cursor home; 0, used in the next
    // case, builds from the cursor.
    EXPECT_EQ(fk().BuildBlockPage(1), "A" + NetSep + "B" + NetSep + RS);
    EXPECT_EQ(mem().CurMemRow(), mem().FirstRow());  // home afterwards
    EXPECT_EQ(mem().CurCol(), 0);
    // Type 0 stands for the serial link here, where rows end in CR LF without the NUL.
    mv::RawComm(app->comm).connection.ConnectType = 0;
    EXPECT_EQ(fk().BuildBlockPage(1), "A\r\nB\r\n" + RS);
}

TEST_F(BlockTest, PageFromTheCursorKeepsTheCursor)
{
    Receive("AAA" + CR + "\n" + "BBB" + CR + "\n" + "CCC");
    Receive(ESC + "&a1r1C");
    // From row 1, column 1: a separator comes first, then "BB" as the rest of BBB, then the whole
    // last row.
    EXPECT_EQ(fk().BuildBlockPage(0), NetSep + "BB" + NetSep + "CCC" + NetSep + RS);
    EXPECT_EQ(mem().CurCol(), 1);
    EXPECT_EQ(mem().CurRow(), 1);
}

TEST_F(BlockTest, BlockTerminatorMidPageEndsThePage)
{
    Receive("A" + CR + "\n" + "B" + CR + "\n" + "C");
    mv::RawMemory(mem()).TextBuf1[static_cast<size_t>(mem().RowAfter(mem().FirstRow(), 1))] = "B" + RS + "x";
    // The row holding the terminator goes out whole, including the x behind it, but without a row
    // separator. The closing terminator follows and row C is left out.
    EXPECT_EQ(fk().BuildBlockPage(1), "A" + NetSep + "B" + RS + "x" + RS);
}

TEST_F(BlockTest, PageOfFields)
{
    Receive(ESC + "[" + "AB" + ESC + "]" + "--" + ESC + "{" + "CD" + ESC + "]" + "--" + ESC + "[" + "\x0e" + "EF" +
            "\x0f" + ESC + "]");
    // Both kinds of field, "[" and "{", are sent, joined by US. The protected dashes and the shift
    // codes around EF are dropped.
    EXPECT_EQ(fk().BuildBlockPageField(1), "AB" + US + "CD" + US + "EF" + RS);
    EXPECT_EQ(mem().CurCol(), 0);  // the first field

    Receive(ESC + "&a0r4C");  // from the cursor: the field holding it and on
    EXPECT_EQ(fk().BuildBlockPageField(0), "CD" + US + "EF" + RS);
    EXPECT_EQ(mem().CurCol(), 4);
    Receive(ESC + "&a0r5C");  // a field is taken from the cursor column on
    EXPECT_EQ(fk().BuildBlockPageField(0), "D" + US + "EF" + RS);
    Receive(ESC + "&a0r7C");  // in a protected run: the next field
    EXPECT_EQ(fk().BuildBlockPageField(0), "EF" + RS);
}

TEST_F(BlockTest, PageOfFieldsStopsAtATerminatorAndWithoutFields)
{
    // An empty screen has no fields, and the page shrinks to the terminator alone.
    EXPECT_EQ(fk().BuildBlockPageField(1), RS);
    const std::string field = ESC + "[" + "AB" + ESC + "]";
    Receive(field + CR + "\n" + field + CR + "\n" + field);
    mv::RawMemory(mem()).TextBuf1[static_cast<size_t>(mem().RowAfter(mem().FirstRow(), 1))] = "C" + RS + "D";
    // The field covers columns 0 and 1, so it takes C and the terminator but not the D in column
    // 2. The page then closes with its own terminator.
    EXPECT_EQ(fk().BuildBlockPageField(1), "AB" + US + "C" + RS + RS);  // the third row is not sent
}

TEST_F(BlockTest, OneFieldSearchesOnThroughMemory)
{
    Receive("no fields" + CR + "\n" + "x" + ESC + "{" + "XY" + ESC + "]");
    Receive(ESC + "&a0r0C");
    int term = 0, termRow = 0, endCol = 0;
    // Row 0 has no field, so the search moves on to row 1, where XY fills columns 1 and 2. termRow
    // gets the memory row and endCol the field's last column.
    EXPECT_EQ(fk().BuildBlockOneField(mem().FirstRow(), term, termRow, endCol), "XY" + CR);
    EXPECT_EQ(termRow, mem().RowAfter(mem().FirstRow(), 1));
    EXPECT_EQ(endCol, 2);
    Fresh();
    Receive("nothing");
    // With no field anywhere the result is terminator and CR, and termRow is -1 instead of a row.
    EXPECT_EQ(fk().BuildBlockOneField(mem().FirstRow(), term, termRow, endCol), RS + CR);
    EXPECT_EQ(termRow, -1);
}

// ---- Enter and the block read --------------------------------------------------

TEST_F(BlockTest, FormatFieldOnARowWithTheTerminatorSendsItTwice)
{
    SetStraps(false, false);
    Receive(ESC + "[" + "AB" + ESC + "]");
    // The terminator is put in column 2, just behind the two-column field, so it belongs to the
    // row but not to the field.
    mv::RawMemory(mem()).TextBuf1[static_cast<size_t>(mem().FirstRow())] = "AB" + RS;
    Receive(ESC + "W");
    Sent();
    fk().ExecEnterKey();
    EXPECT_EQ(Sent(), "AB" + RS + CR + RS + CR);
    EXPECT_EQ(mem().CurCol(), 3);  // just after the terminator
}

TEST_F(BlockTest, CursorAddressPrefix)
{
    SetStraps(true, true);
    fk().SetXmitCursorAddress(true);
    SetBlock(true);
    Receive("HELLO" + ESC + "&a0r2C");
    fk().ExecEnterKey();  // strap H: the line from column 0, the cursor home, then the address
    // The address gives column, then row, three digits each. Strap H moved the cursor from column
    // 2 to 0 first, so the prefix shows 000.
    EXPECT_EQ(Sent(), ESC + "&a000c000R" + "HELLO" + CR);

    SetStraps(false, false);
    // With both straps off a block read waits without a DC2, hence the empty check next. The
    // cursor stays in column 2, which gives 002 and "LLO".
    Receive(ESC + "&a0r2C" + ESC + "d");
    EXPECT_EQ(Sent(), "");
    Receive(DC1);
    EXPECT_EQ(Sent(), ESC + "&a002c000R" + "LLO" + CR);
}

TEST_F(BlockTest, BlockReadInLineModifyHasNoPrefixAndRestoresTheCaption)
{
    SetStraps(true, true);
    // Switched on so that the bare "TEXT" below proves that line modify leaves the prefix out.
    fk().SetXmitCursorAddress(true);
    mv::RawFunctionKeys(fk()).XmitMode = 1;
    fk().SetCaption(2, 3, 0, " Modify*");
    Receive("TEXT");
    Receive(ESC + "d");
    EXPECT_EQ(Sent(), "TEXT" + CR);
    EXPECT_EQ(fk().XmitMode(), 0);
    EXPECT_EQ(fk().FuncKeyLabel2()[3][0], " Modify");
    EXPECT_EQ(mem().CurCol(), 0);  // a row with text and no terminator: home
    EXPECT_FALSE(app->keyboard.KeyboardLocked());  // the immediate reply unlocks
}

TEST_F(BlockTest, BlockReadScrollsTheCursorColumnIntoView)
{
    SetStraps(false, false);
    SetBlock(true);
    mem().SetDisplayWidth(200);
    app->render.SetVisibleCols(80);
    app->render.SetLeftCol(0);
    // The scroll range is set by hand to match the widths: 200 columns less the 80 visible ones.
    RawRendering(app->render).TermHScroll.Max = 120;
    mv::RawMemory(mem()).TextBuf1[static_cast<size_t>(mem().FirstRow())] = std::string(160, 'x');
    mv::RawMemory(mem()).CurCol = 150;
    Receive(ESC + "d");
    Receive(DC1);
    // The row has 160 characters and the read starts at column 150, which leaves 10. The window's
    // left column becomes 150 - 80 = 70, and the scroll bar follows.
    EXPECT_EQ(Sent(), std::string(10, 'x') + CR);
    EXPECT_EQ(app->render.LeftCol(), 70);
    EXPECT_EQ(app->render.TermHScroll().Value, 70);
}

TEST_F(BlockTest, EnterInLocalModeSendsNothing)
{
    app->comm.SetRemoteMode(false);
    mv::RawFunctionKeys(fk()).XmitMode = 1;
    Receive("abc");
    fk().ExecEnterKey();
    EXPECT_EQ(Sent(), "");
    // Although nothing is sent, Enter still returns the cursor to the margin and ends the one-shot
    // line modify.
    EXPECT_EQ(mem().CurCol(), 0);
    EXPECT_EQ(fk().XmitMode(), 0);
    EXPECT_TRUE(app->keyboard.KeyboardLocked());
}

TEST_F(BlockTest, CharacterModeEnterSendsTheTypedPartOfTheLine)
{
    SetStraps(false, false);
    // The DC1 after the prompt marks where typing starts, column 8. Enter sends from there, so the
    // prompt is not echoed to the host, and the cursor goes back to that column.
    Receive("Prompt> " + DC1);
    Receive("ty" + ESC + "&dB" + "ped");  // as a local echo would show it
    mv::RawFunctionKeys(fk()).XmitMode = 1;  // line modify, one shot
    fk().SetCaption(2, 3, 0, " Modify*");
    fk().ExecEnterKey();
    EXPECT_EQ(Sent(), "ty" + ESC + "&dB" + "ped" + CR);
    EXPECT_EQ(mem().CurCol(), 8);
    EXPECT_EQ(fk().XmitMode(), 0);
    EXPECT_EQ(fk().FuncKeyLabel2()[3][0], " Modify");
}

TEST_F(BlockTest, HostEnterSequenceRunsEnter)
{
    SetStraps(true, true);
    SetBlock(true);
    Receive("go" + CR);
    // The host can press Enter itself; with straps G and H on, the line goes out at once, without
    // DC2 or DC1.
    Receive(ESC + "&f-1E");
    EXPECT_EQ(Sent(), "go" + CR);
}

// ---- Enter-key definition from the host ---------------------------------------

TEST_F(BlockTest, EnterKeyDefinitionsThroughTheReceivePath)
{
    mv::Settings& st = app->settings;
    // The data after the P is taken in two steps: two bytes for "<!", then four more for the
    // number and ">".
    Receive(ESC + "&f211P");
    EXPECT_TRUE(app->host.InEscSequence());
    EXPECT_EQ(app->host.EscBytesPending(), 2);
    Receive("<!");
    EXPECT_EQ(app->host.EscBytesPending(), 4);
    Receive("150>" + std::string("z"));
    EXPECT_EQ(st.NumpadEnterKey(), 2);
    EXPECT_FALSE(app->host.InEscSequence());
    EXPECT_EQ(mem().TextBuf1()[static_cast<size_t>(mem().FirstRow())], "z");  // what follows is text again

    Receive(ESC + "&f1m149P<!154>");
    EXPECT_EQ(st.KeyboardEnterKey(), 1);
    Receive(ESC + "&f211P<!154>");
    EXPECT_EQ(st.NumpadEnterKey(), 1);
    Receive(ESC + "&f2m149P<>");  // invalid before its data: the data shows as text
    EXPECT_EQ(st.KeyboardEnterKey(), 1);
    // Unlike the sequence before it, this one is refused only after its data is read, so "<!999>"
    // does not appear in the text checked at the end.
    Receive(ESC + "&f211P<!999>");
    EXPECT_EQ(st.NumpadEnterKey(), 1);
    Receive(ESC + "&fR");
    EXPECT_EQ(st.KeyboardEnterKey(), 0);
    EXPECT_EQ(st.NumpadEnterKey(), 2);
    EXPECT_EQ(mem().TextBuf1()[static_cast<size_t>(mem().FirstRow())], "z<>");
}

TEST_F(BlockTest, SmartModeIsSavedAtOnce)
{
    mv::Settings& st = app->settings;
    const std::string path = app.home() + "/smart.mvd";
    ASSERT_EQ(st.CreateSettingsFile(path), 0);
    st.SetSettingsFileName(path);
    // Must start out true, or the false after the next sequence would prove nothing.
    ASSERT_TRUE(st.SmartReturnMode());
    Receive(ESC + "&f0S");
    EXPECT_FALSE(st.SmartReturnMode());
    EXPECT_NE(ReadFileBytes(path).find("Smart Return Mode = False"), std::string::npos);
    Receive(ESC + "&f1x S");  // invalid
    EXPECT_FALSE(st.SmartReturnMode());
    // Blanks around the digit are accepted, while the stray x above made the sequence invalid.
    Receive(ESC + "&f 1 S");
    EXPECT_TRUE(st.SmartReturnMode());
}

} // namespace
} // namespace mvtest
