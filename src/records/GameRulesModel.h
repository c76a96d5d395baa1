#pragma once

#include <QMetaType>
#include <QString>

namespace ludo {

// The rules text of one variant. GameMode holds the variant's member name as text; the rules
// dialog compares it without regard to case.
struct GameRulesModel
{
    Q_GADGET
    Q_PROPERTY(QString GameMode MEMBER GameMode)
    Q_PROPERTY(QString GameRules MEMBER GameRules)

public:
    QString GameMode;
    QString GameRules;

    bool operator==(const GameRulesModel &) const = default;
};

} // namespace ludo

Q_DECLARE_METATYPE(ludo::GameRulesModel)
