// The forms window's ways out that do not wait for the host: the end of the
// link under the form, and the hard reset offered to a user whom a host
// application that ended without handing the form back holds in it.

#include "forms/WindowLife.h"

#include "forms/Forms.h"
#include "platform/Platform.h"

namespace mv {

namespace {

const char* const kHardResetTitle = "Hard Reset";
const char* const kHardResetQuestion =
    "The host application has not handed this form back.\r"
    "\r"
    "Hard reset the terminal now? The form closes and\r"
    "the terminal window comes back; over Telnet the host\r"
    "session ends and the terminal connects again.";

// A notice's words without the line ends around them.
std::string Words(const std::string& notice)
{
    const std::size_t first = notice.find_first_not_of("\r\n");
    if (first == std::string::npos) return std::string();
    const std::size_t last = notice.find_last_not_of("\r\n");
    return notice.substr(first, last - first + 1);
}

} // namespace

void WindowLife::ShowLinkClosed(const std::string& notice)
{
    Log("status", "Link closed: " + Words(notice));
    platform_.Desktop().OpenPlainMessage(kCaption, Words(notice), nullptr);
}

bool WindowLife::CloseBox()
{
    const double now = platform_.MonotonicSeconds();
    const bool stuck = loaded_ && download_->HostFormsAppActive() && warningConfirmedAt_ >= 0 &&
                       now - warningConfirmedAt_ <= HardResetOfferSeconds;
    if (!stuck) return Close();
    warningConfirmedAt_ = -1;
    OfferHardReset();
    return false;
}

WindowLife::FormMark WindowLife::Mark() const
{
    return {windowTurns_, forms_.Link.FormsStarted(), forms_.Link.HandBackRequests()};
}

void WindowLife::OfferHardReset()
{
    if (hardResetAsked_) return;
    hardResetAsked_ = true;
    // The question does not hold the window's poll: by the answer the host
    // may have taken the form down, ended, or sent another. The answer counts
    // only for the form it was asked about, still up and still held by the
    // host application.
    const FormMark asked = Mark();
    platform_.Desktop().OpenQuestion(kHardResetTitle, kHardResetQuestion, [this, asked](bool yes) {
        hardResetAsked_ = false;
        if (!yes) return;
        const bool same = loaded_ && forms_.PlexaWindowActive() && download_->HostFormsAppActive() &&
                          Mark() == asked;
        if (!same) {
            Log("status", "Hard reset answered after its form had gone: nothing done");
            return;
        }
        HardResetFromForm();
    });
}

void WindowLife::HardResetFromForm()
{
    // The host application no longer holds the window: it hands the terminal
    // back, and the terminal's hard reset runs there as from its menu.
    download_->SetHostFormsAppActive(false);
    if (loaded_) Close();
    shell_->ResetHard_Click();
}

} // namespace mv
