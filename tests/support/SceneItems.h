#pragma once

// Finding and reading the items of a Qt Quick scene in UI tests: by object name, whether a person
// sees them, where they are on the window, and what the window's pixels show there.

#include <QColor>
#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRect>
#include <QString>
#include <QStringList>

#include <algorithm>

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

// The shown labels below root that run out of their own box (a line neither wrapped, elided nor
// fitted that is wider than its label), out of the item they are placed in, or out of the window: what a
// longer word of another language does to a layout made for English.
inline QStringList overflowingLabels(QQuickItem *root)
{
    QStringList overflowing;
    const QRectF window(QPointF(0, 0), root->window()->size());
    QList<QQuickItem *> items{root};
    for (qsizetype i = 0; i < items.size(); ++i)
        items << items.at(i)->childItems();
    for (QQuickItem *label : std::as_const(items)) {
        if (!label->inherits("QQuickText") || !isShown(label) || label->property("text").toString().isEmpty())
            continue;
        const bool fitted = label->property("wrapMode").toInt() != 0 || label->property("elide").toInt() != 0
            || label->property("fontSizeMode").toInt() != 0;
        const qreal content = label->property("contentWidth").toReal();
        // What is drawn: the line's width, placed in the label as it is aligned.
        const qreal drawn = fitted ? std::min(content, label->width()) : content;
        const int align = label->property("horizontalAlignment").toInt();
        const qreal left = (align & Qt::AlignHCenter) ? (label->width() - drawn) / 2
            : (align & Qt::AlignRight)                ? label->width() - drawn
                                                      : 0;
        const qreal height = std::min(label->property("contentHeight").toReal(), label->height());
        const QRectF box = label->mapRectToScene(QRectF(left, 0, drawn, height));
        QQuickItem *parent = label->parentItem();
        const QRectF within = parent->mapRectToScene(QRectF(0, 0, parent->width(), parent->height()));
        // A label placed inside an item (a button's caption) stays inside it; one placed beside
        // it (a name under a picture) only on the window.
        const bool inside = within.contains(box.center());
        if ((!fitted && content > label->width() + 1) || !window.adjusted(-1, -1, 1, 1).contains(box)
            || (inside && !within.adjusted(-1, -1, 1, 1).contains(box)))
            overflowing << QStringLiteral("\"%1\" (%2 wide, in a box %3 wide)")
                               .arg(label->property("text").toString())
                               .arg(content)
                               .arg(parent->width());
    }
    return overflowing;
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
