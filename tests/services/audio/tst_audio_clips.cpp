/*
 * Checks the bundled sound clips as raw WAV bytes, then how SoundEffectOutput loads and plays them
 * with or without an audio device. For the clips, the path runs from app::clipResource() through
 * readResource() and parseWav() to samplesOf(), whose numbers are tested for loudness and length
 * or compared with the generator's. The loops count AUDIO values from 0 to BACKGROUND_MUSIC, so
 * they rely on that range having no gaps and on EXTRA_ROLL, which has no clip, lying outside it.
 */
#include "services/audio/Audio.h"
#include "services/audio/SoundEffectOutput.h"
#include "soundgen/SoundSynth.h"

#include <QCryptographicHash>
#include <QFile>
#include <QAudioDevice>
#include <QMediaDevices>
#include <QMetaEnum>
#include <QSet>
#include <QtEndian>
#include <QtTest>

#include <cstdlib>

using namespace ludo;

namespace {

// The result of parseWav(). An empty error means the file was read; fields that were never filled
// stay 0 and so fail the format checks.
struct Wav
{
    QString error;
    quint16 format = 0, channels = 0, bits = 0, blockAlign = 0;
    quint32 rate = 0, byteRate = 0;
    QByteArray data;
};

// WAV numbers are little-endian whatever the host is. Neither reader checks the range, so the
// caller must know that the two or four bytes exist.
quint16 u16(const QByteArray &b, qsizetype at) { return qFromLittleEndian<quint16>(b.constData() + at); }
quint32 u32(const QByteArray &b, qsizetype at) { return qFromLittleEndian<quint32>(b.constData() + at); }

// Walks the RIFF chunks, so a file with extra chunks would still be read correctly.
Wav parseWav(const QByteArray &b)
{
    Wav w;
    // The size test comes first because the reads below need the 12 header bytes. The comma in the
    // return sets the error and then returns w.
    if (b.size() < 12 || b.left(4) != "RIFF" || b.mid(8, 4) != "WAVE")
        return w.error = QStringLiteral("not RIFF/WAVE"), w;
    // The RIFF size leaves out the first 8 bytes: a file of 1044 bytes must state 1036.
    if (u32(b, 4) != quint32(b.size() - 8))
        return w.error = QStringLiteral("RIFF size %1 for a file of %2").arg(u32(b, 4)).arg(b.size()), w;
    bool haveFormat = false;
    // Needs 8 bytes for a chunk's id and length; a shorter tail ends the walk.
    for (qsizetype at = 12; at + 8 <= b.size();) {
        const QByteArray id = b.mid(at, 4);
        const quint32 size = u32(b, at + 4);
        // Has to precede the field reads: with this check and size >= 16, the last one, at + 22,
        // stays inside the file.
        if (at + 8 + qsizetype(size) > b.size())
            return w.error = QStringLiteral("chunk %1 runs past the end").arg(QString::fromLatin1(id)), w;
        if (id == "fmt " && size >= 16) {
            w.format = u16(b, at + 8);
            w.channels = u16(b, at + 10);
            w.rate = u32(b, at + 12);
            w.byteRate = u32(b, at + 16);
            w.blockAlign = u16(b, at + 20);
            w.bits = u16(b, at + 22);
            haveFormat = true;
        } else if (id == "data") {
            w.data = b.mid(at + 8, size);
        }
        // Chunks are padded to an even length, so one of 5 bytes takes 8 + 5 + 1 = 14. Without the
        // padding the next id would be read one byte early.
        at += 8 + qsizetype(size) + (size & 1);
    }
    // A missing data chunk sets no error; it leaves data empty, which everySoundHasAClip()
    // rejects.
    if (!haveFormat)
        w.error = QStringLiteral("no fmt chunk");
    return w;
}

// A file that cannot be opened and an empty one both give an empty array.
QByteArray readResource(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Reads 16-bit little-endian samples; an odd last byte is dropped.
std::vector<qint16> samplesOf(const QByteArray &data)
{
    std::vector<qint16> out(std::size_t(data.size() / 2));
    for (std::size_t i = 0; i < out.size(); ++i)
        out[i] = qFromLittleEndian<qint16>(data.constData() + 2 * i);
    return out;
}

// Collects warnings while it lives.
class WarningCollector
{
public:
    // The list is static and shared, because a message handler is a plain function with no object
    // to store into. So it is cleared here, and two collectors must not live at once. Messages
    // seen meanwhile are not passed on to the previous handler.
    WarningCollector() : m_previous(qInstallMessageHandler(&WarningCollector::handle)) { lines().clear(); }
    ~WarningCollector() { qInstallMessageHandler(m_previous); }
    QStringList seen() const { return lines(); }

private:
    static QStringList &lines()
    {
        static QStringList l;
        return l;
    }
    static void handle(QtMsgType type, const QMessageLogContext &, const QString &text)
    {
        if (type != QtDebugMsg && type != QtInfoMsg)
            lines().append(text);
    }
    QtMessageHandler m_previous;
};

} // namespace

class TestAudioClips : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void everySoundHasAClip_data();
    void everySoundHasAClip();
    void extraRollHasNoClip();
    void clipsAreDistinct();
    void committedClipsAreTheGeneratorsOutput();
    void outputWithoutDeviceIsSilentAndQuiet();
};

