#pragma once

#include <QString>
#include <QStringView>

#include <optional>

// Strict readers of the texts in a map-of-text request. Our writers (json::toStringMap) give one
// text per value, so anything else did not come from our client and is refused rather than guessed:
// the backend takes these values from players and stakes money on them.
namespace ludo {

// A 32-bit integer as QString::number writes it: ASCII digits with an optional leading '-', no '+',
// no spaces, no leading zero ("07"), no "-0", no exponent or fraction, nothing past 32 bits.
std::optional<qint32> parseWireInt32(QStringView text);
// "True" or "False", exactly.
std::optional<bool> parseWireBool(QStringView text);

} // namespace ludo
