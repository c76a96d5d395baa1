#pragma once

#include "info/InfoDialog.h"

#include "records/Vocabulary.h"

#include <QStringList>

namespace ludo {

// The rules text of one variant, from the rules list the server sent last (stored). Six texts,
// "No Data Found" until the list fills them; a variant's entry is found whatever its letter case.
// DICE_TURBO has no text of its own and keeps what was shown before.
class GameRuleDialogController : public InfoDialog
{
    Q_OBJECT
    Q_PROPERTY(QString rules READ rules NOTIFY rulesChanged)
public:
    GameRuleDialogController(InfoServices services, QObject *parent = nullptr);

    void InitDialog(GameMode gameMode);
    // Asks the server for the rules list (stored by the request layer), then shows the variant.
    void FetchAndShow(GameMode gameMode);
    Q_INVOKABLE void InitDialogByName(const QString &gameMode);

    QString rules() const { return m_shown; }
    QString ruleText(int index) const { return m_texts.value(index); }

    static inline const QString NoData = QStringLiteral("No Data Found");

Q_SIGNALS:
    void rulesChanged();

private:
    // classic, one pawn, two pawns, turbo, timer, tournament
    QStringList m_texts;
    QString m_shown = NoData;
};

} // namespace ludo
