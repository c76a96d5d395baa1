/*
 * Gives the screens one entry point to five dialog controllers and passes each request on to the
 * one that owns the dialog. The controllers are children of this object and reach the click sound
 * and the quit hook through lambdas that call back into it. The active scene, pushed in through
 * setActiveScene, decides two things here: whether the loader shows its logo and whether the back
 * key opens the exit dialog.
 */
#include "services/feedback/ApplicationDialogManager.h"

#include "services/feedback/ConfirmationDialogController.h"
#include "services/feedback/DataLoaderDialogController.h"
#include "services/feedback/ExitGameDialogController.h"
#include "services/feedback/InfoDialogController.h"
#include "services/feedback/LoaderDialogController.h"

namespace ludo {

namespace {
ApplicationDialogManager *g_instance = nullptr;
}

// The lambdas look up m_clickSound and m_quit at the moment of the click, not now. That is why
// setClickSound and setQuitHook can be called after construction, and why an unset hook is simply
// skipped.
ApplicationDialogManager::ApplicationDialogManager(QObject *parent)
    : QObject(parent),
      m_loader(new LoaderDialogController(this)),
      m_dataLoader(new DataLoaderDialogController(this)),
      m_info(new InfoDialogController([this] { playClick(); }, this)),
      m_confirmation(new ConfirmationDialogController([this] { playClick(); }, this)),
      m_exitGame(new ExitGameDialogController([this] { playClick(); },
                                              [this] {
                                                  if (m_quit)
                                                      m_quit();
                                              },
                                              this))
{
    g_instance = this;
}

ApplicationDialogManager::~ApplicationDialogManager()
{
    if (g_instance == this)
        g_instance = nullptr;
}

ApplicationDialogManager *ApplicationDialogManager::Instance() { return g_instance; }

void ApplicationDialogManager::playClick() const
{
    if (m_clickSound)
        m_clickSound();
}

void ApplicationDialogManager::setActiveScene(const QString &scene)
{
    // Writing the same scene again emits nothing, which also ends a binding that writes the value
    // back.
    if (m_activeScene == scene)
        return;
    m_activeScene = scene;
    // A loader that is already up has to follow the scene change, since its logo was chosen for
    // the previous scene. A hidden one can wait: ShowLoader and ShowLoaderFor choose again before
    // they show it.
    if (m_loader->isVisible())
        m_loader->setLogoVisible(scene == StartupScene);
    Q_EMIT activeSceneChanged();
}

void ApplicationDialogManager::ShowLoader(const QString &Message)
{
    m_loader->setLogoVisible(m_activeScene == StartupScene);
    m_loader->Show(Message);
}

void ApplicationDialogManager::HideLoader() { m_loader->Hide(); }

quint64 ApplicationDialogManager::ShowLoaderFor(const QString &Message)
{
    // The logo is shared by all owners and depends only on the scene, so it is set the same way as
    // in ShowLoader. The returned number is what the caller must keep and hand to HideLoaderFor.
    m_loader->setLogoVisible(m_activeScene == StartupScene);
    return m_loader->ShowFor(Message);
}

void ApplicationDialogManager::HideLoaderFor(quint64 owner) { m_loader->HideFor(owner); }

void ApplicationDialogManager::ShowDataLoader() { m_dataLoader->Show(); }

void ApplicationDialogManager::HideDataLoader() { m_dataLoader->Hide(); }

void ApplicationDialogManager::ShowInfoDialog(const QString &DialogTital, const QString &Message,
                                              const QString &ButtonAction, std::function<void()> OnClickActionButton,
                                              const QString &Icon, bool IsShowOkBtn)
{
    m_info->Show(DialogTital, Message, ButtonAction, std::move(OnClickActionButton), Icon, IsShowOkBtn);
}

void ApplicationDialogManager::HideInfoDialog() { m_info->Hide(); }

void ApplicationDialogManager::ShowConfirmationDialog(const QString &DialogTitle, const QString &Message,
                                                      const QString &BtnConfirmName, const QString &BtnCancelName,
                                                      std::function<void()> OnConfirmClick,
                                                      std::function<void()> OnCancelClick, Qt::Alignment)
{
    m_confirmation->Show(DialogTitle, Message, BtnConfirmName, BtnCancelName, std::move(OnConfirmClick),
                         std::move(OnCancelClick));
}

void ApplicationDialogManager::HideConfirmationDialog() { m_confirmation->Hide(); }

void ApplicationDialogManager::HideExitGameDialog() { m_exitGame->Hide(); }

void ApplicationDialogManager::backPressed()
{
    // Any other scene opens the exit dialog, including the empty name that holds until
    // setActiveScene is first called.
    if (m_activeScene == GameScene)
        return;
    m_exitGame->Open();
}

// These conversions to QObject need the full controller types, which the header only declares, so
// they cannot be written inline there.
QObject *ApplicationDialogManager::loaderObject() const { return m_loader; }
QObject *ApplicationDialogManager::dataLoaderObject() const { return m_dataLoader; }
QObject *ApplicationDialogManager::infoObject() const { return m_info; }
QObject *ApplicationDialogManager::confirmationObject() const { return m_confirmation; }
QObject *ApplicationDialogManager::exitGameObject() const { return m_exitGame; }

} // namespace ludo
