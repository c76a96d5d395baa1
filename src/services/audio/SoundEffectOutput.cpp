/*
 * Turns sound requests into QSoundEffect objects, made on demand and kept by sound id. play() goes
 * through effect(), which first makes sure the devices were looked up, then returns a kept effect
 * or builds one; while no output device exists it returns null. updateDevices() runs at that first
 * lookup and whenever the list of outputs changes, and drops the effects when the last device
 * goes.
 */
#include "services/audio/SoundEffectOutput.h"

#include "platform/Log.h"

#include <QAudioDevice>
#include <QMediaDevices>
#include <QSoundEffect>
#include <QUrl>

namespace ludo {

SoundEffectOutput::SoundEffectOutput(QObject *parent) : QObject(parent) {}

SoundEffectOutput::~SoundEffectOutput() = default;

void SoundEffectOutput::log(const QString &line) const
{
    if (m_log)
        m_log(line);
    else
        LUDO_LOG(line);
}

QMediaDevices *SoundEffectOutput::devices()
{
    if (!m_devices) {
        m_devices = new QMediaDevices(this);
        connect(m_devices, &QMediaDevices::audioOutputsChanged, this, &SoundEffectOutput::updateDevices);
        // The signal only reports later changes, so the present state is read once here.
        updateDevices();
    }
    return m_devices;
}

void SoundEffectOutput::updateDevices()
{
    // m_silent starts as true, so a machine without a device returns early and logs nothing at
    // first, while one with a device logs that it is available.
    const bool silent = QMediaDevices::audioOutputs().isEmpty();
    if (silent == m_silent)
        return;
    m_silent = silent;
    log(silent ? QStringLiteral("SoundEffectOutput::no audio output device, sounds are muted")
               : QStringLiteral("SoundEffectOutput::audio output device available"));
    if (silent) {
        // The effects were bound to the device that went away; new ones are made for the next.
        qDeleteAll(m_effects);
        m_effects.clear();
    } else {
        for (auto it = m_effects.cbegin(); it != m_effects.cend(); ++it)
            it.value()->setAudioDevice(QMediaDevices::defaultAudioOutput());
    }
}

QSoundEffect *SoundEffectOutput::effect(AUDIO id)
{
    devices();
    if (m_silent)
        return nullptr;
    if (QSoundEffect *existing = m_effects.value(id))
        return existing;
    const QString resource = app::clipResource(id);
    if (resource.isEmpty())
        return nullptr;
    auto *e = new QSoundEffect(QMediaDevices::defaultAudioOutput(), this);
    // The resource path already starts with a colon, so :/sounds/beep.wav becomes
    // qrc:/sounds/beep.wav.
    e->setSource(QUrl(QStringLiteral("qrc") + resource));
    // Applies a looping choice made before this effect existed, including when it is rebuilt after
    // a device loss.
    e->setLoopCount(m_looping.value(id, false) ? QSoundEffect::Infinite : 1);
    // A clip that does not decode stays an error; play() on it does nothing, so log it once.
    connect(e, &QSoundEffect::statusChanged, this, [this, e, resource] {
        if (e->status() == QSoundEffect::Error)
            log(QStringLiteral("SoundEffectOutput::cannot load ") + resource);
    });
    m_effects.insert(id, e);
    return e;
}

void SoundEffectOutput::play(AUDIO id)
{
    // Counted before any check, so requests made in silence count too.
    ++m_requests[id];
    QSoundEffect *e = effect(id);
    if (!e || e->status() == QSoundEffect::Error)
        return;
    // QSoundEffect keeps a play() issued while loading and starts once the clip is ready.
    if (e->isPlaying())
        e->stop();
    e->play();
}

void SoundEffectOutput::stop(AUDIO id)
{
    // Looks only at existing effects, so stopping never loads a clip.
    if (QSoundEffect *e = m_effects.value(id))
        e->stop();
}

bool SoundEffectOutput::isPlaying(AUDIO id) const
{
    const QSoundEffect *e = m_effects.value(id);
    return e && e->isPlaying();
}

void SoundEffectOutput::setLooping(AUDIO id, bool looping)
{
    m_looping[id] = looping;
    if (QSoundEffect *e = m_effects.value(id))
        e->setLoopCount(looping ? QSoundEffect::Infinite : 1);
}

} // namespace ludo
