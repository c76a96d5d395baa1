/*
 * Picks one variant's rules text out of the stored list and shows it. FetchAndShow asks the server
 * first and calls InitDialog when the answer comes, or at once without a request layer. InitDialog
 * reloads the six texts from the preferences, opens the panel and then changes the shown text.
 * Names, indexOf and m_texts share one order and must be changed together.
 */
#include "info/GameRuleDialogController.h"

#include "net/rpc/RpcController.h"
#include "services/preferences/PreferenceManager.h"

#include <QMetaEnum>
#include <QPointer>

namespace ludo {

namespace {

// The stored list's names, in the order of the texts.
const char *const Names[] = {"classic", "quick", "twogoti", "turbo", "classicfixtime", "tournament"};

int indexOf(GameMode mode)
{
    switch (mode) {
    case GameMode::CLASSIC: return 0;
    case GameMode::QUICK: return 1;
    case GameMode::TWOGOTI: return 2;
    case GameMode::TURBO: return 3;
    case GameMode::CLASSICFIXTIME: return 4;
    case GameMode::TOURNAMENT: return 5;
    default: return -1;
    }
}

} // namespace

GameRuleDialogController::GameRuleDialogController(InfoServices services, QObject *parent)
    : InfoDialog(std::move(services), parent)
{
    for (int i = 0; i < 6; ++i)
        m_texts << NoData;
    setTitle(QStringLiteral("Game Rules"));
}

void GameRuleDialogController::InitDialog(GameMode gameMode)
{
    const QList<GameRulesModel> stored = PreferenceManager::GetGameRules();
    for (int i = 0; i < 6; ++i) {
        for (const GameRulesModel &entry : stored) {
            // An entry named "QUICK" is lowered to "quick" and fills m_texts[1]. The first match
            // ends the search even when its text is null; the earlier text then stays.
            if (entry.GameMode.toLower() == QLatin1String(Names[i])) {
                if (!entry.GameRules.isNull())
                    m_texts[i] = entry.GameRules;
                break;
            }
        }
    }
    openPanel();
    const int index = indexOf(gameMode);
    // The panel is already open here, so a mode without a text shows the one from before.
    if (index < 0)
        return;
    if (m_shown != m_texts[index]) {
        m_shown = m_texts[index];
        Q_EMIT rulesChanged();
    }
}

void GameRuleDialogController::FetchAndShow(GameMode gameMode)
{
    if (!services().rpc)
        return InitDialog(gameMode);
    QPointer<GameRuleDialogController> self(this);
    // The list in the answer is ignored: InitDialog reads the preferences again, so the list must
    // be stored before this callback runs.
    services().rpc->GetGameRules([self, gameMode](const QList<GameRulesModel> &) {
        if (self)
            self->InitDialog(gameMode);
    });
}

void GameRuleDialogController::InitDialogByName(const QString &gameMode)
{
    bool ok = false;
    // Upper-casing lets "quick" find QUICK; an unknown name falls back to CLASSIC.
    const int value = QMetaEnum::fromType<GameMode>().keyToValue(gameMode.toUpper().toLatin1().constData(), &ok);
    FetchAndShow(ok ? GameMode(value) : GameMode::CLASSIC);
}

} // namespace ludo
