#pragma once

#include "services/audio/SoundOutput.h"

#include <QHash>
#include <QString>

#include <memory>

class QPluginLoader;

namespace ludo {

// Plays through the output of a sound module (SoundOutputModule) that it loads at the first
// sound, or when load() asks for it, so nothing of the media stack is mapped before then. A
// module that is missing or does not load leaves it silent, said once in the log. Looping set
// before the module is loaded is handed on when it is.
class ModuleSoundOutput : public SoundOutput
{
public:
    explicit ModuleSoundOutput(QString modulePath);
    ~ModuleSoundOutput() override;

    // Loads the module now if it was not tried yet; true when it gave an output.
    bool load();
    bool isLoaded() const { return m_output != nullptr; }
    bool hasFailed() const { return m_state == State::Failed; }
    // The module's output, empty until loaded.
    SoundOutput *loaded() const { return m_output.get(); }

    void play(AUDIO id) override;
    void stop(AUDIO id) override;
    bool isPlaying(AUDIO id) const override;
    void setLooping(AUDIO id, bool looping) override;

private:
    enum class State { NotTried, Loaded, Failed };

    QString m_path;
    State m_state = State::NotTried;
    std::unique_ptr<QPluginLoader> m_loader;
    std::unique_ptr<SoundOutput> m_output;
    QHash<AUDIO, bool> m_looping;
};

} // namespace ludo
