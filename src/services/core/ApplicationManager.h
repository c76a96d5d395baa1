#pragma once

#include "records/Vocabulary.h"

#include <QObject>
#include <QString>

#include <functional>

namespace ludo {

class ToastController;
class Vibrator;

// Application-wide events, the toast and the shared helpers of every screen.
class ApplicationManager : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString appVersion READ appVersionText CONSTANT)
    Q_PROPERTY(bool offlineMode READ IsOfflineMode NOTIFY offlineModeChanged)
public:
    ApplicationManager(ToastController *toast, Vibrator *vibrator, QObject *parent = nullptr);
    ~ApplicationManager() override;
    static ApplicationManager *Instance();

    Q_INVOKABLE void ShowToast(const QString &Message, bool IsAutoHide = true);
    Q_INVOKABLE void Vibrate();

    // "Version " + the build's version text.
    static QString GetAppVersion(bool IsBetaRealease = false);
    static QString versionText();
    QString appVersionText() const { return GetAppVersion(); }

    // The colour of a pawn colour as "#RRGGBB", the same values as the board colours.
    static QString GetColor(PinColor color);
    static QString GetDefaultUserImagePath(const QString &defaultImageName, const QString &PicURL);
    static QString GetFileName(const QString &link);
    static bool IsValidUpi(const QString &text);
    static bool IsValidPanNo(const QString &text);

    bool IsOfflineMode() const { return m_offline; }
    void SetOfflineMode(bool offline);
    void SetOnlineMode();
    // Told when offline mode is written, so the hub connection can follow it.
    std::function<void(bool)> onOfflineModeWritten;

    // Scale: the server's ratio replaces the default from the first scene change after start-up.
    double scaleFactor() const { return m_scaleFactor; }
    void setScaleFactor(double f) { m_scaleFactor = f; }
    void activeSceneChanged(const QString &scene, double storedScaleRatio);

Q_SIGNALS:
    void OnApplicationForground();
    void OnSceneChanged(double scaleFactor);
    void offlineModeChanged();

private:
    ToastController *m_toast;
    Vibrator *m_vibrator;
    bool m_offline = false;
    double m_scaleFactor = 0;
};

} // namespace ludo
