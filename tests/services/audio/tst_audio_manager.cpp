/*
 * Checks which requests AudioManager passes on to its sound output, and when vibrateIfEnabled()
 * vibrates. Most tests use a Rig, which puts a manager over a recording output and two switches
 * the test can flip, then read the recorded events. The tests of the default switches install a
 * real preference store through StoredSettings instead. The manager's instance and the installed
 * store are shared by the whole process, so each fixture gives its own up when it goes out of
 * scope.
 */
#include "platform/Log.h"
#include "platform/services/Vibrator.h"
#include "services/audio/AudioManager.h"
#include "services/audio/Vibration.h"
#include "services/preferences/PreferenceManager.h"

#include <QPointer>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace ludo;
using Event = RecordingSoundOutput::Event;
using Action = RecordingSoundOutput::Action;

namespace {

// A manager over a recording output with switches the test flips.
struct Rig
{
    // The manager gets functions that read these two fields, so a test can change a switch after
    // the manager is built.
    bool effects = true;
    bool music = true;
    // Not owned: the output belongs to the manager and is gone once the manager is deleted.
    RecordingSoundOutput *out = nullptr;
    AudioManager *manager = nullptr;

    Rig()
    {
        auto output = std::make_unique<RecordingSoundOutput>();
        // Taken before the move, which leaves the unique_ptr empty.
        out = output.get();
        manager = new AudioManager(std::move(output), {[this] { return effects; }, [this] { return music; }});
    }
    ~Rig() { delete manager; }
    // The switches capture this Rig's address, and the destructor deletes the manager. A copy
    // would read the wrong switches and delete twice; declaring the copy operations also rules out
    // moves.
    Rig(const Rig &) = delete;
    Rig &operator=(const Rig &) = delete;
};

// The real preference store in a temporary folder, installed for the default switches.
struct StoredSettings
{
    // Declared before the store, so the folder is removed only after the store has been destroyed.
    QTemporaryDir dir;
    std::unique_ptr<PreferenceStore> store;

    StoredSettings()
    {
        PreferenceStore::Options o;
        // Settings and key both go into the temporary folder, so each test starts from an empty
        // store.
        o.settingsPath = dir.filePath(QStringLiteral("preferences.ini"));
        o.keys.keyFilePath = dir.filePath(QStringLiteral("preferences.key"));
        o.keys.keyService = nullptr;
        store = std::make_unique<PreferenceStore>(o);
        PreferenceManager::setStore(store.get());
    }
    // Runs before the members are destroyed, so PreferenceManager is never left pointing at a
    // deleted store.
    ~StoredSettings() { PreferenceManager::setStore(nullptr); }
};

EnableStatus status(bool on) { return on ? EnableStatus::ENABLE : EnableStatus::DISABLE; }

} // namespace

class TestAudioManager : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void play_data();
    void play();
    void everyEffectPlaysWhenEnabled();
    void stopStopsWhateverTheSetting_data();
    void stopStopsWhateverTheSetting();
    void switchIsReadAtEachRequest();
    void backgroundMusic_data();
    void backgroundMusic();
    void secondManagerGivesWay();
    void instanceIsFreedWithTheManager();
    void defaultSwitchesAreTheStoredSettings_data();
    void defaultSwitchesAreTheStoredSettings();
    void vibration_data();
    void vibration();
};

void TestAudioManager::play_data()
{
    QTest::addColumn<AUDIO>("id");
    QTest::addColumn<bool>("effects");
    QTest::addColumn<bool>("plays");

    QTest::newRow("click, sounds on") << AUDIO::BUTTON_CLICK << true << true;
    QTest::newRow("click, sounds off") << AUDIO::BUTTON_CLICK << false << false;
    QTest::newRow("clock tick, sounds on") << AUDIO::CLOCK_TICK << true << true;
    QTest::newRow("clock tick, sounds off") << AUDIO::CLOCK_TICK << false << false;
    QTest::newRow("first effect") << AUDIO::COLLECT_REWARD << true << true;
    QTest::newRow("last effect") << AUDIO::BEEP << true << true;
    QTest::newRow("extra roll has no sound") << AUDIO::EXTRA_ROLL << true << false;
    QTest::newRow("music is not an effect") << AUDIO::BACKGROUND_MUSIC << true << false;
    // These two casts give values that name no sound; they must be ignored even with sounds on.
    QTest::newRow("unknown value") << AUDIO(20) << true << false;
    QTest::newRow("negative value") << AUDIO(-1) << true << false;
}

