/*
 * Maps scene names to view addresses and keeps the name of the active one. Scenes have to be
 * registered before LoadScene can switch to them, and a switch reaches the rest of the program
 * through activeSceneChanged.
 */
#include "services/core/SceneManager.h"

#include "platform/Log.h"

namespace ludo {

namespace {
SceneManager *g_instance = nullptr;
}

SceneManager::SceneManager(QObject *parent) : QObject(parent) { g_instance = this; }

SceneManager::~SceneManager()
{
    if (g_instance == this)
        g_instance = nullptr;
}

SceneManager *SceneManager::Instance() { return g_instance; }

void SceneManager::registerScene(const QString &name, const QUrl &view) { m_scenes.insert(name, view); }

bool SceneManager::LoadScene(const QString &name)
{
    if (!m_scenes.contains(name)) {
        LUDO_LOG(Log::timed("SceneManager", QStringLiteral("LoadScene::unknown scene::") + name));
        return false;
    }
    // Loading the active scene again succeeds without a signal, so its view is not reloaded.
    if (name == m_active)
        return true;
    m_active = name;
    LUDO_LOG(Log::timed("SceneManager", QStringLiteral("LoadScene::") + name));
    Q_EMIT activeSceneChanged(name);
    return true;
}

} // namespace ludo