void TestAudioClips::everySoundHasAClip_data()
{
    QTest::addColumn<AUDIO>("id");
    const QMetaEnum meta = QMetaEnum::fromType<AUDIO>();
    for (int v = 0; v <= int(AUDIO::BACKGROUND_MUSIC); ++v)
        QTest::newRow(meta.valueToKey(v)) << AUDIO(v);
}

void TestAudioClips::everySoundHasAClip()
{
    QFETCH(AUDIO, id);

    const QString path = app::clipResource(id);
    const QByteArray bytes = readResource(path);
    QVERIFY2(!bytes.isEmpty(), qPrintable(path));

    const Wav wav = parseWav(bytes);
    QVERIFY2(wav.error.isEmpty(), qPrintable(wav.error));
    // Format 1 is plain PCM. With one channel of 16 bits a frame takes 2 bytes, which fixes the
    // block size and byte rate checked below.
    QCOMPARE(wav.format, quint16(1));
    QCOMPARE(wav.channels, quint16(1));
    QCOMPARE(wav.rate, quint32(soundgen::SampleRate));
    QCOMPARE(wav.bits, quint16(16));
    QCOMPARE(wav.blockAlign, quint16(2));
    QCOMPARE(wav.byteRate, wav.rate * 2);
    QVERIFY(wav.data.size() > 0 && wav.data.size() % 2 == 0);

    const auto samples = samplesOf(wav.data);
    // Widened to int before abs(), since 32768, the magnitude of the lowest sample, does not fit
    // in qint16.
    int peak = 0;
    for (qint16 s : samples)
        peak = std::max(peak, std::abs(int(s)));
    QVERIFY2(peak > 3000, "the clip is (nearly) silent");
    QVERIFY2(peak < 32767, "the clip clips");

    const double seconds = double(samples.size()) / wav.rate;
    if (id == AUDIO::BACKGROUND_MUSIC)
        QVERIFY2(seconds >= 10 && seconds <= 20, qPrintable(QString::number(seconds)));
    else
        QVERIFY2(seconds >= 0.03 && seconds <= 3, qPrintable(QString::number(seconds)));
}

void TestAudioClips::extraRollHasNoClip()
{
    QVERIFY(app::clipResource(AUDIO::EXTRA_ROLL).isEmpty());
    QCOMPARE(app::clipResource(AUDIO::BUTTON_CLICK), QStringLiteral(":/sounds/button_click.wav"));
}

// Missing files would all hash as empty data, so two of them also make the set too small.
void TestAudioClips::clipsAreDistinct()
{
    QSet<QByteArray> hashes;
    for (int v = 0; v <= int(AUDIO::BACKGROUND_MUSIC); ++v)
        hashes.insert(QCryptographicHash::hash(readResource(app::clipResource(AUDIO(v))), QCryptographicHash::Sha256));
    QCOMPARE(hashes.size(), int(AUDIO::BACKGROUND_MUSIC) + 1);
}