void TestAudioManager::play()
{
    QFETCH(AUDIO, id);
    QFETCH(bool, effects);
    QFETCH(bool, plays);

    Rig rig;
    rig.effects = effects;
    rig.manager->Play(id);
    // When nothing should play the list must be empty, so a stray Stop would fail as well.
    const QList<Event> expected = plays ? QList<Event>{{Action::Play, id}} : QList<Event>{};
    QCOMPARE(rig.out->events(), expected);
    QCOMPARE(rig.out->isPlaying(id), plays);
}

void TestAudioManager::everyEffectPlaysWhenEnabled()
{
    Rig rig;
    // Relies on the effects taking the AUDIO values from 0 up to EffectCount - 1.
    for (int v = 0; v < app::EffectCount; ++v)
        rig.manager->Play(AUDIO(v));
    QCOMPARE(rig.out->events().size(), app::EffectCount);
    for (int v = 0; v < app::EffectCount; ++v)
        QCOMPARE(rig.out->events().at(v), (Event{Action::Play, AUDIO(v)}));
}

void TestAudioManager::stopStopsWhateverTheSetting_data()
{
    QTest::addColumn<bool>("effectsWhenStopping");
    QTest::newRow("sounds switched off meanwhile") << false;
    QTest::newRow("sounds still on") << true;
}

void TestAudioManager::stopStopsWhateverTheSetting()
{
    QFETCH(bool, effectsWhenStopping);

    Rig rig;
    rig.manager->Play(AUDIO::SEARCHING_PLAYER);
    QVERIFY(rig.out->isPlaying(AUDIO::SEARCHING_PLAYER));

    // Stop() must not consult the switch as Play() does, or a sound already running when the
    // player turns sounds off could not be stopped.
    rig.effects = effectsWhenStopping;
    rig.manager->Stop(AUDIO::SEARCHING_PLAYER);
    QVERIFY(!rig.out->isPlaying(AUDIO::SEARCHING_PLAYER));
    QCOMPARE(rig.out->events().last(), (Event{Action::Stop, AUDIO::SEARCHING_PLAYER}));
}

// Only the middle request falls while the switch is on. A manager that read the switch once would
// play all or none, and one that kept refused requests would play more than one.
void TestAudioManager::switchIsReadAtEachRequest()
{
    Rig rig;
    rig.effects = false;
    rig.manager->Play(AUDIO::BUTTON_CLICK);
    rig.effects = true;
    rig.manager->Play(AUDIO::DICE_ROLL);
    rig.effects = false;
    rig.manager->Play(AUDIO::MOVE_PAWN);
    QCOMPARE(rig.out->events(), (QList<Event>{{Action::Play, AUDIO::DICE_ROLL}}));
}

// The first two rows set the switches against each other, so a manager that asked the effects
// switch about music would fail.
void TestAudioManager::backgroundMusic_data()
{
    QTest::addColumn<bool>("music");
    QTest::addColumn<bool>("effects");
    QTest::newRow("music on, sounds off") << true << false;
    QTest::newRow("music off, sounds on") << false << true;
    QTest::newRow("both on") << true << true;
}

void TestAudioManager::backgroundMusic()
{
    QFETCH(bool, music);
    QFETCH(bool, effects);

    Rig rig;
    rig.music = music;
    rig.effects = effects;
    rig.manager->PlayBackgroundSound();
    rig.manager->PlayBackgroundSound(); // a scene change asks again: the loop carries on
    QCOMPARE(rig.out->isPlaying(AUDIO::BACKGROUND_MUSIC), music);
    // Two requests, one start: playing again would begin the music anew.
    QCOMPARE(rig.out->playCount(AUDIO::BACKGROUND_MUSIC), music ? 1 : 0);
    if (music)
        QVERIFY(rig.out->isLooping(AUDIO::BACKGROUND_MUSIC));

    // Stopping an effect by the music's value is not how the music stops.
    rig.manager->Stop(AUDIO::BACKGROUND_MUSIC);
    // Stop() is for effects only, just as Play() refuses the music's value in play().
    QCOMPARE(rig.out->isPlaying(AUDIO::BACKGROUND_MUSIC), music);

    rig.music = false; // switched off in the settings, then stopped
    // Stopping must work with the switch already off, or turning music off would leave the loop
    // running.
    rig.manager->StopBackgroundSound();
    QVERIFY(!rig.out->isPlaying(AUDIO::BACKGROUND_MUSIC));
}

