#pragma once
// The sound port of the windowed program. Qt Multimedia (and the sound
// system behind it) is loaded only when a form first opens a wave file: the
// port on it lives in a module of its own ("morvex-sound.so", beside the
// program in the build tree, in lib/morvex of an installed program), which
// this port opens then and hands every call to.

#include "forms_inline/SoundPort.h"

#include <memory>
#include <string>
#include <vector>

namespace mv {

// The module's file name and the entry it exports (it returns a new port).
inline constexpr const char* kSoundModuleName = "morvex-sound.so";
inline constexpr const char* kSoundModuleEntry = "morvex_new_sound_port";

class SoundModulePort : public SoundPort {
public:
    // candidates: where the module may be, tried in order.
    explicit SoundModulePort(std::vector<std::string> candidates);
    ~SoundModulePort() override;

    // The places of the module for a program at executablePath: its own
    // folder, then ../lib/morvex.
    static std::vector<std::string> Candidates(const std::string& executablePath);

    void Open(SoundDevice d, const std::string& path) override;
    void Close(SoundDevice d) override;
    void Play(SoundDevice d) override;
    void Pause(SoundDevice d) override;
    void Resume(SoundDevice d) override;
    long long LengthMs(SoundDevice d) override;
    long long PositionMs(SoundDevice d) override;

    // Opens the module and makes its port (once; Open does it for a wave
    // file). False when no module could be opened.
    bool Load();
    // The module has been opened and its port made.
    bool Loaded() const { return real_ != nullptr; }
    // Why it could not be (empty while it was not needed or was loaded).
    const std::string& Error() const { return error_; }

private:
    std::vector<std::string> candidates_;
    std::unique_ptr<SoundPort> real_;
    bool tried_ = false;
    std::string error_;
};

} // namespace mv
