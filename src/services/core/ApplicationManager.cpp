/*
 * Gathers small application-wide services behind one registered instance: toasts, vibration,
 * version text, colour and image-path helpers, input patterns, offline mode and the scene scale.
 * Toasts and vibration are skipped when their helper object is absent. Mode and scale changes
 * reach listeners through signals, and SetOfflineMode() also reports to a separate callback.
 */
#include "services/core/ApplicationManager.h"

#include "platform/services/Vibrator.h"
#include "services/feedback/ToastController.h"
#include "services/localization/LocalizationManager.h"
#include "services/preferences/Constant.h"
#include "services/preferences/PreferenceManager.h"

#include <QRegularExpression>

namespace ludo {

namespace {
ApplicationManager *g_instance = nullptr;
}

ApplicationManager::ApplicationManager(ToastController *toast, Vibrator *vibrator, QObject *parent)
    : QObject(parent), m_toast(toast), m_vibrator(vibrator)
{
    // The newest manager takes over as the instance.
    g_instance = this;
}

ApplicationManager::~ApplicationManager()
{
    // An older manager destroyed later must leave the newer one registered.
    if (g_instance == this)
        g_instance = nullptr;
}

ApplicationManager *ApplicationManager::Instance() { return g_instance; }

void ApplicationManager::ShowToast(const QString &Message, bool IsAutoHide)
{
    if (m_toast)
        m_toast->ShowToast(Message, IsAutoHide);
}

void ApplicationManager::Vibrate()
{
    if (m_vibrator && PreferenceManager::GetVibrationStatus())
        m_vibrator->vibrate();
}

QString ApplicationManager::versionText() { return QStringLiteral(LUDO_VERSION); }

QString ApplicationManager::GetAppVersion(bool) { return LocalizationManager::Text(QStringLiteral("app.version")).arg(versionText()); }

QString ApplicationManager::GetColor(PinColor color)
{
    const quint32 argb = colorOf(color);
    // The mask drops alpha and the padding keeps leading zeros: 0xFF00A0FF gives #00A0FF.
    return QStringLiteral("#%1").arg(argb & 0xFFFFFFu, 6, 16, QLatin1Char('0')).toUpper();
}

QString ApplicationManager::GetDefaultUserImagePath(const QString &defaultImageName, const QString &PicURL)
{
    if (defaultImageName.isEmpty() && PicURL.isEmpty())
        return QStringLiteral("default/User/");
    if (defaultImageName.isEmpty())
        return PicURL; // the profile-picture prefix is empty: the address is used as it is
    // Keeps the text before the first dot, so avatar3.png gives default/User/avatar3. A default
    // name wins even when PicURL is also given.
    return QStringLiteral("default/User/") + defaultImageName.section(QLatin1Char('.'), 0, 0);
}

// Gives c.png for a/b/c.png, the whole text when it has no slash, and an empty string when it ends
// in one.
QString ApplicationManager::GetFileName(const QString &link) { return link.section(QLatin1Char('/'), -1); }

bool ApplicationManager::IsValidUpi(const QString &text)
{
    static const QRegularExpression re(QStringLiteral(R"(^[\w.-]+@[\w.-]+$)"),
                                       QRegularExpression::CaseInsensitiveOption);
    return re.match(text).hasMatch();
}

bool ApplicationManager::IsValidPanNo(const QString &text)
{
    static const QRegularExpression re(QStringLiteral(R"([A-Za-z]{5}\d{4}[A-Za-z]{1})"),
                                       QRegularExpression::CaseInsensitiveOption);
    return re.match(text).hasMatch();
}

void ApplicationManager::SetOfflineMode(bool offline)
{
    if (m_offline != offline) {
        m_offline = offline;
        Q_EMIT offlineModeChanged();
    }
    // Runs on every call, even when the value is unchanged, unlike the signal.
    if (onOfflineModeWritten)
        onOfflineModeWritten(offline);
}

// Leaves offline mode without calling onOfflineModeWritten, unlike SetOfflineMode(false).
void ApplicationManager::SetOnlineMode()
{
    if (m_offline) {
        m_offline = false;
        Q_EMIT offlineModeChanged();
    }
}

void ApplicationManager::activeSceneChanged(const QString &scene, double storedScaleRatio)
{
    if (scene == Constant::SCENE_SPLASH)
        return;
    // The first nonzero ratio is kept. Starting from 0, stored values of 0, 1.5 and 2.0 on
    // successive scenes emit nothing, then 1.5 twice.
    if (m_scaleFactor == 0)
        m_scaleFactor = storedScaleRatio;
    if (m_scaleFactor != 0)
        Q_EMIT OnSceneChanged(m_scaleFactor);
}

} // namespace ludo
