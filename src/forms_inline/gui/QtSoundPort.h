#pragma once
// The sound devices of the forms drawn in the terminal window on Qt Multimedia.

#include "forms_inline/SoundPort.h"

#include <memory>

class QMediaPlayer;
class QAudioOutput;

namespace mv {

// Wave files through Qt Multimedia. Qt Multimedia has no MIDI synthesiser:
// the MIDI device opens and reports nothing, and plays nothing.
class QtSoundPort : public SoundPort {
public:
    QtSoundPort();
    ~QtSoundPort() override;
    void Open(SoundDevice d, const std::string& path) override;
    void Close(SoundDevice d) override;
    void Play(SoundDevice d) override;
    void Pause(SoundDevice d) override;
    void Resume(SoundDevice d) override;
    long long LengthMs(SoundDevice d) override;
    long long PositionMs(SoundDevice d) override;

private:
    void Make();
    std::unique_ptr<QMediaPlayer> player_;
    std::unique_ptr<QAudioOutput> output_;
};

} // namespace mv
