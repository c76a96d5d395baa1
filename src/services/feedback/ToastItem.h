#pragma once

#include <QObject>
#include <QString>

namespace ludo {

// One toast copy on screen: its line of text and what its entrance and fade change.
class ToastItem : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString text READ text NOTIFY textChanged)
    Q_PROPERTY(double opacity READ opacity WRITE setOpacity NOTIFY opacityChanged)
    Q_PROPERTY(double scale READ scale WRITE setScale NOTIFY scaleChanged)
public:
    explicit ToastItem(const QString &text, QObject *parent = nullptr);

    QString text() const { return m_text; }
    double opacity() const { return m_opacity; }
    void setOpacity(double opacity);
    double scale() const { return m_scale; }
    void setScale(double scale);

Q_SIGNALS:
    void textChanged();
    void opacityChanged();
    void scaleChanged();

private:
    QString m_text;
    double m_opacity = 1.0;
    double m_scale = 1.0;
};

} // namespace ludo
