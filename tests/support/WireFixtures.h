#pragma once

// Real messages of the wire, kept once in tests/data and read by the client's and the server's
// tests alike: the client decodes each into its record and must write it back unchanged, the
// server's producer of the same message must write the same fields. A field added on one side
// only fails one of them. LUDO_TEST_DATA names the folder.

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <algorithm>

namespace ludo::test {

// The message kept as tests/data/<name>.json; an empty object when it cannot be read or parsed.
inline QJsonObject wireFixture(const QString &name)
{
    QFile file(QStringLiteral(LUDO_TEST_DATA "/") + name + QStringLiteral(".json"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object();
}

// Every key of a message, nested ones as "outer.inner" (a list by its first element as
// "outer[]."), sorted: two messages of the same record give the same list whatever their values.
inline QStringList keyPaths(const QJsonObject &object, const QString &prefix = {})
{
    QStringList paths;
    for (auto it = object.begin(); it != object.end(); ++it) {
        const QString path = prefix + it.key();
        paths << path;
        if (it->isObject())
            paths << keyPaths(it->toObject(), path + QLatin1Char('.'));
        else if (it->isArray() && !it->toArray().isEmpty() && it->toArray().first().isObject())
            paths << keyPaths(it->toArray().first().toObject(), path + QStringLiteral("[]."));
    }
    std::sort(paths.begin(), paths.end());
    return paths;
}

} // namespace ludo::test
