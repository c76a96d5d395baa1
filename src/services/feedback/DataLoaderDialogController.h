#pragma once

#include <QObject>

namespace ludo {

// The busy overlay without text: a spinner over a dimmed screen.
class DataLoaderDialogController : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool visible READ isVisible NOTIFY visibleChanged)
    Q_PROPERTY(double spinnerAngle READ spinnerAngle WRITE setSpinnerAngle NOTIFY spinnerAngleChanged)
public:
    explicit DataLoaderDialogController(QObject *parent = nullptr);
    ~DataLoaderDialogController() override;

    void Show();
    // Hiding an overlay that is not shown does nothing.
    void Hide();

    bool isVisible() const { return m_visible; }
    double spinnerAngle() const { return m_spinnerAngle; }
    void setSpinnerAngle(double angle);

Q_SIGNALS:
    void visibleChanged();
    void spinnerAngleChanged();

private:
    bool m_visible = false;
    double m_spinnerAngle = 0;
};

} // namespace ludo
