#pragma once

// Finding and reading the items of a Qt Quick scene in UI tests: by object name, whether a person
// sees them, where they are on the window, and what the window's pixels show there.

#include <QColor>
#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QQuickItem>
#include <QRect>
#include <QString>

namespace ludo::test {

// The first item below root (root included) with that object name, depth first.
inline QQuickItem *findItem(QQuickItem *root, const QString &name)
{
    if (!root)
        return nullptr;
    if (root->objectName() == name)
        return root;
    const QList<QQuickItem *> children = root->childItems();
    for (QQuickItem *child : children) {
        if (QQuickItem *found = findItem(child, name))
            return found;
    }
    return nullptr;
}

// Every item below root with that object name.
inline void findAll(QQuickItem *root, const QString &name, QList<QQuickItem *> &out)
{
    if (!root)
        return;
    if (root->objectName() == name)
        out.append(root);
    const QList<QQuickItem *> children = root->childItems();
    for (QQuickItem *child : children)
        findAll(child, name, out);
}

// Visible and not transparent, it and every item above it.
inline bool isShown(QQuickItem *item)
{
    for (QQuickItem *i = item; i; i = i->parentItem()) {
        if (!i->isVisible() || i->opacity() <= 0.0)
            return false;
    }
    return item != nullptr;
}

inline QPointF sceneCentre(QQuickItem *item)
{
    return item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
}

inline QRectF sceneRect(QQuickItem *item)
{
    return item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
}

// The window pixels an item covers.
inline QRect pixelRect(QQuickItem *item)
{
    return sceneRect(item).toAlignedRect();
}

// Pixels that differ between two pictures of one window inside rect.
inline int differingPixels(const QImage &a, const QImage &b, QRect rect)
{
    int count = 0;
    const QRect r = rect.intersected(a.rect()).intersected(b.rect());
    for (int y = r.top(); y <= r.bottom(); ++y) {
        for (int x = r.left(); x <= r.right(); ++x)
            count += a.pixel(x, y) != b.pixel(x, y) ? 1 : 0;
    }
    return count;
}

// Pixels inside rect within tolerance of colour on each channel.
inline int pixelsNear(const QImage &image, QRect rect, QColor colour, int tolerance)
{
    int count = 0;
    const QRect r = rect.intersected(image.rect());
    for (int y = r.top(); y <= r.bottom(); ++y) {
        for (int x = r.left(); x <= r.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            count += qAbs(c.red() - colour.red()) <= tolerance && qAbs(c.green() - colour.green()) <= tolerance
                && qAbs(c.blue() - colour.blue()) <= tolerance;
        }
    }
    return count;
}

// Where a UI test writes its screenshots: $LUDO_TEST_OUTPUT (or the test's folder) / sub.
inline QString screenshotDir(const QString &sub)
{
    QString dir = qEnvironmentVariable("LUDO_TEST_OUTPUT");
    if (dir.isEmpty())
        dir = QCoreApplication::applicationDirPath();
    dir += QLatin1Char('/') + sub;
    QDir().mkpath(dir);
    return dir;
}

} // namespace ludo::test
