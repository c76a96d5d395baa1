/*
 * Decides whether a requested sound reaches the output: the manager must be the registered
 * instance, have an output and, for starting a sound, find the matching user switch on. Stopping
 * skips the switch. The constructor registers a manager when there is none and the destructor
 * clears it again; clip names are derived from the enum's keys.
 */
#include "services/audio/AudioManager.h"

#include "platform/Log.h"
#include "services/preferences/PreferenceManager.h"

#include <QMetaEnum>

namespace ludo {

namespace {
AudioManager *g_instance = nullptr;

// An unset switch counts as off.
bool isOn(const std::function<bool()> &gate) { return gate && gate(); }
} // namespace

AudioManager::Gates AudioManager::preferenceGates()
{
    return {&PreferenceManager::GetAudioStatus, &PreferenceManager::GetBackgroundAudioStatus};
}

AudioManager::AudioManager(std::unique_ptr<SoundOutput> output, QObject *parent)
    : AudioManager(std::move(output), preferenceGates(), parent)
{
}

AudioManager::AudioManager(std::unique_ptr<SoundOutput> output, Gates gates, QObject *parent)
    : QObject(parent), m_output(std::move(output)), m_gates(std::move(gates))
{
    if (g_instance) {
        LUDO_LOG(QStringLiteral("AudioManager::another manager is the instance; this one goes away"));
        // Deletion is deferred, so the constructor can finish and the caller's pointer stays valid
        // until the event loop runs.
        deleteLater();
        return;
    }
    g_instance = this;
}

AudioManager::~AudioManager()
{
    // A redundant manager must not unregister the live one.
    if (g_instance == this)
        g_instance = nullptr;
}

AudioManager *AudioManager::Instance() { return g_instance; }

void AudioManager::PlayIfLive(AUDIO id)
{
    if (g_instance)
        g_instance->Play(id);
}

void AudioManager::Play(AUDIO id)
{
    if (!isInstance() || !m_output || !app::isEffect(id) || !isOn(m_gates.soundEffects))
        return;
    m_output->play(id);
}

void AudioManager::Stop(AUDIO id)
{
    if (!isInstance() || !m_output || !app::isEffect(id))
        return;
    m_output->stop(id);
}

void AudioManager::PlayBackgroundSound()
{
    if (!isInstance() || !m_output || !isOn(m_gates.backgroundMusic))
        return;
    // Set before playing, so the output already knows to loop when the clip starts.
    m_output->setLooping(AUDIO::BACKGROUND_MUSIC, true);
    // play() restarts a running clip, so a repeated request must skip it.
    if (!m_output->isPlaying(AUDIO::BACKGROUND_MUSIC))
        m_output->play(AUDIO::BACKGROUND_MUSIC);
}

void AudioManager::StopBackgroundSound()
{
    if (!isInstance() || !m_output)
        return;
    m_output->stop(AUDIO::BACKGROUND_MUSIC);
}

namespace app {

QString clipName(AUDIO id)
{
    if (id == AUDIO::EXTRA_ROLL)
        return {};
    // BUTTON_CLICK becomes button_click; a value outside the enum has no key and gives an empty
    // name.
    const char *key = QMetaEnum::fromType<AUDIO>().valueToKey(int(id));
    return key ? QString::fromLatin1(key).toLower() : QString();
}

QString clipResource(AUDIO id)
{
    const QString name = clipName(id);
    return name.isEmpty() ? QString() : QStringLiteral(":/sounds/") + name + QStringLiteral(".wav");
}

} // namespace app

} // namespace ludo
