#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace ludo::server {

namespace http {
class HttpRouter;
}

// The pictures and the clip the information screens open, drawn by the server itself when it
// starts (no file from anywhere else): the lobby's banners and the two leaderboard banners as
// PNG, and a short how-to-play clip as an uncompressed AVI, all under /media/.
class Media
{
public:
    Media();

    static QStringList names();
    // Empty for a name that is not one of ours.
    QByteArray bytes(const QString &name) const;
    static QByteArray typeOf(const QString &name);
    void install(http::HttpRouter &router) const;

    // The encoders, for the tests: RGB pixels, row by row from the top.
    static QByteArray png(int width, int height, const QByteArray &rgb);
    static QByteArray avi(int width, int height, int fps, const QList<QByteArray> &rgbFrames);

    static constexpr const char *VideoName = "how-to-play.avi";

private:
    QList<std::pair<QString, QByteArray>> m_files;
};

} // namespace ludo::server
