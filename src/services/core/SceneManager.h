#pragma once

#include <QHash>
#include <QObject>
#include <QUrl>

namespace ludo {

// One window, four screens that replace each other. The shell's loader shows activeSceneUrl;
// everything that cares which screen is up listens to activeSceneChanged.
class SceneManager : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString activeScene READ activeScene NOTIFY activeSceneChanged)
    Q_PROPERTY(QUrl activeSceneUrl READ activeSceneUrl NOTIFY activeSceneChanged)
public:
    explicit SceneManager(QObject *parent = nullptr);
    ~SceneManager() override;
    static SceneManager *Instance();

    void registerScene(const QString &name, const QUrl &view);
    QStringList sceneNames() const { return m_scenes.keys(); }

    QString activeScene() const { return m_active; }
    QUrl activeSceneUrl() const { return m_scenes.value(m_active); }

    // Replaces the active screen; an unknown name is refused (false) and changes nothing.
    Q_INVOKABLE bool LoadScene(const QString &name);

Q_SIGNALS:
    void activeSceneChanged(const QString &name);

private:
    QHash<QString, QUrl> m_scenes;
    QString m_active;
};

} // namespace ludo
