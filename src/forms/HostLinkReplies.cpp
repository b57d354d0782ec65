// The forms window's replies: the records of function keys and committed
// values, held for the host's DC1 in the reply gate, and the window's own
// transmit rules over the terminal's link.

#include "comm/ConnectionSettings.h"
#include "comm/Transport.h"
#include "forms/Forms.h"
#include "forms/HostLink.h"
#include "forms/ScriptText.h"
#include "host/FormCapture.h"
#include "host/HostInput.h"
#include "host/ReplyGate.h"
#include "host/Roman8.h"
#include "host/ControlChars.h"
#include "comm/Comm.h"
#include "settings/Settings.h"

#include <cmath>
#include <cstdio>

namespace mv {

using forms::LowerAscii;
using forms::TrimBlanks;
using forms::UpperAscii;

namespace {

constexpr int kFormsReplyWaiting = 21;

// A click point's coordinate goes out in whole script units, as hosts read
// it: rounded to the nearest, an exact half to the even one.
std::string PointText(float v)
{
    const auto whole = forms::WholeOf(static_cast<double>(v));
    return std::to_string(whole ? *whole : 0);
}

} // namespace

std::string FormsLink::EncodeLineBreaks(const std::string& text)
{
    std::string out;
    out.reserve(text.size() + 8);
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '|') {
            out += "\\|";
        } else if (c == ctl::CR && i + 1 < text.size() && text[i + 1] == ctl::LF) {
            out += '|';
            ++i;
        } else {
            out += c;
        }
    }
    return out;
}

std::string FormsLink::BuildValueRecord(int ObjIndex, int SecondObjIndex, float X, float Y)
{
    using namespace forms;
    FormsModel& m = forms_.Model;
    const int index = m.EntryIndex(ObjIndex);
    std::string record;
    switch (m.EntryType(ObjIndex)) {
    case kButton:
        if (const ButtonRecord* b = m.ButtonAt(index)) {
            record = UpperAscii(b->Action) + ":";
            // The second object: a button's action or the name of a value
            // object; a click map or display field adds nothing.
            const int kind = m.EntryType(SecondObjIndex);
            std::string name;
            if (kind >= kButton && kind <= kRadio && m.EntryName(SecondObjIndex, name)) record += UpperAscii(name);
        }
        break;
    case kCheck:
        if (const CheckRecord* c = m.CheckAt(index))
            record = UpperAscii(c->Name) + ":" + (c->Value != 0 ? "True" : "False");
        break;
    case kEntryBox:
        if (const CursorRecord* e = m.CursorAt(index)) record = UpperAscii(e->Name) + ":" + EncodeLineBreaks(e->Text);
        break;
    case kPickList:
        if (const PickRecord* p = m.PickAt(index)) {
            record = UpperAscii(p->Name) + ":";
            auto item = [](const std::vector<std::string>& list, int i) -> std::string {
                return i >= 0 && i < static_cast<int>(list.size()) ? TrimBlanks(list[static_cast<std::size_t>(i)])
                                                                   : std::string();
            };
            if (p->Count >= 1) {
                record += '|';
                for (int i = 1; i <= p->Count; ++i) record += item(p->List, i) + "|";
                record += "*|";
                if (p->Type == 0) {
                    if (p->SelCount >= 1) record += item(p->SelList, 1) + "|";
                } else {
                    for (int i = 1; i <= p->SelCount; ++i) record += item(p->SelList, i) + "|";
                }
            }
        }
        break;
    case kRadio:
        if (const RadioRecord* r = m.RadioAt(index)) {
            const std::string group = LowerAscii(r->Name);
            for (int i = 1; i <= m.ObjTypeCount()[kRadio]; ++i) {
                const RadioRecord* member = m.RadioAt(i);
                if (member && member->Value != 0 && LowerAscii(member->Name) == group) {
                    record = UpperAscii(r->Name) + ":" + std::to_string(member->Index);
                    break;
                }
            }
        }
        break;
    case kClickMap:
        if (const ClickMapRecord* c = m.ClickMapAt(index))
            record = UpperAscii(c->Name) + ":" + PointText(X) + "|" + PointText(Y);
        break;
    default:
        break;  // display fields send nothing
    }
    if (!record.empty()) record += ctl::CR;
    return record;
}

