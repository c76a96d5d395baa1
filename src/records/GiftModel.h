#pragma once

#include <QMetaType>
#include <QString>

namespace ludo {

// One gift of the "giftlist" answer; Pic is the picture's address.
struct GiftModel
{
    Q_GADGET
    Q_PROPERTY(QString Id MEMBER Id)
    Q_PROPERTY(QString Name MEMBER Name)
    Q_PROPERTY(QString Pic MEMBER Pic)
    Q_PROPERTY(QString Cost MEMBER Cost)

public:
    QString Id;
    QString Name;
    QString Pic;
    QString Cost;

    bool operator==(const GiftModel &) const = default;
};

} // namespace ludo

Q_DECLARE_METATYPE(ludo::GiftModel)
