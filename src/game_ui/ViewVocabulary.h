#pragma once

#include "records/Vocabulary.h"

#include <QtQml/qqmlregistration.h>

namespace ludo::game_ui {

// The game's vocabulary for the views, which compare with it by name: `Vocabulary.PlayerState.WIN`,
// `Vocabulary.CellType.WinBox`, `Vocabulary.Arrow.None`. Only the scoped names are registered:
// the vocabulary reuses member names across its enumerations (GameType.PRIVATE is 3,
// GameWinType.PRIVATE is 2), so a bare `Vocabulary.PRIVATE` could mean either.
namespace ViewVocabulary {
Q_NAMESPACE
QML_NAMED_ELEMENT(Vocabulary)
QML_NAMESPACE_EXTENDED(ludo)
Q_CLASSINFO("RegisterEnumClassesUnscoped", "false")
} // namespace ViewVocabulary

} // namespace ludo::game_ui
