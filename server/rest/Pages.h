#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace ludo::server {

namespace http {
class HttpRouter;
}

// The operator's pages the contact record links to (terms, privacy, rules, support, ...): small
// built-in HTML documents under /pages/.
class Pages
{
public:
    explicit Pages(QString brand);

    static QStringList names();
    // Empty for a name that is not a page.
    QByteArray html(const QString &name) const;
    void install(http::HttpRouter &router) const;

private:
    QString m_brand;
};

} // namespace ludo::server