// The bundled clips must be what the generator makes, so a change to the generator is not
// forgotten in the committed files (rebuild them with the ludo_regenerate_sounds target). A sample
// may differ by a step or two where another maths library rounds differently.
void TestAudioClips::committedClipsAreTheGeneratorsOutput()
{
    const auto clips = soundgen::synthesiseAll();
    QCOMPARE(int(clips.size()), int(AUDIO::BACKGROUND_MUSIC) + 1);
    for (int v = 0; v < int(clips.size()); ++v) {
        const auto &clip = clips[std::size_t(v)];
        // Clip v of the generator is paired with AUDIO(v). Comparing names first reports a changed
        // order as such, not as differing samples.
        QCOMPARE(QString::fromStdString(clip.name), app::clipName(AUDIO(v)));

        // The encoded bytes live only inside the lambda; this QByteArray constructor copies them,
        // so the result outlasts them.
        const QByteArray generated = [&] {
            const auto bytes = soundgen::encodeWav(clip.samples);
            return QByteArray(reinterpret_cast<const char *>(bytes.data()), qsizetype(bytes.size()));
        }();
        const QByteArray committed = readResource(app::clipResource(AUDIO(v)));
        // The loop below indexes both sample lists by the length of one, so the sizes must match
        // first.
        QCOMPARE(committed.size(), generated.size());
        // The 44 bytes are the header: 12 for RIFF, 24 for the fmt chunk and 8 to open the data
        // chunk. They must match exactly; only samples have a tolerance.
        QCOMPARE(committed.left(44), generated.left(44));
        const auto a = samplesOf(committed.mid(44));
        const auto b = samplesOf(generated.mid(44));
        int worst = 0;
        for (std::size_t i = 0; i < a.size(); ++i)
            worst = std::max(worst, std::abs(int(a[i]) - int(b[i])));
        QVERIFY2(worst <= 2, qPrintable(QStringLiteral("%1 differs by %2").arg(app::clipName(AUDIO(v))).arg(worst)));
    }
}

void TestAudioClips::outputWithoutDeviceIsSilentAndQuiet()
{
    // The media backend may say once that it found no sound server; the sounds themselves must
    // add nothing to the log, however many are asked for.
    SoundEffectOutput output;
    const bool noDevice = QMediaDevices::audioOutputs().isEmpty();
    QCOMPARE(output.isSilent(), noDevice);
    QCOMPARE(output.loadedClipCount(), 0); // nothing is loaded before it is asked for

    // Installed after the output is made and the devices are queried, so a message from the
    // backend's start is not counted.
    WarningCollector warnings;
    output.setLooping(AUDIO::BACKGROUND_MUSIC, true);
    // Three rounds tell requests from loading: the request count reaches 3, while the number of
    // loaded clips must stay at one per sound.
    for (int round = 0; round < 3; ++round) {
        for (int v = 0; v <= int(AUDIO::EXTRA_ROLL); ++v)
            output.play(AUDIO(v));
    }
    QCoreApplication::processEvents();
    QCOMPARE(output.playRequestCount(AUDIO::CLOCK_TICK), 3);
    // Lazily: one effect per clip asked for (EXTRA_ROLL has none), none at all without a device.
    QCOMPARE(output.loadedClipCount(), noDevice ? 0 : int(AUDIO::BACKGROUND_MUSIC) + 1);
    for (int v = 0; v <= int(AUDIO::EXTRA_ROLL); ++v)
        output.stop(AUDIO(v));
    QVERIFY(!output.isPlaying(AUDIO::BACKGROUND_MUSIC));
    if (noDevice)
        QVERIFY2(warnings.seen().isEmpty(), qPrintable(warnings.seen().join(QLatin1Char('\n'))));
}

QTEST_GUILESS_MAIN(TestAudioClips)
#include "tst_audio_clips.moc"
