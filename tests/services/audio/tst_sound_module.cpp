/*
 * Plays sounds through ModuleSoundOutput with three library paths: one that does not exist, a fake
 * that records its calls, and the real module. The tests hold it to loading nothing before the
 * first play, keeping settings made earlier for the module, and staying silent after a failed
 * load. Two of them read results from the process-wide Log, so they clear it first and switch it
 * off at the end.
 */
#include "platform/Log.h"
#include "services/audio/ModuleSoundOutput.h"

#include <QFile>
#include <QtTest>

using namespace ludo;

namespace {

// Linux lists the process's mapped files in this file; where it cannot be opened the answer is
// false.
bool mapped(const QByteArray &library)
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains(library);
}

} // namespace

// The application's sound output is a module it loads at the first sound.
class TestSoundModule : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void missingModuleIsSilent();
    void moduleGetsWhatWasAsked();
    void realModuleMapsTheMediaStackAtTheFirstSound();
};

void TestSoundModule::missingModuleIsSilent()
{
    Log::setEnabled(true);
    Log::clearRecent();
    ModuleSoundOutput output(QStringLiteral("/nonexistent/libludo_sound_module.so"));
    output.setLooping(AUDIO::BACKGROUND_MUSIC, true);
    output.play(AUDIO::BACKGROUND_MUSIC);
    // The first play already failed, so this one and the load() below must not add a second log
    // line.
    output.play(AUDIO::BUTTON_CLICK);
    output.stop(AUDIO::BACKGROUND_MUSIC);
    QVERIFY(output.hasFailed());
    QVERIFY(!output.isPlaying(AUDIO::BUTTON_CLICK));
    QVERIFY(!output.load());
    // Tried once, said once.
    const QStringList lines = Log::recent().filter(QStringLiteral("no sound module"));
    QCOMPARE(lines.size(), 1);
    Log::setEnabled(false);
}

void TestSoundModule::moduleGetsWhatWasAsked()
{
    Log::setEnabled(true);
    Log::clearRecent();
    ModuleSoundOutput output(QStringLiteral(LUDO_FAKE_SOUND_MODULE));
    output.setLooping(AUDIO::BACKGROUND_MUSIC, true); // before the module is there
    output.stop(AUDIO::TURN);                         // nothing plays yet: no load for it
    QVERIFY(!output.isLoaded());
    QVERIFY(!output.isPlaying(AUDIO::BACKGROUND_MUSIC));

    output.play(AUDIO::BACKGROUND_MUSIC);
    QVERIFY(output.isLoaded());
    // The cast is unchecked: it relies on the fake library making a RecordingSoundOutput.
    auto *recording = static_cast<RecordingSoundOutput *>(output.loaded());
    QVERIFY(recording->isLooping(AUDIO::BACKGROUND_MUSIC));
    QVERIFY(output.isPlaying(AUDIO::BACKGROUND_MUSIC));
    output.play(AUDIO::DICE_ROLL);
    output.stop(AUDIO::BACKGROUND_MUSIC);
    output.setLooping(AUDIO::SEARCHING_PLAYER, true);
    // The early stop of TURN is absent because it never reached a module, and looping is read back
    // separately, not as an event.
    const QList<RecordingSoundOutput::Event> expected{
        {RecordingSoundOutput::Action::Play, AUDIO::BACKGROUND_MUSIC},
        {RecordingSoundOutput::Action::Play, AUDIO::DICE_ROLL},
        {RecordingSoundOutput::Action::Stop, AUDIO::BACKGROUND_MUSIC}};
    QCOMPARE(recording->events(), expected);
    QVERIFY(recording->isLooping(AUDIO::SEARCHING_PLAYER));
    // The module's lines reach this program's log.
    QCOMPARE(Log::recent().filter(QStringLiteral("FakeSoundModule::output made")).size(), 1);
    Log::setEnabled(false);
}

void TestSoundModule::realModuleMapsTheMediaStackAtTheFirstSound()
{
    // The path is the one the application loads: beside its executable.
    QVERIFY2(QFile::exists(QStringLiteral(LUDO_SOUND_MODULE_PATH)), LUDO_SOUND_MODULE_PATH);
    ModuleSoundOutput output(QStringLiteral(LUDO_SOUND_MODULE_PATH));
    // This holds only while the test program itself does not link Qt Multimedia and nothing before
    // this point has loaded it.
    QVERIFY(!mapped("libQt6Multimedia"));
    output.setLooping(AUDIO::BACKGROUND_MUSIC, true);
    QVERIFY(!mapped("libQt6Multimedia"));

    output.play(AUDIO::BUTTON_CLICK);
    QVERIFY2(output.isLoaded(), "the sound module did not load");
    QVERIFY(mapped("libQt6Multimedia"));
    // Every sound goes through, whether or not this machine has an audio device.
    for (int v = 0; v <= int(AUDIO::EXTRA_ROLL); ++v)
        output.play(AUDIO(v));
    QCoreApplication::processEvents();
    for (int v = 0; v <= int(AUDIO::EXTRA_ROLL); ++v)
        output.stop(AUDIO(v));
    QVERIFY(!output.isPlaying(AUDIO::BACKGROUND_MUSIC));
}

QTEST_GUILESS_MAIN(TestSoundModule)
#include "tst_sound_module.moc"
