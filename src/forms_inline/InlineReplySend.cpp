// The in-terminal form's replies on their way to the host: through the reply
// gate (sent when the host is ready, else waiting for its DC1) or, for a
// button's action or a click, quietly past a Telnet server's echo.

#include "forms_inline/FormsInline.h"

#include "forms_inline/InlineObjects.h"
#include "shell/App.h"

namespace mv {

namespace {

constexpr int kFormsReplyKind = 21;  // a forms reply waiting for the DC1
constexpr int kTelnetDont = 254, kTelnetEcho = 1;

class TerminalQuietPort : public QuietSender::Port {
public:
    explicit TerminalQuietPort(App& app) : app_(app) {}
    bool TelnetConnected() const override { return app_.comm.TelnetConnected(); }
    bool DontEchoSent() const override { return app_.comm.DontEchoSent(); }
    bool ServerEchoes() const override { return app_.comm.ServerEchoes(); }
    void Transmit(const std::string& text, bool suppressLocalEcho) override
    {
        Comm& comm = app_.comm;
        if (!suppressLocalEcho) {
            comm.xmitchar(text, true);
            return;
        }
        comm.XmitSuppressingLocalEcho(text, true);
    }
    void SendEchoOption(int command) override
    {
        if (app_.comm.TelnetLinkOpen()) app_.comm.link()->SendOption(command, kTelnetEcho);
        if (app_.output.TraceMode())
            app_.output.TraceLogLine(command == kTelnetDont ? "CLIENT Dont:" : "CLIENT   Do:", "1");
    }

private:
    App& app_;
};

} // namespace

void FormsInline::SendOrHoldReply(const std::string& record)
{
    if (record.empty()) return;
    ReplyGate& gate = app_.host.Replies;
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
    const bool now = !record.empty() && app_.host.Replies.DC1Received();
    if (now) app_.keyboard.SetKeyboardLocked(true);
    SendOrHoldReply(record);
    if (now) app_.keyboard.SetKeyboardLocked(false);
}

void FormsInline::ExecPXEnterKey(const std::string& ClickName, int x1, int y1, int x2, int y2)
{
    if (!inTerminalFormsMode_ || !app_.comm.RemoteMode()) return;
    std::string text;
    if (!ClickName.empty()) {
        text = inline_reply::ClickRecord(ClickName, x1, y1, x2, y2);
    } else if (objects_->CurFocusObj > 0 && buttonFocusActive_) {
        text = inline_reply::ButtonRecord(*objects_, objects_->CurFocusObj);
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
        quietPort_ = std::make_unique<TerminalQuietPort>(app_);
        quiet_ = std::make_unique<QuietSender>(*quietPort_);
    }
    quiet_->Send(textstring);
}

} // namespace mv
