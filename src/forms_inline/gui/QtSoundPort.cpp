// Wave playback on Qt Multimedia for the forms drawn in the terminal window.

#include "forms_inline/gui/QtSoundPort.h"

#include <QAudioOutput>
#include <QMediaPlayer>
#include <QUrl>

namespace mv {

QtSoundPort::QtSoundPort() = default;
QtSoundPort::~QtSoundPort() = default;

void QtSoundPort::Make()
{
    if (player_) return;
    player_ = std::make_unique<QMediaPlayer>();
    output_ = std::make_unique<QAudioOutput>();
    player_->setAudioOutput(output_.get());
}

void QtSoundPort::Open(SoundDevice d, const std::string& path)
{
    if (d != SoundDevice::Wave) return;
    Make();
    player_->setSource(QUrl::fromLocalFile(QString::fromStdString(path)));
}

void QtSoundPort::Close(SoundDevice d)
{
    if (d != SoundDevice::Wave || !player_) return;
    player_->stop();
    player_->setSource(QUrl());
}

void QtSoundPort::Play(SoundDevice d)
{
    if (d == SoundDevice::Wave && player_) player_->play();
}

void QtSoundPort::Pause(SoundDevice d)
{
    // Only a sound that plays: pausing a stopped player would make the
    // resume start it again.
    if (d == SoundDevice::Wave && player_ && player_->playbackState() == QMediaPlayer::PlayingState)
        player_->pause();
}

void QtSoundPort::Resume(SoundDevice d)
{
    if (d == SoundDevice::Wave && player_ && player_->playbackState() == QMediaPlayer::PausedState)
        player_->play();
}

long long QtSoundPort::LengthMs(SoundDevice d)
{
    return d == SoundDevice::Wave && player_ ? player_->duration() : 0;
}

long long QtSoundPort::PositionMs(SoundDevice d)
{
    return d == SoundDevice::Wave && player_ ? player_->position() : 0;
}

} // namespace mv

// The module's entry (forms_inline/gui/SoundModule.h).
extern "C" Q_DECL_EXPORT mv::SoundPort* morvex_new_sound_port()
{
    return new mv::QtSoundPort();
}
