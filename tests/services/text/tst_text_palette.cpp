// Every text of the table reads against what is drawn behind it: at least 4.5:1 (WCAG AA), for
// each corner colour, each medal, the seats over the felt and the dialog buttons.
#include "services/text/TextPalette.h"
#include "support/Contrast.h"

#include <QTest>

using namespace ludo;
using namespace ludo::test;

namespace {

using palette::Argb;

// A translucent layer over each stop of the felt.
QList<Argb> overFelt(Argb layer)
{
    // Blending here turns a translucent colour into what is seen at the top, middle and bottom of
    // the felt. One ink then has to pass against three different backgrounds.
    return {over(layer, palette::FeltTop), over(layer, palette::FeltMiddle),
            over(layer, palette::FeltBottom)};
}

// Gives the two end colours of a swatch as backgrounds. Colours drawn between them are not
// measured.
QList<Argb> stops(const palette::Swatch &swatch)
{
    return {swatch.top, swatch.bottom};
}

QString hexOf(Argb color)
{
    // Pads to eight digits with the alpha first, so 0xFF00000A becomes "#ff00000a". Failure
    // messages thus show the alpha even of opaque colours, which palette::hex leaves out.
    return QStringLiteral("#%1").arg(color, 8, 16, QLatin1Char('0'));
}

} // namespace

