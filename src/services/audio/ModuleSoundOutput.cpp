/*
 * Forwards sound requests to an output created by a plugin, which the first play() loads if load()
 * was not called before. Stop, status and looping requests never trigger loading; looping choices
 * are kept and replayed once the output exists.
 */
#include "services/audio/ModuleSoundOutput.h"

#include "platform/Log.h"
#include "services/audio/SoundOutputModule.h"

#include <QPluginLoader>

namespace ludo {

ModuleSoundOutput::ModuleSoundOutput(QString modulePath) : m_path(std::move(modulePath)) {}

// The output's code lives in the module, which stays loaded (a QPluginLoader never unloads by
// itself), so the output goes first.
ModuleSoundOutput::~ModuleSoundOutput() { m_output.reset(); }

bool ModuleSoundOutput::load()
{
    // There is one attempt only: after a failure, each later play() returns here without trying or
    // logging again.
    if (m_state != State::NotTried)
        return isLoaded();
    // Assumed failed until an output exists, so both early returns below leave the right state.
    m_state = State::Failed;
    m_loader = std::make_unique<QPluginLoader>(m_path);
    // instance() loads the plugin and gives null on failure, which the cast passes on; a plugin
    // without this interface also ends as null.
    auto *module = qobject_cast<SoundOutputModule *>(m_loader->instance());
    if (!module) {
        LUDO_LOG(QStringLiteral("ModuleSoundOutput::no sound module, sounds are muted: ") + m_loader->errorString());
        return false;
    }
    m_output = module->createOutput([](const QString &line) { LUDO_LOG(line); });
    if (!m_output) {
        LUDO_LOG(QStringLiteral("ModuleSoundOutput::the sound module gave no output, sounds are muted"));
        return false;
    }
    m_state = State::Loaded;
    for (auto it = m_looping.cbegin(); it != m_looping.cend(); ++it)
        m_output->setLooping(it.key(), it.value());
    return true;
}

void ModuleSoundOutput::play(AUDIO id)
{
    if (load())
        m_output->play(id);
}

void ModuleSoundOutput::stop(AUDIO id)
{
    if (m_output)
        m_output->stop(id);
}

bool ModuleSoundOutput::isPlaying(AUDIO id) const { return m_output && m_output->isPlaying(id); }

void ModuleSoundOutput::setLooping(AUDIO id, bool looping)
{
    m_looping[id] = looping;
    if (m_output)
        m_output->setLooping(id, looping);
}

} // namespace ludo
