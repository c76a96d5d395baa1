#pragma once

#include <QObject>

namespace ludo {

// What a dialog's view binds to while it opens, closes or pops: its scale, its horizontal offset
// from the anchored place, the opacity of its own background picture, whether it is shown and its
// drawing order among the other dialogs. The animations only ever change these properties, so a
// view stays free of behaviour.
class DialogPanel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(double scale READ scale WRITE setScale NOTIFY scaleChanged)
    Q_PROPERTY(double offsetX READ offsetX WRITE setOffsetX NOTIFY offsetXChanged)
    Q_PROPERTY(double imageOpacity READ imageOpacity WRITE setImageOpacity NOTIFY imageOpacityChanged)
    Q_PROPERTY(bool hasImage READ hasImage WRITE setHasImage NOTIFY hasImageChanged)
    Q_PROPERTY(bool visible READ isVisible WRITE setVisible NOTIFY visibleChanged)
    Q_PROPERTY(int z READ z WRITE setZ NOTIFY zChanged)
public:
    explicit DialogPanel(QObject *parent = nullptr);
    DialogPanel(bool hasImage, QObject *parent);
    ~DialogPanel() override;

    double scale() const { return m_scale; }
    void setScale(double scale);
    double offsetX() const { return m_offsetX; }
    void setOffsetX(double offset);
    double imageOpacity() const { return m_imageOpacity; }
    void setImageOpacity(double opacity);
    bool hasImage() const { return m_hasImage; }
    void setHasImage(bool hasImage);
    bool isVisible() const { return m_visible; }
    void setVisible(bool visible);
    int z() const { return m_z; }
    void setZ(int z);

    // Draws this panel above every panel brought to the front before it.
    void bringToFront();

Q_SIGNALS:
    void scaleChanged();
    void offsetXChanged();
    void imageOpacityChanged();
    void hasImageChanged();
    void visibleChanged();
    void zChanged();

private:
    double m_scale = 1.0;
    double m_offsetX = 0.0;
    double m_imageOpacity = 1.0;
    bool m_hasImage = false;
    bool m_visible = false;
    int m_z = 0;
};

} // namespace ludo
