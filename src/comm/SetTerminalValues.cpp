/*
 * Turns stored connection settings into the values a dialog shows, and a confirmed dialog back
 * into settings. ShownSetTerminal fills the controls, putting a listed speed or flow control in
 * place of a stored one its lists lack. The list helpers edit the host and phone entries, and
 * GetSetTermValues copies the result into a Comm. Slot 0 of both stored arrays is the entry in
 * use, so storing moves the chosen text to the front. Apart from GetSetTermValues, the functions
 * work only on their arguments and fixed name tables.
 */
#include "comm/SetTerminalValues.h"

#include "comm/Comm.h"
#include "settings/Settings.h"
#include "settings/SettingsFiles.h"

#include <algorithm>

namespace mv {

namespace {

using settingsfile::Trim;
using settingsfile::Upper;

// Only text is raised to upper case, so upperWord must already be in capitals or nothing matches.
bool ContainsNoCase(const std::string& text, const std::string& upperWord)
{
    return Upper(text).find(upperWord) != std::string::npos;
}

// kDirectConnectEntry itself contains neither word. StorePhoneBook still handles it, because a
// text that is not recognised is passed on unchanged.
bool NamesDirectConnect(const std::string& text)
{
    return ContainsNoCase(text, "LOCAL") || ContainsNoCase(text, "[DIRECT CONNECT]");
}

// Empties every entry equal to an earlier non-empty one.
template <std::size_t N>
void DropLaterDuplicates(std::array<std::string, N>& list)
{
    // The first copy keeps its place: A, B, A becomes A, B and a gap, which Compact closes
    // afterwards.
    for (std::size_t i = 0; i + 1 < N; ++i) {
        if (list[i].empty()) continue;
        for (std::size_t j = i + 1; j < N; ++j)
            if (list[j] == list[i]) list[j].clear();
    }
}

// first (when not empty), then the non-empty entries in order, as far as they fit.
template <std::size_t N>
std::array<std::string, N> Compact(const std::string& first, const std::array<std::string, N>& list)
{
    std::array<std::string, N> out;
    std::size_t n = 0;
    if (!first.empty()) out[n++] = first;
    for (const std::string& s : list) {
        // With first given and all N entries filled, the last entry no longer fits and is dropped.
        if (n >= N) break;
        if (!s.empty()) out[n++] = s;
    }
    return out;
}

} // namespace

const std::vector<std::string>& NetworkTypeNames()
{
    // The position is the number stored as NetworkType, so reordering the names would change what
    // existing settings mean.
    static const std::vector<std::string> names{"TELNET (standard)", "TELNET (advanced)", "SSH1", "SSH2"};
    return names;
}

const std::vector<std::string>& BaudRateNames()
{
    static const std::vector<std::string> names{"300",   "600",   "1200",  "2400",  "4800",   "9600",
                                                "19200", "28800", "38400", "56000", "128000", "256000"};
    return names;
}

const std::vector<std::string>& HandShakeNames()
{
    static const std::vector<std::string> names{"None", "Xon/Xoff", "RTS/CTS", "Xon/RTS"};
    return names;
}

int GetBaudIndex(const std::string& BaudRate)
{
    const auto& names = BaudRateNames();
    const auto it = std::find(names.begin(), names.end(), BaudRate);
    // Index 6 is "19200" in BaudRateNames; a speed inserted before it must move this number as
    // well.
    return it == names.end() ? 6 : int(it - names.begin());
}

int HandShakeListIndex(const std::string& HandShakeProtocol)
{
    const auto& names = HandShakeNames();
    const auto it = std::find(names.begin(), names.end(), HandShakeProtocol);
    return it == names.end() ? 0 : int(it - names.begin());
}

// The result is 0 for an empty list too, so a caller must check for that before using it as an
// index.
int CommPortListIndex(const std::vector<std::string>& portNames, const std::string& CommPort)
{
    const std::string wanted = Upper(CommPort);
    for (std::size_t i = 0; i < portNames.size(); ++i)
        if (Upper(portNames[i]) == wanted) return int(i);
    return 0;
}

std::string DialPrefixShown(const std::string& DialPrefix)
{
    if (DialPrefix.empty()) return " ";
    // Four blanks in front guarantee enough characters to cut from: "9" becomes three blanks and
    // "9", while "12345" becomes "2345".
    const std::string padded = "    " + DialPrefix;
    return padded.substr(padded.size() - 4);
}

std::optional<int> TelnetPortFromText(const std::string& text)
{
    const std::string t = Trim(text);
    // At most five characters keeps the value within 99999, so stoi below cannot overflow. Leading
    // zeros count: "00023" gives 23, "000023" is refused.
    if (t.empty() || t.size() > 5) return std::nullopt;
    if (!std::all_of(t.begin(), t.end(), [](char c) { return c >= '0' && c <= '9'; })) return std::nullopt;
    const int value = std::stoi(t);
    if (value < 1 || value > 65535) return std::nullopt;
    return value;
}

bool IsDirectConnectText(const std::string& text)
{
    return text.empty() || NamesDirectConnect(text);
}

bool AddTypedEntry(std::vector<std::string>& entries, const std::string& text, int limit)
{
    if (text.empty()) return false;
    if (std::find(entries.begin(), entries.end(), text) != entries.end()) return false;
    entries.insert(entries.begin(), text);
    // The new entry went in front, so the one at index limit is the oldest. One entry goes per
    // call, which is enough while the list never starts above the limit.
    if (int(entries.size()) > limit) entries.erase(entries.begin() + limit);
    return true;
}

void DropSelectedEntry(std::vector<std::string>& entries, int& selected)
{
    // An index outside the list leaves both the entries and the selection untouched.
    if (selected < 0 || selected >= int(entries.size())) return;
    entries.erase(entries.begin() + selected);
    selected = entries.empty() ? -1 : 0;
}

std::array<std::string, ConnectionSettings::kPhoneCount> StorePhoneBook(
    const std::vector<std::string>& entries, const std::string& text)
{
    constexpr std::size_t N = ConnectionSettings::kPhoneCount;
    std::array<std::string, N> book;
    // Without list entries the typed text is still stored: a number takes slot 0 with direct
    // connect behind it, while an empty or direct-connect text stores that entry alone.
    if (entries.empty()) {
        if (IsDirectConnectText(text)) {
            book[0] = kDirectConnectEntry;
        } else {
            book[0] = text;
            book[1] = kDirectConnectEntry;
        }
        return book;
    }
    const std::string chosen = IsDirectConnectText(text) ? std::string(kDirectConnectEntry) : text;
    // The different spellings of direct connect become one text here, so that the exact
    // comparisons below see them as duplicates.
    for (std::size_t i = 0; i < N && i < entries.size(); ++i)
        book[i] = NamesDirectConnect(entries[i]) ? std::string(kDirectConnectEntry) : entries[i];
    // The chosen entry is taken out of its old place because Compact puts it in front; otherwise
    // it would appear twice.
    for (std::string& e : book)
        if (e == chosen) e.clear();
    DropLaterDuplicates(book);
    book = Compact(chosen, book);

    // The direct-connect entry once: where the first gap is, else the last slot.
    if (std::find(book.begin(), book.end(), std::string(kDirectConnectEntry)) == book.end()) {
        // Entries "555-1" and "555-2" with "555-2" chosen end as "555-2", "555-1", direct connect.
        // If ten numbers fill the book, the tenth gives way.
        const auto gap = std::find(book.begin(), book.end(), std::string());
        (gap != book.end() ? *gap : book[N - 1]) = kDirectConnectEntry;
    }
    return book;
}

std::array<std::string, ConnectionSettings::kHostCount> StoreHostList(
    const std::vector<std::string>& entries, const std::string& text)
{
    constexpr std::size_t N = ConnectionSettings::kHostCount;
    std::array<std::string, N> hosts;
    if (entries.empty() && text.empty()) return hosts;
    const std::string chosen = Trim(text);
    // Trimming comes before the comparisons, so "b" and "b " count as one host. Entries "a" and "b
    // " with the text " b" are stored as "b", "a".
    for (std::size_t i = 0; i < N && i < entries.size(); ++i) hosts[i] = Trim(entries[i]);
    if (!chosen.empty())
        for (std::string& e : hosts)
            if (e == chosen) e.clear();
    DropLaterDuplicates(hosts);
    // With a blank field nothing is put in front, and the first remaining entry becomes slot 0.
    return Compact(chosen, hosts);
}

SetTerminalControls ShownSetTerminal(const ConnectionSettings& s, const std::vector<std::string>& portNames)
{
    SetTerminalControls c;
    c.SerialButton = s.ConnectType == 0;
    c.EchoOn = s.EchoMode;
    c.RespondToEnq = s.RespondToEnqFlag;
    // A speed outside the list appears as "19200", and confirming the serial page with that text
    // stores it in place of the old one.
    c.BaudText = BaudRateNames()[std::size_t(GetBaudIndex(s.BaudRate))];
    // CommPortListIndex gives 0 when there are no ports, and indexing an empty list with it would
    // read out of bounds.
    if (!portNames.empty()) c.CommPortText = portNames[std::size_t(CommPortListIndex(portNames, s.CommPort))];
    c.HandShakeText = HandShakeNames()[std::size_t(HandShakeListIndex(s.HandShakeProtocol))];
    c.SevenDataBits = Settings::ReadNumber(s.DataBits) == 7;
    c.TwoStopBits = Settings::ReadNumber(s.StopBits) == 2;
    c.EvenParity = s.Parity == "Even";
    c.OddParity = s.Parity == "Odd";
    c.DialOutPrefix = DialPrefixShown(s.DialPrefix);
    for (const std::string& p : s.PhoneNumbers)
        if (!p.empty()) c.PhoneEntries.push_back(p);
    // The serial page is shown once whichever page opens: its number field
    // shows the first phone number.
    c.PhoneText = s.PhoneNumbers[0];
    // The stored number is range-checked because it serves as a list index; -1 leaves nothing
    // selected.
    c.NetworkIndex = s.NetworkType >= 0 && s.NetworkType < int(NetworkTypeNames().size()) ? s.NetworkType : -1;
    c.NetTermType = s.TelnetTerminalType;
    c.NetPortText = std::to_string(s.TelnetPort);
    for (const std::string& h : s.TelnetAddr)
        if (!h.empty()) c.HostEntries.push_back(h);
    // The network page shows the first host; else the list's last entry stays selected.
    if (s.ConnectType != 0) c.HostText = s.TelnetAddr[0];
    else if (!c.HostEntries.empty()) c.HostText = c.HostEntries.back();
    return c;
}

void GetSetTermValues(Comm& comm, const SetTerminalControls& c)
{
    // Works on a copy of the current settings, so whatever the chosen page does not cover, such as
    // the other page's group and the SSH user and password, keeps its value.
    ConnectionSettings s = comm.connection();
    s.ConnectType = c.SerialButton ? 0 : 1;
    s.EchoMode = c.EchoOn;
    s.RespondToEnqFlag = c.RespondToEnq;

    if (s.ConnectType == 0) {
        s.BaudRate = Trim(c.BaudText);
        s.CommPort = Trim(c.CommPortText);
        s.HandShakeProtocol = Trim(c.HandShakeText);
        s.DataBits = c.SevenDataBits ? "7" : "8";
        s.StopBits = c.TwoStopBits ? "2" : "1";
        // Even wins if both flags are set, and neither means "None".
        s.Parity = c.EvenParity ? "Even" : c.OddParity ? "Odd" : "None";
        // The port number, handshake number and serial settings text are
        // worked out from these when the connection is opened.
        s.DialPrefix = Trim(c.DialOutPrefix);
        s.PhoneNumbers = StorePhoneBook(c.PhoneEntries, c.PhoneText);
    } else {
        comm.RestartEchoRule();
        // A type outside the list shows no selection; the stored one is kept then.
        if (c.NetworkIndex >= 0 && c.NetworkIndex < int(NetworkTypeNames().size()))
            s.NetworkType = c.NetworkIndex;
        // Stored exactly as typed; unlike the serial texts and the hosts it is not trimmed.
        s.TelnetTerminalType = c.NetTermType;
        // The dialog refuses a port that is not 1 to 65535 before it closes.
        if (const auto port = TelnetPortFromText(c.NetPortText)) s.TelnetPort = *port;
        s.TelnetAddr = StoreHostList(c.HostEntries, c.HostText);
    }
    // The settings are handed over once, after both branches, so comm gets the connection kind
    // together with its matching group.
    comm.SetConnection(s);
}

} // namespace mv
