#pragma once

#include <QImage>
#include <QString>

namespace ludo {

// The application's icon, drawn by us (the board's four yards around a die), and the copy of it
// that sharing attaches: "capture.png" in the platform's temporary cache folder.
class AppIcon
{
public:
    static constexpr const char *CaptureName = "capture.png";

    static QImage image(int size = 512);
    // The platform's temporary cache folder (Android's cache directory; the user's cache folder on
    // the desktop).
    static QString temporaryCacheFolder();
    // Writes the icon as CaptureName into folder (made when missing); the file's path, or empty
    // when it could not be written.
    static QString writeCapture(const QString &folder = temporaryCacheFolder());
};

} // namespace ludo
