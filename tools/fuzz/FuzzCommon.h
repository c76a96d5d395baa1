#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QCoreApplication>
#include <QtGlobal>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace ludo::fuzz {

// A test-only key pair for the payload cipher; no deployment uses it.
inline const QString TestKey = QStringLiteral("fuzz-test-key-0123456789abcdefgh");
inline const QByteArray TestIv = QByteArrayLiteral("fuzz-test-iv-16b");

// Qt's warnings about malformed input are expected here and would only slow the run down.
inline void quietMessages(QtMsgType type, const QMessageLogContext &, const QString &text)
{
    if (type == QtFatalMsg) {
        std::fprintf(stderr, "qFatal: %s\n", qPrintable(text));
        std::abort();
    }
}

inline void startQt(int *argc, char ***argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler(quietMessages);
    static QCoreApplication app(*argc, *argv);
}

using Decoder = void (*)(QByteArrayView);

// The first byte of an input chooses the decoder that gets the rest, so one corpus reaches all
// of them; the order of decoders is part of the corpus and must not change.
template <size_t N> int dispatch(const uint8_t *data, size_t size, const Decoder (&decoders)[N])
{
    if (size < 1)
        return 0;
    decoders[data[0] % N](QByteArrayView(reinterpret_cast<const char *>(data) + 1, qsizetype(size - 1)));
    return 0;
}

// A fault the decoders must never show: a round trip that does not settle.
#define LUDO_FUZZ_CHECK(cond)                                                                                 \
    do {                                                                                                      \
        if (!(cond)) {                                                                                        \
            std::fprintf(stderr, "check failed: %s (%s:%d)\n", #cond, __FILE__, __LINE__);                    \
            std::abort();                                                                                     \
        }                                                                                                     \
    } while (0)

} // namespace ludo::fuzz
