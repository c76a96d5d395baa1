#pragma once

#include <QObject>
#include <QString>

#include <functional>

namespace ludo {

class ConfirmationDialogController;
class DataLoaderDialogController;
class ExitGameDialogController;
class InfoDialogController;
class LoaderDialogController;

// The busy overlays and message dialogs shared by every screen; one instance lives for the whole
// run. What it needs from the shell comes in from outside: the active scene, the click sound and
// the way the application quits.
class ApplicationDialogManager : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QObject *LoaderDialog READ loaderObject CONSTANT)
    Q_PROPERTY(QObject *DataLoaderDialog READ dataLoaderObject CONSTANT)
    Q_PROPERTY(QObject *InfoDialog READ infoObject CONSTANT)
    Q_PROPERTY(QObject *ConfirmationDialog READ confirmationObject CONSTANT)
    Q_PROPERTY(QObject *ExitGameDialog READ exitGameObject CONSTANT)
    Q_PROPERTY(QString activeScene READ activeScene WRITE setActiveScene NOTIFY activeSceneChanged)
public:
    // The scene names this manager cares about.
    static inline const QString StartupScene = QStringLiteral("_Splash");
    static inline const QString GameScene = QStringLiteral("_Game");

    explicit ApplicationDialogManager(QObject *parent = nullptr);
    ~ApplicationDialogManager() override;
    static ApplicationDialogManager *Instance();

    void setClickSound(std::function<void()> clickSound) { m_clickSound = std::move(clickSound); }
    void setQuitHook(std::function<void()> quit) { m_quit = std::move(quit); }
    QString activeScene() const { return m_activeScene; }
    void setActiveScene(const QString &scene);

    Q_INVOKABLE void ShowLoader(const QString &Message);
    Q_INVOKABLE void HideLoader();
    // The loader as one owner's request (LoaderDialogController::ShowFor): hiding it leaves every
    // other flow's loader in place.
    quint64 ShowLoaderFor(const QString &Message);
    void HideLoaderFor(quint64 owner);
    Q_INVOKABLE void ShowDataLoader();
    Q_INVOKABLE void HideDataLoader();
    void ShowInfoDialog(const QString &DialogTital, const QString &Message, const QString &ButtonAction,
                        std::function<void()> OnClickActionButton, const QString &Icon = QString(),
                        bool IsShowOkBtn = true);
    Q_INVOKABLE void HideInfoDialog();
    // The message is always centred; alignment is accepted so callers can say what they would like.
    void ShowConfirmationDialog(const QString &DialogTitle, const QString &Message, const QString &BtnConfirmName,
                                const QString &BtnCancelName, std::function<void()> OnConfirmClick,
                                std::function<void()> OnCancelClick, Qt::Alignment alignment = Qt::AlignCenter);
    Q_INVOKABLE void HideConfirmationDialog();
    Q_INVOKABLE void HideExitGameDialog();

    // The platform back key (Escape on the desktop): offers to leave the application, except on
    // the game table, which handles the key itself.
    Q_INVOKABLE void backPressed();

    LoaderDialogController &LoaderDialog() const { return *m_loader; }
    DataLoaderDialogController &DataLoaderDialog() const { return *m_dataLoader; }
    InfoDialogController &InfoDialog() const { return *m_info; }
    ConfirmationDialogController &ConfirmationDialog() const { return *m_confirmation; }
    ExitGameDialogController &ExitGameDialog() const { return *m_exitGame; }

    QObject *loaderObject() const;
    QObject *dataLoaderObject() const;
    QObject *infoObject() const;
    QObject *confirmationObject() const;
    QObject *exitGameObject() const;

Q_SIGNALS:
    void activeSceneChanged();

private:
    void playClick() const;

    std::function<void()> m_clickSound;
    std::function<void()> m_quit;
    QString m_activeScene;
    LoaderDialogController *m_loader;
    DataLoaderDialogController *m_dataLoader;
    InfoDialogController *m_info;
    ConfirmationDialogController *m_confirmation;
    ExitGameDialogController *m_exitGame;
};

} // namespace ludo
