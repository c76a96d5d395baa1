/*
 * Paints the icon with QPainter at any requested size and saves a PNG copy for sharing. All
 * measures in image are fractions of the side length, so the picture scales as a whole.
 * writeCapture renders at the default size and returns the path only once the file is completely
 * written.
 */
#include "services/share/AppIcon.h"

#include "platform/Log.h"

#include <QDir>
#include <QPainter>
#include <QPainterPath>
#include <QSaveFile>
#include <QStandardPaths>

namespace ludo {

QImage AppIcon::image(int size)
{
    QImage icon(size, size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels; the corners outside the rounded clip would show them.
    icon.fill(Qt::transparent);
    QPainter p(&icon);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal s = size;
    QPainterPath rounded;
    rounded.addRoundedRect(QRectF(0, 0, s, s), s * 0.2, s * 0.2);
    p.setClipPath(rounded);
    p.fillRect(QRectF(0, 0, s, s), QColor(0x0c, 0x3a, 0x2a));
    // The four yards in the board's colours.
    const QColor yards[] = {QColor(0xe5, 0x39, 0x35), QColor(0x43, 0xa0, 0x47), QColor(0x1e, 0x88, 0xe5),
                            QColor(0xfd, 0xd8, 0x35)};
    const qreal half = s / 2;
    const qreal gap = s * 0.03;
    for (int i = 0; i < 4; ++i) {
        // The remainder gives the column and the integer division the row, so the colours run left
        // to right, then down. At size 512, half is 256 and gap 15.36: yard 3 starts at (271.36,
        // 271.36) and is 225.28 wide.
        const QRectF yard((i % 2) * half + gap, (i / 2) * half + gap, half - 2 * gap, half - 2 * gap);
        p.setPen(Qt::NoPen);
        p.setBrush(yards[i]);
        p.drawRoundedRect(yard, s * 0.06, s * 0.06);
        p.setBrush(QColor(255, 255, 255, 90));
        p.drawEllipse(yard.center(), yard.width() * 0.24, yard.width() * 0.24);
    }
    // A die in the middle, showing five.
    const QRectF die(s * 0.31, s * 0.31, s * 0.38, s * 0.38);
    p.setPen(QPen(QColor(0xf4, 0xd0, 0x00), s * 0.02));
    p.setBrush(Qt::white);
    p.drawRoundedRect(die, s * 0.07, s * 0.07);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x20, 0x20, 0x20));
    const qreal pip = s * 0.035;
    const QPointF c = die.center();
    // Offset of the corner pips from the centre: at size 512 the die is 194.56 wide, so they sit
    // about 50.6 away along both axes.
    const qreal d = die.width() * 0.26;
    for (const QPointF &at : {c, c + QPointF(-d, -d), c + QPointF(d, -d), c + QPointF(-d, d), c + QPointF(d, d)})
        p.drawEllipse(at, pip, pip);
    return icon;
}

QString AppIcon::temporaryCacheFolder()
{
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    return cache.isEmpty() ? QDir::tempPath() : cache;
}

QString AppIcon::writeCapture(const QString &folder)
{
    if (folder.isEmpty() || !QDir().mkpath(folder))
        return {};
    const QString path = QDir(folder).absoluteFilePath(QLatin1String(CaptureName));
    QSaveFile file(path);
    // QSaveFile writes to a temporary file and puts it in place only on commit, so a failed save
    // leaves an earlier capture as it was.
    if (!file.open(QIODevice::WriteOnly) || !image().save(&file, "PNG") || !file.commit()) {
        LUDO_LOG(QStringLiteral("AppIcon::capture not written to %1").arg(path));
        return {};
    }
    return path;
}

} // namespace ludo
