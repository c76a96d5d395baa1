// The sound module the application loads at its first sound (ModuleSoundOutput): the real output
// on Qt Multimedia, with the clips bundled.
#include "services/audio/SoundEffectOutput.h"
#include "services/audio/SoundOutputModule.h"

#include <QObject>

namespace ludo {

class SoundEffectModule : public QObject, public SoundOutputModule
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID LudoSoundOutputModule_iid)
    Q_INTERFACES(ludo::SoundOutputModule)
public:
    std::unique_ptr<SoundOutput> createOutput(LogSink log) override
    {
        auto output = std::make_unique<SoundEffectOutput>();
        output->setLog(std::move(log));
        return output;
    }
};

} // namespace ludo

#include "SoundEffectModule.moc"
