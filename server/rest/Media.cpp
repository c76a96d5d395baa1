/*
 * Draws pictures into in-memory RGB buffers and encodes them as PNG or uncompressed AVI, with zlib
 * compression from qCompress as the only outside help. The drawing functions paint on a Canvas and
 * pass its pixels to Media::png, while clipFrames collects raw frames for Media::avi. The
 * constructor does this work once and keeps the encoded bytes in m_files. Lookups and routes then
 * only hand out finished data.
 */
#include "rest/Media.h"

#include "rest/HttpReply.h"

#include "hub/http/HttpRouter.h"

#include <QtEndian>

#include <cmath>

namespace ludo::server {

namespace {

// The CRC-32 that PNG chunks carry, worked out bit by bit with the reflected polynomial. Starting
// from all ones and inverting at the end are both part of the definition; leaving out either gives
// a checksum that PNG readers reject.
quint32 crc32(const QByteArray &data)
{
    quint32 c = 0xffffffffu;
    for (const char byte : data) {
        c ^= quint8(byte);
        for (int k = 0; k < 8; ++k)
            c = (c & 1) ? 0xedb88320u ^ (c >> 1) : c >> 1;
    }
    return c ^ 0xffffffffu;
}

// PNG stores its integers big-endian, while the RIFF helpers below write little-endian; mixing
// them up corrupts the sizes.
void putBig32(QByteArray &out, quint32 v)
{
    char b[4];
    qToBigEndian(v, b);
    out.append(b, 4);
}

void putLittle32(QByteArray &out, quint32 v)
{
    char b[4];
    qToLittleEndian(v, b);
    out.append(b, 4);
}

void putLittle16(QByteArray &out, quint16 v)
{
    char b[2];
    qToLittleEndian(v, b);
    out.append(b, 2);
}

// The length counts the data alone, but the checksum covers the type code and the data, which is
// why the two are joined first. type must point to at least four characters.
void pngChunk(QByteArray &out, const char *type, const QByteArray &data)
{
    putBig32(out, quint32(data.size()));
    const QByteArray typed = QByteArray(type, 4) + data;
    out += typed;
    putBig32(out, crc32(typed));
}

// A RIFF chunk: four-character code, little-endian size, data padded to an even length.
QByteArray chunk(const char *fourcc, const QByteArray &data)
{
    // The size field leaves out the pad byte: 5 bytes of data are announced as 5 but take 14 bytes
    // in the file (4 code, 4 size, 5 data, 1 pad).
    QByteArray out(fourcc, 4);
    putLittle32(out, quint32(data.size()));
    out += data;
    if (data.size() % 2)
        out += '\0';
    return out;
}

// A LIST is an ordinary chunk whose data begins with its own four-character type, so that type is
// included in the size.
QByteArray list(const char *type, const QByteArray &data) { return chunk("LIST", QByteArray(type, 4) + data); }

// A drawing surface of three bytes per pixel, red first, rows from the top without padding, which
// is the layout both encoders take. It starts out black.
struct Canvas
{
    int w, h;
    QByteArray rgb;
    Canvas(int width, int height) : w(width), h(height), rgb(width * height * 3, '\0') {}
    void set(int x, int y, quint32 c)
    {
        // Clipping here lets the shapes run over the edges without checks of their own.
        if (x < 0 || y < 0 || x >= w || y >= h)
            return;
        char *p = rgb.data() + (y * w + x) * 3;
        p[0] = char(c >> 16);
        p[1] = char(c >> 8);
        p[2] = char(c);
    }
    void gradient(quint32 top, quint32 bottom)
    {
        for (int y = 0; y < h; ++y) {
            // t runs from 0 in the top row to 1 in the bottom row, so both end colours are hit
            // exactly; a canvas one row high avoids the division by zero and gets the top colour.
            const double t = h > 1 ? double(y) / (h - 1) : 0;
            // Mixes one 8-bit channel and puts it back in its place: with shift 16, 0x1b (27) and
            // 0x0a (10) at t = 0.25 give 22.75, rounded to 23.
            const auto mix = [t](quint32 a, quint32 b, int shift) {
                return quint32(std::lround(((a >> shift) & 0xff) * (1 - t) + ((b >> shift) & 0xff) * t)) << shift;
            };
            const quint32 c = mix(top, bottom, 16) | mix(top, bottom, 8) | mix(top, bottom, 0);
            for (int x = 0; x < w; ++x)
                set(x, y, c);
        }
    }
    void rect(int x0, int y0, int rw, int rh, quint32 c)
    {
        for (int y = y0; y < y0 + rh; ++y)
            for (int x = x0; x < x0 + rw; ++x)
                set(x, y, c);
    }
    // Tests squared distances in integers, so no square root is needed; the edge is included, and
    // a radius of 0 paints one pixel.
    void disc(int cx, int cy, int r, quint32 c)
    {
        for (int y = cy - r; y <= cy + r; ++y)
            for (int x = cx - r; x <= cx + r; ++x)
                if ((x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r)
                    set(x, y, c);
    }
};

const quint32 Red = 0xe53935, Green = 0x43a047, Yellow = 0xfdd835, Blue = 0x1e88e5, White = 0xffffff, Gold = 0xffc107;

// Four pawns of the four colours on a banner; `accent` changes which one is in front.
QByteArray banner(int accent)
{
    Canvas c(600, 240);
    c.gradient(0x1b6b4f, 0x0a3324);
    const quint32 colours[] = {Red, Green, Yellow, Blue};
    for (int i = 0; i < 4; ++i) {
        const int x = 120 + i * 120;
        // The accented pawn is only drawn larger. With its ring it reaches 50 pixels and a
        // neighbour 38, together less than the 120 between centres, so the drawing order of the
        // pawns does not matter.
        const int r = i == accent ? 46 : 34;
        c.disc(x, 120, r + 4, White);
        c.disc(x, 120, r, colours[i]);
        c.disc(x, 120 - r / 3, r / 3, White);
    }
    c.rect(0, 220, 600, 20, Gold);
    return Media::png(c.w, c.h, c.rgb);
}

// A cup on a ribbon, in the board's colours.
QByteArray boardBanner(quint32 ground)
{
    Canvas c(600, 200);
    c.gradient(ground, 0x102030);
    c.disc(300, 80, 56, Gold);
    c.rect(244, 24, 112, 56, Gold);
    c.rect(286, 130, 28, 30, Gold);
    c.rect(252, 160, 96, 18, Gold);
    c.disc(300, 80, 22, White);
    // The remainder is taken before the addition, which keeps the dots on the canvas: x runs 70,
    // 185, 300, 415, 530 and y runs 30, 83, 136, 49, 102.
    for (int i = 0; i < 5; ++i)
        c.disc(70 + i * 115 % 600, 30 + (i * 53) % 140, 6, White);
    return Media::png(c.w, c.h, c.rgb);
}

// The gift catalogue's pictures: a rose, a cup and a golden die on a round plate.
QByteArray gift(int which)
{
    Canvas c(128, 128);
    c.gradient(0x3a1c71, 0x1a0b3a);
    c.disc(64, 64, 58, 0x5b2c9a);
    c.disc(64, 64, 52, 0x2a1456);
    // Values other than 0 and 1 end in the last branch and draw the die.
    if (which == 0) { // rose
        c.rect(61, 64, 6, 46, 0x2e7d32);
        c.disc(50, 88, 9, 0x43a047);
        c.disc(78, 80, 8, 0x43a047);
        // Five petals, 1.2566 radians (a fifth of a turn) apart, on a circle of radius 16 around
        // the heart, which is painted afterwards to cover their overlap.
        for (int i = 0; i < 5; ++i)
            c.disc(64 + int(16 * std::cos(i * 1.2566)), 50 + int(16 * std::sin(i * 1.2566)), 14, Red);
        c.disc(64, 50, 12, 0xb71c1c);
        c.disc(64, 50, 6, 0xef5350);
    } else if (which == 1) { // cup
        c.disc(64, 52, 30, Gold);
        c.rect(34, 22, 60, 30, Gold);
        c.disc(30, 44, 10, Gold);
        c.disc(30, 44, 5, 0x2a1456);
        c.disc(98, 44, 10, Gold);
        c.disc(98, 44, 5, 0x2a1456);
        c.rect(58, 80, 12, 14, Gold);
        c.rect(42, 94, 44, 12, 0xffa000);
        c.disc(56, 40, 6, 0xffecb3);
    } else { // die
        c.rect(34, 34, 60, 60, Gold);
        c.rect(38, 38, 52, 52, 0xffd54f);
        for (const auto &[x, y] : {std::pair(50, 50), std::pair(78, 50), std::pair(64, 64), std::pair(50, 78), std::pair(78, 78)})
            c.disc(x, y, 6, 0x4e342e);
    }
    return Media::png(c.w, c.h, c.rgb);
}

// A pawn walking past four cells, with a die that counts up.
QList<QByteArray> clipFrames(int w, int h, int count)
{
    QList<QByteArray> frames;
    const quint32 colours[] = {Red, Green, Yellow, Blue};
    for (int f = 0; f < count; ++f) {
        Canvas c(w, h);
        c.gradient(0x1b6b4f, 0x0a3324);
        for (int i = 0; i < 4; ++i)
            c.rect(8 + i * 30, h - 34, 26, 26, colours[i]);
        // Spreads the walk over the whole clip: with w = 128 and 30 frames x goes from 21 in frame
        // 0 to 107 in frame 29. The max keeps a clip of one frame from dividing by zero.
        const int x = 21 + (f * (w - 42)) / std::max(1, count - 1);
        c.disc(x, h - 52, 10, White);
        c.disc(x, h - 52, 8, Red);
        c.rect(w / 2 - 16, 10, 32, 32, White);
        // Cycles through 1 to 6, so frame 6 shows one pip again. Pips fill rows of three: the
        // fourth has p = 3 and starts the second row, 12 pixels lower.
        const int pips = f % 6 + 1;
        for (int p = 0; p < pips; ++p)
            c.disc(w / 2 - 10 + (p % 3) * 10, 20 + (p / 3) * 12, 3, 0x202020);
        frames << c.rgb;
    }
    return frames;
}

} // namespace

// rgb must hold width * height * 3 bytes. The rows are copied with a filter byte in front of each,
// compressed as one stream and wrapped in the three chunks a PNG needs, in this order.
QByteArray Media::png(int width, int height, const QByteArray &rgb)
{
    QByteArray raw;
    raw.reserve((width * 3 + 1) * height);
    for (int y = 0; y < height; ++y) {
        raw += '\0'; // no filter
        raw += rgb.mid(y * width * 3, width * 3);
    }
    QByteArray out("\x89PNG\r\n\x1a\n", 8);
    QByteArray header;
    putBig32(header, quint32(width));
    putBig32(header, quint32(height));
    header += QByteArray("\x08\x02\x00\x00\x00", 5); // 8 bits, RGB, deflate, no filter, no interlace
    pngChunk(out, "IHDR", header);
    // qCompress gives a zlib stream after a four-byte length of its own.
    pngChunk(out, "IDAT", qCompress(raw, 9).mid(4));
    pngChunk(out, "IEND", {});
    return out;
}

QByteArray Media::avi(int width, int height, int fps, const QList<QByteArray> &rgbFrames)
{
    // Rounds a row up to a multiple of four bytes: width 5 needs 15 and gets 16, while width 128
    // needs 384 and stays there.
    const int stride = (width * 3 + 3) & ~3;
    const quint32 frameBytes = quint32(stride * height);
    QByteArray movi;
    QByteArray index;
    for (const QByteArray &rgb : rgbFrames) {
        // Bottom-up BGR rows, each padded to four bytes.
        QByteArray dib(int(frameBytes), '\0');
        // y counts output rows, so output row 0 is read from the last source row. The colour bytes
        // are swapped on the way, because the bitmap format wants blue first.
        for (int y = 0; y < height; ++y) {
            const char *src = rgb.constData() + (height - 1 - y) * width * 3;
            char *dst = dib.data() + y * stride;
            for (int x = 0; x < width; ++x) {
                dst[x * 3] = src[x * 3 + 2];
                dst[x * 3 + 1] = src[x * 3 + 1];
                dst[x * 3 + 2] = src[x * 3];
            }
        }
        // The index entry has to be written before movi grows, since its offset is the size so
        // far. For 128 x 96 a frame takes 36864 bytes plus an 8-byte chunk header, so the first
        // two offsets are 4 and 36876.
        index += QByteArray("00db", 4);
        putLittle32(index, 0x10); // a key frame
        putLittle32(index, quint32(4 + movi.size())); // from the 'movi' code
        putLittle32(index, frameBytes);
        movi += chunk("00db", dib);
    }
    const quint32 frames = quint32(rgbFrames.size());

    QByteArray avih;
    // The main header opens with microseconds per frame, 100000 at 10 frames a second, and then
    // the bytes per second. fps must not be 0, as it is the divisor.
    for (quint32 v : {quint32(1000000 / fps), frameBytes * quint32(fps), 0u, 0x10u /* has index */, frames, 0u, 1u,
                      frameBytes, quint32(width), quint32(height), 0u, 0u, 0u, 0u})
        putLittle32(avih, v);
    QByteArray strh("vidsDIB ", 8);
    putLittle32(strh, 0);   // flags
    putLittle16(strh, 0);   // priority
    putLittle16(strh, 0);   // language
    // Scale 1 and rate fps together give the frame rate; the stream's length is then counted in
    // frames.
    for (quint32 v : {0u, 1u, quint32(fps), 0u, frames, frameBytes, 0xffffffffu, 0u})
        putLittle32(strh, v);
    for (quint16 v : {quint16(0), quint16(0), quint16(width), quint16(height)})
        putLittle16(strh, v);
    // A 40-byte bitmap header for one plane of 24 bits without compression. The positive height is
    // what tells a player that the rows run bottom-up, so it must agree with the row order written
    // above.
    QByteArray strf;
    putLittle32(strf, 40);
    putLittle32(strf, quint32(width));
    putLittle32(strf, quint32(height));
    putLittle16(strf, 1);
    putLittle16(strf, 24);
    for (quint32 v : {0u, frameBytes, 0u, 0u, 0u, 0u})
        putLittle32(strf, v);

    // Sizes depend on the contents, so the nesting is built from the inside out. The index follows
    // movi because its offsets refer to that list.
    const QByteArray hdrl = list("hdrl", chunk("avih", avih) + list("strl", chunk("strh", strh) + chunk("strf", strf)));
    const QByteArray body = QByteArray("AVI ", 4) + hdrl + list("movi", movi) + chunk("idx1", index);
    return chunk("RIFF", body);
}

Media::Media()
{
    // The file names here must stay the same as those in names(), which is a separate list so that
    // it can be asked for without drawing anything.
    m_files << std::pair(QStringLiteral("banner-welcome.png"), banner(0))
            << std::pair(QStringLiteral("banner-rules.png"), banner(3))
            << std::pair(QStringLiteral("leaderboard-refer.png"), boardBanner(0x6a1b9a))
            << std::pair(QStringLiteral("leaderboard-win.png"), boardBanner(0xb71c1c))
            << std::pair(QStringLiteral("gift-rose.png"), gift(0))
            << std::pair(QStringLiteral("gift-cup.png"), gift(1))
            << std::pair(QStringLiteral("gift-dice.png"), gift(2))
            << std::pair(QString::fromLatin1(VideoName), avi(128, 96, 10, clipFrames(128, 96, 30)));
}

QStringList Media::names()
{
    return {QStringLiteral("banner-welcome.png"), QStringLiteral("banner-rules.png"), QStringLiteral("leaderboard-refer.png"),
            QStringLiteral("leaderboard-win.png"), QStringLiteral("gift-rose.png"), QStringLiteral("gift-cup.png"),
            QStringLiteral("gift-dice.png"), QString::fromLatin1(VideoName)};
}

QByteArray Media::bytes(const QString &name) const
{
    // A linear search by exact, case-sensitive name; the list is short.
    for (const auto &[file, data] : m_files) {
        if (file == name)
            return data;
    }
    return {};
}

QByteArray Media::typeOf(const QString &name)
{
    return name.endsWith(QLatin1String(".avi")) ? QByteArrayLiteral("video/x-msvideo") : QByteArrayLiteral("image/png");
}

void Media::install(http::HttpRouter &router) const
{
    for (const auto &[file, data] : m_files) {
        // The handler captures its own copies of the bytes and type, so it stays valid even if
        // this Media object is gone. Qt shares the data, so the pixels are not duplicated.
        const QByteArray body = data;
        const QByteArray type = typeOf(file);
        router.route(QStringLiteral("/media/") + file, [body, type](const http::HttpRequest &, http::HttpResponder &&responder) {
            http::write(responder, 200, body, type);
        });
    }
}

} // namespace ludo::server
