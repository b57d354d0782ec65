/*
 * Forwards sound calls to a port made by a shared library that is looked for when a wave file is
 * first opened. Open triggers the search through Load, and the calls after it go to the port held
 * in real_. Until that port exists, calls do nothing and the length and position are 0. The search
 * runs once, so a failure lasts for the life of the object.
 */
#include "forms_inline/gui/SoundModule.h"

#include <QDir>
#include <QFileInfo>
#include <QLibrary>

#include <cstdio>

namespace mv {

SoundModulePort::SoundModulePort(std::vector<std::string> candidates) : candidates_(std::move(candidates)) {}

// The port goes before the module it came from (which stays loaded).
SoundModulePort::~SoundModulePort() = default;

std::vector<std::string> SoundModulePort::Candidates(const std::string& executablePath)
{
    // For /opt/x/bin/prog the folder is /opt/x/bin, and cleanPath folds the second place to
    // /opt/x/lib/morvex.
    const QString folder = QFileInfo(QString::fromStdString(executablePath)).absolutePath();
    return {QDir(folder).filePath(kSoundModuleName).toStdString(),
            QDir::cleanPath(folder + "/../lib/morvex/" + kSoundModuleName).toStdString()};
}

bool SoundModulePort::Load()
{
    if (tried_) return real_ != nullptr;
    // Set before the search so that a failure counts too: later opens neither search again nor
    // repeat the message.
    tried_ = true;
    std::string why = "no sound module";
    for (const std::string& file : candidates_) {
        if (!QFileInfo::exists(QString::fromStdString(file))) continue;
        // Never unloaded: the port it makes runs its code until the end.
        QLibrary module(QString::fromStdString(file));
        using Entry = SoundPort* (*)();
        // resolve loads the library first if need be, so null means either a failed load or a
        // missing entry.
        auto entry = reinterpret_cast<Entry>(module.resolve(kSoundModuleEntry));
        if (!entry) {
            // The last such failure is the one reported; files that don't exist leave the reason
            // unchanged.
            why = module.errorString().toStdString();
            continue;
        }
        real_.reset(entry());
        if (real_) return true;
    }
    error_ = why;
    std::fprintf(stderr, "morvex: sounds are not played: %s\n", error_.c_str());
    return false;
}

void SoundModulePort::Open(SoundDevice d, const std::string& path)
{
    // Only a wave file needs the module: the MIDI device plays nothing.
    if (d == SoundDevice::Wave) Load();
    // A MIDI open reaches the port only if an earlier wave file has loaded it.
    if (real_) real_->Open(d, path);
}

void SoundModulePort::Close(SoundDevice d)
{
    if (real_) real_->Close(d);
}

void SoundModulePort::Play(SoundDevice d)
{
    if (real_) real_->Play(d);
}

void SoundModulePort::Pause(SoundDevice d)
{
    if (real_) real_->Pause(d);
}

void SoundModulePort::Resume(SoundDevice d)
{
    if (real_) real_->Resume(d);
}

long long SoundModulePort::LengthMs(SoundDevice d)
{
    return real_ ? real_->LengthMs(d) : 0;
}

long long SoundModulePort::PositionMs(SoundDevice d)
{
    return real_ ? real_->PositionMs(d) : 0;
}

} // namespace mv
