#pragma once

#include "services/audio/SoundOutput.h"

#include <QString>
#include <QtPlugin>

#include <functional>
#include <memory>

namespace ludo {

// A sound output in a module of its own (a Qt plugin loaded at run time): the module carries the
// media stack, so a program maps it only once it plays a sound.
class SoundOutputModule
{
public:
    using LogSink = std::function<void(const QString &)>;
    virtual ~SoundOutputModule() = default;
    // The module keeps its own copy of the log switch; its diagnostic lines go to log.
    virtual std::unique_ptr<SoundOutput> createOutput(LogSink log) = 0;
};

} // namespace ludo

#define LudoSoundOutputModule_iid "ludo.SoundOutputModule/1"
Q_DECLARE_INTERFACE(ludo::SoundOutputModule, LudoSoundOutputModule_iid)
