// A sound module whose output records what it is asked (tst_sound_module).
#include "services/audio/SoundOutput.h"
#include "services/audio/SoundOutputModule.h"

#include <QObject>

namespace ludo {

class FakeSoundModule : public QObject, public SoundOutputModule
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID LudoSoundOutputModule_iid)
    Q_INTERFACES(ludo::SoundOutputModule)
public:
    std::unique_ptr<SoundOutput> createOutput(LogSink log) override
    {
        log(QStringLiteral("FakeSoundModule::output made"));
        return std::make_unique<RecordingSoundOutput>();
    }
};

} // namespace ludo

#include "FakeSoundModule.moc"
