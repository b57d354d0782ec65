#pragma once
// The connection dialog's values without its window: what its controls hold
// when the dialog is applied, the editing of its host list and phone book,
// and the copy into the connection settings (GetSetTermValues) that gives
// both lists their stored order.

#include "comm/ConnectionSettings.h"

#include <array>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

namespace mv {

class Comm;

// The connection dialog's controls as its opener reads them.
struct SetTerminalControls {
    bool SerialButton = false;   // the serial page is chosen (else the network page)
    bool EchoOn = false;
    bool RespondToEnq = true;
    // Serial page: the selected list texts and the option groups.
    std::string BaudText, CommPortText, HandShakeText;
    bool SevenDataBits = false;
    bool TwoStopBits = false;
    bool EvenParity = false, OddParity = false;
    std::string DialOutPrefix;
    std::vector<std::string> PhoneEntries;
    std::string PhoneText;
    // Network page.
    int NetworkIndex = -1;       // selected network type, -1 none
    std::string NetTermType;     // as typed
    std::string NetPortText;
    std::vector<std::string> HostEntries;
    std::string HostText;

    // Every control is a value a confirmed dialog takes from the user or
    // from the connection settings (TakeEdits).
    template <class Self>
    static auto Fields(Self& c)
    {
        return std::tie(c.SerialButton, c.EchoOn, c.RespondToEnq, c.BaudText, c.CommPortText, c.HandShakeText,
                        c.SevenDataBits, c.TwoStopBits, c.EvenParity, c.OddParity, c.DialOutPrefix, c.PhoneEntries,
                        c.PhoneText, c.NetworkIndex, c.NetTermType, c.NetPortText, c.HostEntries, c.HostText);
    }
};

// The lists' entries, in the order they are offered.
const std::vector<std::string>& NetworkTypeNames();   // index = NetworkType
const std::vector<std::string>& BaudRateNames();
const std::vector<std::string>& HandShakeNames();      // index = handshake number

// The baud list's index of a speed text (exact); any other text is "19200".
int GetBaudIndex(const std::string& BaudRate);
// The handshake list's index of a flow-control name (exact); others are "None".
int HandShakeListIndex(const std::string& HandShakeProtocol);
// The first port whose name equals CommPort in any letter case; 0 when none
// matches (the list is never empty when it is used).
int CommPortListIndex(const std::vector<std::string>& portNames, const std::string& CommPort);
// The dial-out prefix as the field shows it: right-aligned in four
// characters (only the last four of a longer one), one blank when empty.
std::string DialPrefixShown(const std::string& DialPrefix);

// A port text that the dialog accepts: a whole number from 1 to 65535,
// blanks around it allowed. Anything else is refused.
std::optional<int> TelnetPortFromText(const std::string& text);

// Empty, or contains "local" or "[direct connect]" in any letter case.
bool IsDirectConnectText(const std::string& text);

// Enter in an edit combo: adds the field's text as the first entry unless
// it is empty or already listed (exact); past `limit` entries the oldest is
// dropped. True when the list changed.
bool AddTypedEntry(std::vector<std::string>& entries, const std::string& text, int limit);
// Drops the selected entry (nothing when selected is -1); the first entry is
// then selected, or none when the list is empty.
void DropSelectedEntry(std::vector<std::string>& entries, int& selected);

// The stored phone book and host list for the list entries and the field's
// text of a confirmed dialog: the chosen entry first, duplicates dropped,
// the phone book holding the direct-connect entry once.
std::array<std::string, ConnectionSettings::kPhoneCount> StorePhoneBook(
    const std::vector<std::string>& entries, const std::string& text);
std::array<std::string, ConnectionSettings::kHostCount> StoreHostList(
    const std::vector<std::string>& entries, const std::string& text);

// The controls as the dialog shows them when it opens on the settings s,
// offering the serial ports portNames.
SetTerminalControls ShownSetTerminal(const ConnectionSettings& s, const std::vector<std::string>& portNames);

// Copies a confirmed dialog into the connection settings: the connection
// kind, echo and ENQ reply always, then the serial or the network group.
void GetSetTermValues(Comm& comm, const SetTerminalControls& controls);

} // namespace mv