void FormsLink::XmitFunctionKey(const std::string& KeyAction)
{
    const Routine routine(*this, "XmitFunctionKey");
    const std::string record = UpperAscii(KeyAction) + ":" + KeyAction + ctl::CR;
    DebugStatus("Len(BlockBuffer) = " + std::to_string(record.size()), false);
    SendRecord(record);
}

void FormsLink::XmitOneValue(int ObjIndex, int SecondObjIndex, float X, float Y)
{
    const Routine routine(*this, "XmitOneValue");
    if (ObjIndex < 1) return;
    const std::string record = BuildValueRecord(ObjIndex, SecondObjIndex, X, Y);
    if (record.empty()) return;
    DebugStatus("Len(BlockBuffer) = " + std::to_string(record.size()), false);
    SendRecord(record);
}

void FormsLink::SendRecord(const std::string& record)
{
    ReplyGate& gate = *links_.replies;
    // A record waiting for the host's DC1 keeps its place: a new one is
    // added after it, and both go out together.
    if (gate.BlockDataType() == 0) gate.SetReply(record);
    else gate.AppendReply(record);
    if (gate.DC1Received()) {
        const std::string out = gate.BlockBuffer();
        gate.ClearReply();
        gate.Hold(0);
        xmitchar(out, true);
    } else {
        gate.Hold(kFormsReplyWaiting);
    }
}

void FormsLink::HostReady()
{
    // The host is ready from now on (a record committed later goes out at
    // once rather than wait for a DC1 that has already come).
    ReplyGate& gate = *links_.replies;
    gate.MarkHostReady();
    if (gate.BlockDataType() != kFormsReplyWaiting || gate.BlockBuffer().empty()) return;
    const std::string out = gate.BlockBuffer();
    gate.ClearReply();
    gate.Hold(0);
    xmitchar(out, true);
}

bool FormsLink::ReloadButtonVisible() const { return links_.download->LocalFormMode(); }

void FormsLink::xmitchar(const std::string& text, bool AllowAutoLF)
{
    const Routine routine(*this, "xmitchar");
    if (ReloadButtonVisible()) return;
    Comm& comm = *links_.comm;
    const int connectType = comm.connection().ConnectType;
    const int networkType = comm.connection().NetworkType;
    const bool serial = connectType == 0;
    const std::size_t pieceSize = serial ? 50 : 500;
    if (!comm.RemoteMode()) return;
    if (!comm.LinkOpen() && !comm.SSHSocketOpen()) return;

    // The Telnet echo rule, as the terminal's transmit routine keeps it.
    if (!serial && comm.TelnetLinkOpen()) {
        if (networkType == 1 && !comm.DontEchoSent()) comm.RequestServerEcho(false);
        else if (networkType == 0 && comm.DontEchoSent()) comm.RequestServerEcho(true);
    }

    auto send = [&](std::string piece) {
        if (piece.empty()) return;
        if (comm.AutoLF() && AllowAutoLF) {
            std::string out;
            out.reserve(piece.size() + 4);
            for (char c : piece) {
                out.push_back(c);
                if (c == ctl::CR) out.push_back(ctl::LF);
            }
            piece.swap(out);
        }
        Trace("Transmitted:", piece);
        if (comm.link()) comm.link()->Send(piece);
    };

    // A serial host held back by our DC3 is released first.
    if (serial && links_.input->TakeXoff()) send(std::string(1, ctl::DC1));

    std::string out = text;
    if (comm.ConvertOnTransmit() && links_.settings->HostCharacterSet() == "Roman8") out = Latin1toRoman8(out);
    std::size_t pos = 0;
    while (out.size() - pos > pieceSize) {
        send(out.substr(pos, pieceSize));
        pos += pieceSize;
        if (serial && comm.link()) comm.link()->WaitOutputDrained(1000);
    }
    send(out.substr(pos));
}

} // namespace mv
