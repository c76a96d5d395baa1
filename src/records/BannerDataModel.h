#pragma once

#include <QMetaType>
#include <QString>

namespace ludo {

// One banner of the lobby's banner dialog: Img is the picture, Url where a tap leads.
struct BannerDataModel
{
    Q_GADGET
    Q_PROPERTY(QString Id MEMBER Id)
    Q_PROPERTY(QString Url MEMBER Url)
    Q_PROPERTY(QString Img MEMBER Img)

public:
    QString Id;
    QString Url;
    QString Img;

    bool operator==(const BannerDataModel &) const = default;
};

} // namespace ludo

Q_DECLARE_METATYPE(ludo::BannerDataModel)
