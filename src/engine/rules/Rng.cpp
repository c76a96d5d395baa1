#include "Rng.h"

namespace ludo::rules {

int SeededRng::range(int low, int high)
{
    if (high <= low + 1)
        return low;
    // Multiply-shift with rejection of the short leftover band (Lemire): no modulo bias, one draw
    // almost always.
    const quint32 span = quint32(high - low);
    quint64 product = quint64(m_engine()) * span;
    quint32 leftover = quint32(product);
    if (leftover < span) {
        const quint32 threshold = (0u - span) % span;
        while (leftover < threshold) {
            product = quint64(m_engine()) * span;
            leftover = quint32(product);
        }
    }
    return low + int(product >> 32);
}

} // namespace ludo::rules
