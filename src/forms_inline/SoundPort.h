#pragma once
// The two sound devices of the forms drawn in the terminal window: a wave
// device and a MIDI device, each opened with a file, played, paused, closed
// and asked for its length and position in milliseconds. Pause holds a
// device that is playing; Resume plays on a device that Pause held.

#include <memory>
#include <string>
#include <vector>

namespace mv {

enum class SoundDevice { Wave = 0, Midi = 1 };

class SoundPort {
public:
    virtual ~SoundPort() = default;
    virtual void Open(SoundDevice d, const std::string& path) = 0;
    virtual void Close(SoundDevice d) = 0;
    virtual void Play(SoundDevice d) = 0;
    virtual void Pause(SoundDevice d) = 0;
    virtual void Resume(SoundDevice d) = 0;
    virtual long long LengthMs(SoundDevice d) = 0;
    virtual long long PositionMs(SoundDevice d) = 0;
};

// The recording twin: remembers every call and reports the length and
// position the test sets. MIDI files are only recorded.
class RecordingSoundPort : public SoundPort {
public:
    std::vector<std::string> Calls;  // "Open WAV <path>", "Play MID", ...
    long long Length[2] = {0, 0};
    long long Position[2] = {0, 0};
    void Open(SoundDevice d, const std::string& path) override { Calls.push_back("Open " + Name(d) + " " + path); }
    void Close(SoundDevice d) override { Calls.push_back("Close " + Name(d)); }
    void Play(SoundDevice d) override { Calls.push_back("Play " + Name(d)); }
    void Pause(SoundDevice d) override { Calls.push_back("Pause " + Name(d)); }
    void Resume(SoundDevice d) override { Calls.push_back("Resume " + Name(d)); }
    long long LengthMs(SoundDevice d) override { return Length[static_cast<int>(d)]; }
    long long PositionMs(SoundDevice d) override { return Position[static_cast<int>(d)]; }
    static std::string Name(SoundDevice d) { return d == SoundDevice::Wave ? "WAV" : "MID"; }
};

} // namespace mv
