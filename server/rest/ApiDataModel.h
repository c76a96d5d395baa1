#pragma once

#include <QMetaType>
#include <QString>

namespace ludo::server {

// The outer answer of the tournament endpoint: the inner envelope, encrypted with the API key.
struct ApiDataModel
{
    Q_GADGET
    Q_PROPERTY(QString Data MEMBER Data)

public:
    QString Data;

    bool operator==(const ApiDataModel &) const = default;
};

} // namespace ludo::server

Q_DECLARE_METATYPE(ludo::server::ApiDataModel)
