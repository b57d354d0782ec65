#pragma once
// The records a form drawn in the terminal window sends back to the host:
// one object's value, all entry boxes at once, a button's action or a click
// on a click map, and the object address sequence. The builders are pure;
// FormsInline sends what they build through the reply gate.

#include <memory>
#include <string>

namespace mv {

class InlineObjects;

namespace inline_reply {

// The record of the object at ObjectList position ObjectIndex (CR at the
// end); empty for a button, a click map, a position outside the list or a
// radio group with no selected member. A radio button sends its group's
// selected member, whichever member is passed.
std::string ValueRecord(const InlineObjects& objs, int ObjectIndex);

// "/START" CR, per entry box its name, ":" CR, two blanks, its trimmed text
// and CR, then "/END" CR. Without entries (withEntries false) only the frame.
std::string AllValuesRecord(const InlineObjects& objs, bool withEntries);

// A click on a click map: the trimmed name, the four corners each after one
// blank, CR.
std::string ClickRecord(const std::string& ClickName, int x1, int y1, int x2, int y2);

// The action of the focused button: its Action and CR; empty unless the
// focus names a listed button.
std::string ButtonRecord(const InlineObjects& objs, int FocusObj);

// ESC % a rrr r ccc C, each number's last three characters after three zeros.
std::string BuildObjAddr(int AddressRow, int AddressCol);

// A pick list's items as the record lists them: each item with every
// separator character doubled, then one separator.
std::string PickItems(const std::string& item, const std::string& separator);

} // namespace inline_reply

// Holds records that must go out without the Telnet server echoing them:
// with a server that echoes, DONT ECHO goes first, the record 50 ms later
// and DO ECHO 50 ms after that, on a timer. Records that arrive meanwhile
// wait their turn.
class QuietSender {
public:
    struct Port {
        virtual ~Port() = default;
        virtual bool TelnetConnected() const = 0;
        virtual bool DontEchoSent() const = 0;
        virtual bool ServerEchoes() const = 0;
        // Transmits with local echo suppressed (true) or as it stands.
        virtual void Transmit(const std::string& text, bool suppressLocalEcho) = 0;
        // DONT (254) or DO (253) for the echo option, with its trace line.
        virtual void SendEchoOption(int command) = 0;
    };
    explicit QuietSender(Port& port);
    ~QuietSender();
    QuietSender(const QuietSender&) = delete;
    QuietSender& operator=(const QuietSender&) = delete;

    void Send(const std::string& text);
    // A record is between its DONT and DO.
    bool Busy() const;

private:
    struct State;
    Port& port_;
    std::unique_ptr<State> s_;
    void Step();
};

} // namespace mv
