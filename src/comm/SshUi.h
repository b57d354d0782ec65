#pragma once
// The windows of the SSH link: the login dialog, the question about a host
// key that is not yet known, and the keyboard-interactive prompts. The
// windowed program installs real dialogs (comm/gui/SshLogin.h); headless use
// keeps a scripted twin that records what was asked and answers as told.

#include <deque>
#include <string>
#include <vector>

namespace mv {

// Whom and where a login or a prompt is for: the user (empty while the
// login asks for it), the host and its port.
struct SshPlace {
    std::string user, host;
    int port = 0;
};

class SshUi {
public:
    virtual ~SshUi() = default;

    // The "SSH Login" dialog for place's host and port, both boxes empty.
    // True on OK with the texts exactly as typed; false on Cancel (user and
    // password untouched).
    virtual bool AskLogin(const SshPlace& place, std::string& user, std::string& password) = 0;

    // A host key not recorded for host and port: true when the user accepts
    // it (it is then recorded). keyType such as "ssh-ed25519"; fingerprint
    // as "SHA256:" and the base-64 digest.
    virtual bool AskUnknownHostKey(const std::string& host, int port, const std::string& keyType,
                                   const std::string& fingerprint) = 0;

    // One keyboard-interactive prompt in the "Keyboard authentication" box,
    // starting empty, naming place; the server's instruction and prompt are
    // shown as the plain text they are. echo false asks for a box that hides
    // what is typed. False when cancelled (the answer then goes out empty).
    virtual bool AskKeyboardPrompt(const SshPlace& place, const std::string& instruction,
                                   const std::string& prompt, bool echo, std::string& answer) = 0;
};

// Answers from a script and records each question. Without a script it
// cancels the login, refuses unknown host keys and cancels every prompt.
class ScriptedSshUi : public SshUi {
public:
    struct Login {
        bool ok = false;
        std::string user, password;
    };
    struct HostKeyQuestion {
        std::string host;
        int port = 0;
        std::string keyType, fingerprint;
    };
    struct Prompt {
        SshPlace place;
        std::string instruction, prompt;
        bool echo = false;
    };
    struct Answer {
        bool ok = true;
        std::string text;
    };

    std::deque<Login> logins;            // next answers of the login dialog
    bool acceptHostKey = false;          // the answer to every host-key question
    std::deque<Answer> promptAnswers;    // next answers to keyboard-interactive prompts

    int loginCount = 0;
    std::vector<SshPlace> loginPlaces;
    std::vector<HostKeyQuestion> hostKeyQuestions;
    std::vector<Prompt> prompts;

    bool AskLogin(const SshPlace& place, std::string& user, std::string& password) override
    {
        ++loginCount;
        loginPlaces.push_back(place);
        if (logins.empty()) return false;
        Login l = logins.front();
        logins.pop_front();
        if (!l.ok) return false;
        user = l.user;
        password = l.password;
        return true;
    }
    bool AskUnknownHostKey(const std::string& host, int port, const std::string& keyType,
                           const std::string& fingerprint) override
    {
        hostKeyQuestions.push_back({host, port, keyType, fingerprint});
        return acceptHostKey;
    }
    bool AskKeyboardPrompt(const SshPlace& place, const std::string& instruction, const std::string& prompt,
                           bool echo, std::string& answer) override
    {
        prompts.push_back({place, instruction, prompt, echo});
        if (promptAnswers.empty()) return false;
        Answer a = promptAnswers.front();
        promptAnswers.pop_front();
        if (!a.ok) return false;
        answer = a.text;
        return true;
    }
};

} // namespace mv