// Qt Test runs a slot once per row of its _data twin. QFETCH finds a column by name and type, so
// the two must be changed together.
class TestTextPalette : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void everyTextReads_data()
    {
        QTest::addColumn<Argb>("ink");
        QTest::addColumn<QList<Argb>>("behind"); // every colour the text may stand on

        // Walking the enum's own keys brings a newly declared colour under test without an edit
        // here. The value is looked up because it need not equal the index.
        const QMetaEnum colors = QMetaEnum::fromType<PinColor>();
        for (int i = 0; i < colors.keyCount(); ++i) {
            const auto color = PinColor(colors.value(i));
            const palette::Swatch plate = palette::corner(color);
            QTest::addRow("corner name and avatar on %s", colors.key(i)) << plate.ink << stops(plate);
        }
        for (int rank = 1; rank <= 4; ++rank)
            QTest::addRow("rank %d on its medal", rank)
                << palette::medal(rank).ink << stops(palette::medal(rank));
        // SeatCard is 0x47000000, black at 71/255 or about 28%, so it has no fixed colour until it
        // is laid over the felt.
        QTest::newRow("seat name on its card") << palette::SeatName << overFelt(palette::SeatCard);
        // The same ink must also pass without the card's darkening, so the plain stops are listed
        // unblended.
        QTest::newRow("seat name on the bare felt")
            << palette::SeatName << QList<Argb>{palette::FeltTop, palette::FeltMiddle, palette::FeltBottom};
        QTest::newRow("empty seat note on its card") << palette::SeatNote << overFelt(palette::SeatCard);
        QTest::newRow("ready tag") << palette::ReadyTag.ink << stops(palette::ReadyTag);
        QTest::newRow("sitting-out tag") << palette::SittingOutTag.ink << stops(palette::SittingOutTag);
        QTest::newRow("pawn index") << palette::PawnIndex.ink << stops(palette::PawnIndex);
        QTest::newRow("your turn badge") << palette::YourTurn.ink << stops(palette::YourTurn);
        QTest::newRow("table label") << palette::LabelText << overFelt(palette::LabelPill);
        QTest::newRow("prize") << palette::Prize.ink << stops(palette::Prize);
        QTest::newRow("safe choice") << palette::SafeChoice.ink << stops(palette::SafeChoice);
        QTest::newRow("proceed choice") << palette::ProceedChoice.ink << stops(palette::ProceedChoice);
        QTest::newRow("win banner") << palette::WinBanner.ink << stops(palette::WinBanner);
        QTest::newRow("lose banner") << palette::LoseBanner.ink << stops(palette::LoseBanner);
        QTest::newRow("green button") << palette::GreenButton.ink << stops(palette::GreenButton);
        QTest::newRow("blue button") << palette::BlueButton.ink << stops(palette::BlueButton);
        // These swatches bring their own background and need no layering, so a name and a swatch
        // are enough for the loop below to add a row.
        const QList<std::pair<const char *, palette::Swatch>> online{
            {"online panel", palette::OnlinePanel}, {"online panel note", palette::OnlinePanelNote},
            {"room code", palette::RoomCode}, {"chat bubble", palette::ChatBubble}, {"chat hint", palette::ChatHint},
            {"own chat line", palette::OwnChatLine}, {"score gain", palette::ScoreGain},
            {"score loss", palette::ScoreLoss}, {"game clock", palette::GameClock},
            {"clock warning", palette::ClockWarning}, {"turbo number", palette::TurboNumber},
            {"turbo number spent", palette::TurboSpent}, {"turbo number lost", palette::TurboSkip},
            {"toggle off", palette::ToggleOff}, {"disabled button", palette::DisabledButton}};
        for (const auto &[name, swatch] : online)
            QTest::newRow(name) << swatch.ink << stops(swatch);
    }
    void everyTextReads()
    {
        QFETCH(Argb, ink);
        QFETCH(QList<Argb>, behind);
        // With an empty list the loop would check nothing and the row would pass.
        QVERIFY(!behind.isEmpty());
        for (const Argb background : std::as_const(behind)) {
            // A translucent background has no contrast of its own: an unblended 0x47000000 gives
            // 0x47 here and fails the row.
            QCOMPARE(background >> 24, 0xFFu); // composed down to what is on screen
            // The ink may be translucent too, so it is flattened onto the same background before
            // measuring.
            const Argb text = over(ink, background);
            const double ratio = contrastRatio(text, background);
            QVERIFY2(ratio >= MinimumTextContrast, qPrintable(QStringLiteral("%1 on %2: %3:1")
                                                                  .arg(hexOf(text), hexOf(background))
                                                                  .arg(ratio, 0, 'f', 2)));
        }
    }

    // The reference values of the contrast itself: black on white is 21:1, a colour on itself 1:1,
    // and the white names the yellow corner used to carry about 1.5:1.
    void contrastOfKnownPairs_data()
    {
        QTest::addColumn<Argb>("a");
        QTest::addColumn<Argb>("b");
        QTest::addColumn<double>("ratio");
        // Luminance runs from 0 to 1, and 0.05 is added to both sides: (1 + 0.05) / (0 + 0.05) =
        // 21.
        QTest::newRow("black on white") << Argb(0xFF000000) << Argb(0xFFFFFFFF) << 21.0;
        QTest::newRow("same colour") << Argb(0xFF039543) << Argb(0xFF039543) << 1.0;
        QTest::newRow("white on the board's yellow") << Argb(0xFFFFFFFF) << Argb(0xFFF4D000) << 1.51;
        // Checks the blend rather than the ratio: 0x80 is 128/255, so white keeps 255 - 128 = 127,
        // or 0x7F, per channel, and equal colours give 1.
        QTest::newRow("half black over white is mid grey")
            << over(0x80000000, 0xFFFFFFFF) << Argb(0xFF7F7F7F) << 1.0;
    }
    void contrastOfKnownPairs()
    {
        QFETCH(Argb, a);
        QFETCH(Argb, b);
        QFETCH(double, ratio);
        // The tolerance covers expected values rounded to two decimals, such as 1.51. The next
        // check requires the ratio not to depend on which colour comes first.
        QVERIFY2(qAbs(contrastRatio(a, b) - ratio) < 0.01, qPrintable(QString::number(contrastRatio(a, b))));
        QCOMPARE(contrastRatio(a, b), contrastRatio(b, a));
    }

    void colourTextsAsQmlReadsThem_data()
    {
        QTest::addColumn<Argb>("color");
        QTest::addColumn<QString>("text");
        QTest::newRow("opaque") << Argb(0xFFBC1419) << "#BC1419";
        // QML reads eight digits as alpha, red, green, blue, so the 47 has to stay in front.
        QTest::newRow("translucent keeps its alpha") << palette::SeatCard << "#47000000";
        QTest::newRow("leading zeros") << Argb(0xFF00000A) << "#00000A";
    }
    void colourTextsAsQmlReadsThem()
    {
        QFETCH(Argb, color);
        QFETCH(QString, text);
        // Checked both ways: hex drops an alpha of FF, and argbOf must put it back, so "#BC1419"
        // returns as 0xFFBC1419.
        QCOMPARE(palette::hex(color), text);
        QCOMPARE(argbOf(text), color);
    }
};

QTEST_GUILESS_MAIN(TestTextPalette)
#include "tst_text_palette.moc"
