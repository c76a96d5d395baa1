/*
 * Collects JSON text in a QByteArray through raw pointers instead of appending byte by byte
 * through its interface. Each write first secures room with ensure, then stores at m_pos and moves
 * it forward. take cuts the array to the written length and ends the writer's use. Placing commas,
 * colons and brackets is left to the callers, as the class checks no JSON structure.
 */
#pragma once

#include "platform/json/JsonTypes.h"

#include <QByteArray>
#include <QStringView>

#include <charconv>
#include <cmath>

// The text writer of the codec: JSON written straight into one growing buffer, keys in property
// order, numbers and texts as QJsonDocument writes them.
namespace ludo::json::detail {

// The text written so far lies between m_begin and m_pos, and free room between m_pos and m_end.
// All three point into m_buffer, so whatever resizes it must set them again.
class Writer
{
public:
    explicit Writer(qsizetype reserve = 512)
    {
        // Resized rather than reserved, because the bytes are written through data() and must
        // already belong to the array.
        m_buffer.resize(reserve);
        m_begin = m_buffer.data();
        m_pos = m_begin;
        m_end = m_begin + reserve;
    }

    // Afterwards n bytes can be written at m_pos without further checks. It may move the buffer,
    // so a pointer taken from pos() earlier is no longer valid.
    void ensure(qsizetype n)
    {
        if (m_end - m_pos < n)
            grow(n);
    }
    char *pos() { return m_pos; }
    // p has to come from pos() after an ensure that covered everything written up to it.
    void advanceTo(char *p) { m_pos = p; }
    void put(char c)
    {
        ensure(1);
        *m_pos++ = c;
    }
    // data must not point into this writer's own buffer, which ensure may move before the copy.
    void append(const char *data, qsizetype n)
    {
        ensure(n);
        std::memcpy(m_pos, data, size_t(n));
        m_pos += n;
    }
    void append(QByteArrayView text) { append(text.data(), text.size()); }
    // N counts the terminating zero of the literal, hence N - 1.
    template <size_t N> void literal(const char (&text)[N]) { append(text, N - 1); }

    template <class Int> void integer(Int value)
    {
        // The longest 64-bit integer takes 20 characters, sign included.
        ensure(24);
        m_pos = std::to_chars(m_pos, m_pos + 24, value).ptr;
    }
    void number(double value)
    {
        // JSON has no form for NaN or infinity.
        if (!std::isfinite(value))
            return literal("null");
        ensure(40);
        m_pos = formatDouble(m_pos, value);
    }
    // A separate overload, because a float widened to double would be written as
    // 0.10000000149011612 instead of 0.1.
    void number(float value)
    {
        if (!std::isfinite(value))
            return literal("null");
        ensure(40);
        m_pos = formatFloat(m_pos, value);
    }

    // Escapes as QJsonDocument does: quote, backslash and control characters escaped, the rest
    // as UTF-8; a lone surrogate, which has no UTF-8 form, as \uXXXX.
    void string(QStringView text)
    {
        const qsizetype n = text.size();
        // Room for the worst case, six bytes per UTF-16 unit and two quotes, so 3 units need 20
        // bytes. The loop relies on this and writes without checks; a new escape longer than six
        // bytes would break it.
        ensure(2 + 6 * n);
        char *out = m_pos;
        *out++ = '"';
        const char16_t *src = text.utf16();
        const char16_t *const end = src + n;
        static constexpr char hex[] = "0123456789abcdef";
        while (src != end) {
            const char16_t u = *src++;
            if (u < 0x80) {
                if (u >= 0x20 && u != '"' && u != '\\') {
                    *out++ = char(u);
                    continue;
                }
                *out++ = '\\';
                switch (u) {
                case '"': *out++ = '"'; break;
                case '\\': *out++ = '\\'; break;
                case 0x08: *out++ = 'b'; break;
                case 0x0c: *out++ = 'f'; break;
                case 0x0a: *out++ = 'n'; break;
                case 0x0d: *out++ = 'r'; break;
                case 0x09: *out++ = 't'; break;
                default:
                    *out++ = 'u';
                    *out++ = '0';
                    *out++ = '0';
                    *out++ = hex[u >> 4];
                    *out++ = hex[u & 0xf];
                    break;
                }
            } else if (u < 0x800) {
                *out++ = char(0xc0 | (u >> 6));
                *out++ = char(0x80 | (u & 0x3f));
            } else if (QChar::isHighSurrogate(u) && src != end && QChar::isLowSurrogate(*src)) {
                // Consumes the second half of the pair too. D83D DE00 gives U+1F600, written as
                // the four bytes f0 9f 98 80.
                const char32_t c = QChar::surrogateToUcs4(u, *src++);
                *out++ = char(0xf0 | (c >> 18));
                *out++ = char(0x80 | ((c >> 12) & 0x3f));
                *out++ = char(0x80 | ((c >> 6) & 0x3f));
                *out++ = char(0x80 | (c & 0x3f));
            } else if (QChar::isSurrogate(u)) {
                *out++ = '\\';
                *out++ = 'u';
                *out++ = hex[(u >> 12) & 0xf];
                *out++ = hex[(u >> 8) & 0xf];
                *out++ = hex[(u >> 4) & 0xf];
                *out++ = hex[u & 0xf];
            } else {
                *out++ = char(0xe0 | (u >> 12));
                *out++ = char(0x80 | ((u >> 6) & 0x3f));
                *out++ = char(0x80 | (u & 0x3f));
            }
        }
        *out++ = '"';
        // m_pos moves only now, as the loop worked on a local copy.
        m_pos = out;
    }

    // Must be the last call on a writer: the array is moved out, and the pointers are not set
    // again.
    QByteArray take()
    {
        m_buffer.resize(m_pos - m_begin);
        return std::move(m_buffer);
    }

private:
    void grow(qsizetype n)
    {
        // Kept as an offset, because the resize may move the bytes and leave the old pointers
        // dangling.
        const qsizetype used = m_pos - m_begin;
        // Doubling keeps the copying proportional to the total text, and used + n covers a single
        // large request. With 512 bytes, 500 used and 40 wanted, it grows to 1024; with 5000
        // wanted, to 5500.
        const qsizetype capacity = std::max(m_buffer.size() * 2, used + n);
        m_buffer.resize(capacity);
        m_begin = m_buffer.data();
        m_pos = m_begin + used;
        m_end = m_begin + capacity;
    }

    // Until take, its size is the room available and not the length of the text.
    QByteArray m_buffer;
    char *m_begin;
    char *m_pos;
    char *m_end;
};

void writeValue(Writer &out, const TypeInfo &info, const void *data, Mode mode);
void writeObject(Writer &out, const Table &table, const void *gadget, Mode mode);

} // namespace ludo::json::detail
