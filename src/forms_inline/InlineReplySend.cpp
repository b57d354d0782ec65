// The in-terminal form's replies on their way to the host: through the reply
// gate (sent when the host is ready, else waiting for its DC1) or, for a
// button's action or a click, quietly past a Telnet server's echo.

#include "forms_inline/FormsInline.h"

#include "forms_inline/InlineObjects.h"
#include "comm/Transport.h"
#include "comm/Comm.h"
#include "host/ReplyGate.h"
#include "keyboard/Keyboard.h"

namespace mv {

namespace {

constexpr int kFormsReplyKind = 21;  // a forms reply waiting for the DC1
constexpr int kTelnetDont = 254, kTelnetEcho = 1;

class TerminalQuietPort : public QuietSender::Port {
public:
    TerminalQuietPort(Comm& link, inline_needs::TraceLog& trace) : link_(link), trace_(trace) {}
    bool TelnetConnected() const override { return link_.TelnetConnected(); }
    bool DontEchoSent() const override { return link_.DontEchoSent(); }
    bool ServerEchoes() const override { return link_.ServerEchoes(); }
    void Transmit(const std::string& text, bool suppressLocalEcho) override
    {
        Comm& comm = link_;
        if (!suppressLocalEcho) {
            comm.xmitchar(text, true);
            return;
        }
        comm.XmitSuppressingLocalEcho(text, true);
    }
    void SendEchoOption(int command) override
    {
        if (link_.TelnetLinkOpen()) link_.link()->SendOption(command, kTelnetEcho);
        if (trace_.TraceMode())
            trace_.TraceLogLine(command == kTelnetDont ? "CLIENT Dont:" : "CLIENT   Do:", "1");
    }

private:
    Comm& link_;
    inline_needs::TraceLog& trace_;
};

} // namespace

void FormsInline::SendOrHoldReply(const std::string& record)
{
    if (record.empty()) return;
    ReplyGate& gate = *links_.replies;
    const int kind = gate.BlockDataType();
    if (kind == 0 || kind == kFormsReplyKind) {
        // What already waits for the DC1 keeps its place; this record follows it.
        if (kind == 0) gate.ClearReply();
        gate.AppendReply(record);
        if (gate.DC1Received()) {
            gate.SendNow(true);
            gate.Hold(0);
        } else {
            gate.Hold(kFormsReplyKind);
        }
        return;
    }
    // Another reply waits for the DC1 with its own kind: the record joins it.
    gate.AppendReply(record);
}

void FormsInline::XmitOneValue(int ObjectIndex)
{
    if (!inTerminalFormsMode_) return;
    SendOrHoldReply(inline_reply::ValueRecord(*objects_, ObjectIndex));
}

void FormsInline::XmitAllValues()
{
    const std::string record = inline_reply::AllValuesRecord(*objects_, inTerminalFormsMode_);
    // While the block goes out at once the keyboard light is on.
    const bool now = !record.empty() && links_.replies->DC1Received();
    if (now) links_.keys->SetKeyboardLocked(true);
    SendOrHoldReply(record);
    if (now) links_.keys->SetKeyboardLocked(false);
}

void FormsInline::ExecPXEnterKey(const std::string& ClickName, int x1, int y1, int x2, int y2)
{
    if (!inTerminalFormsMode_ || !links_.link->RemoteMode()) return;
    std::string text;
    if (!ClickName.empty()) {
        text = inline_reply::ClickRecord(ClickName, x1, y1, x2, y2);
    } else if (objects_->CurFocusObj() > 0 && buttonFocusActive_) {
        text = inline_reply::ButtonRecord(*objects_, objects_->CurFocusObj());
        if (!text.empty()) {
            buttonFocusActive_ = false;
            buttonPressShown_ = false;
        }
    }
    QuietXmitChar(text);
}

void FormsInline::QuietXmitChar(const std::string& textstring)
{
    if (textstring.empty()) return;
    if (!quiet_) {
        quietPort_ = std::make_unique<TerminalQuietPort>(*links_.link, *links_.trace);
        quiet_ = std::make_unique<QuietSender>(*quietPort_);
    }
    quiet_->Send(textstring);
}

} // namespace mv
