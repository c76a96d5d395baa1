#pragma once

#include <QObject>

namespace ludo {

// The UI scale of the screens. The built-in default comes from the screen size; the server's
// ScaleRatio replaces it from the first scene change after start-up.
class UIScaleManager : public QObject
{
    Q_OBJECT
    Q_PROPERTY(double scaleFactor READ scaleFactor NOTIFY scaleFactorChanged)
public:
    explicit UIScaleManager(QObject *parent = nullptr);
    ~UIScaleManager() override;
    static UIScaleManager *Instance();

    // Default factor for a screen of width x height pixels in either orientation.
    static double defaultFactor(int width, int height);

    double scaleFactor() const { return m_factor; }
    void initForScreen(int width, int height);
    void OnSceneChanged(double scaleFactor);

Q_SIGNALS:
    void scaleFactorChanged();

private:
    double m_factor = 0;
};

} // namespace ludo