void TestAudioManager::secondManagerGivesWay()
{
    Rig first;
    QCOMPARE(AudioManager::Instance(), first.manager);

    auto output = std::make_unique<RecordingSoundOutput>();
    RecordingSoundOutput *secondOut = output.get();
    // QPointer turns null when the manager is destroyed, which is how the test sees it go; nothing
    // here deletes it.
    QPointer<AudioManager> second =
        new AudioManager(std::move(output), {[] { return true; }, [] { return true; }});
    QCOMPARE(AudioManager::Instance(), first.manager);
    QVERIFY(!second->isInstance());

    // Until it is gone it must not double every sound.
    second->Play(AUDIO::BUTTON_CLICK);
    second->PlayBackgroundSound();
    // Read now, because secondOut belongs to the second manager and dies with it at the next step.
    QVERIFY(secondOut->events().isEmpty());

    // No event loop runs inside the test function, so the deferred deletion has to be delivered by
    // hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(second.isNull());
    QCOMPARE(AudioManager::Instance(), first.manager);
    // The first manager must still hold the instance and still play after the second one's
    // destructor has run.
    first.manager->Play(AUDIO::BUTTON_CLICK);
    QCOMPARE(first.out->playCount(AUDIO::BUTTON_CLICK), 1);
}

void TestAudioManager::instanceIsFreedWithTheManager()
{
    {
        // The inner scope deletes the manager, so the next check sees the instance empty.
        Rig rig;
        QCOMPARE(AudioManager::Instance(), rig.manager);
    }
    QCOMPARE(AudioManager::Instance(), nullptr);
    Rig next; // the next run's composition root
    QCOMPARE(AudioManager::Instance(), next.manager);
    QVERIFY(next.manager->isInstance());
}

void TestAudioManager::defaultSwitchesAreTheStoredSettings_data()
{
    QTest::addColumn<bool>("effects");
    QTest::addColumn<bool>("music");
    QTest::newRow("both on") << true << true;
    QTest::newRow("sounds only") << true << false;
    QTest::newRow("music only") << false << true;
    QTest::newRow("both off") << false << false;
}

void TestAudioManager::defaultSwitchesAreTheStoredSettings()
{
    QFETCH(bool, effects);
    QFETCH(bool, music);

    // Comes before the manager, so it is destroyed after it and the store is there for as long as
    // the manager lives.
    StoredSettings settings;
    PreferenceManager::SetAudioStatus(status(effects));
    PreferenceManager::SetBackgroundAudioStatus(status(music));

    auto output = std::make_unique<RecordingSoundOutput>();
    RecordingSoundOutput *out = output.get();
    // No switches are passed, so the manager falls back on the stored settings.
    AudioManager manager(std::move(output));
    manager.Play(AUDIO::TURN);
    manager.PlayBackgroundSound();
    QCOMPARE(out->isPlaying(AUDIO::TURN), effects);
    QCOMPARE(out->isPlaying(AUDIO::BACKGROUND_MUSIC), music);
}

void TestAudioManager::vibration_data()
{
    QTest::addColumn<bool>("stored");
    QTest::newRow("vibration on") << true;
    QTest::newRow("vibration off") << false;
}

void TestAudioManager::vibration()
{
    QFETCH(bool, stored);

    StoredSettings settings;
    PreferenceManager::SetVibrationStatus(status(stored));
    Log::setEnabled(true);
    // Emptied first, so a "Vibrate" entry found below can only come from this row.
    Log::clearRecent();

    DesktopVibrator vibrator;
    QCOMPARE(vibrateIfEnabled(vibrator), stored);
    QCOMPARE(vibrator.vibrationCount(), stored ? 1 : 0);
    QCOMPARE(Log::recent().contains(QStringLiteral("Vibrate")), stored);

    // An injected switch wins over the stored one.
    QCOMPARE(vibrateIfEnabled(vibrator, [&] { return !stored; }), !stored);
    // The count is 1 in both rows: with the setting on, the first call vibrated and the second was
    // refused; with it off, the reverse.
    QCOMPARE(vibrator.vibrationCount(), 1);
    Log::setEnabled(false);
}

QTEST_GUILESS_MAIN(TestAudioManager)
#include "tst_audio_manager.moc"
