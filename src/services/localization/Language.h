#pragma once

#include <QHash>
#include <QList>
#include <QPair>
#include <QString>

#include <optional>

class QIODevice;

namespace ludo {

// One language file, parsed:
//
//     <Language ID="1" CODE="en" LANG="English">
//         <Text key="feedback.exit.title">Exit Game</Text>
//     </Language>
//
// The root names the language: ID (a decimal number), CODE (the code the preferences store, "en",
// "hi") and LANG (its name in its own script). Each child, of any element name, is one text: its
// key attribute (compared exactly, letter case included) and the element's content.
struct Language
{
    int id = 0;
    QString code;
    QString name;
    QList<QPair<QString, QString>> texts; // in file order
    QHash<QString, QString> byKey;
    QString source; // the file it came from, for messages

    // The text of a key, or nullopt.
    std::optional<QString> find(const QString &key) const
    {
        const auto it = byKey.constFind(key);
        return it == byKey.cend() ? std::nullopt : std::optional<QString>(*it);
    }
};

struct LanguageParse
{
    std::optional<Language> language;
    QString error; // "file:line: what", when language is empty
};

// A file breaks the format (and is refused whole) when it is no XML, its root is not Language,
// ID is missing or no number, CODE or LANG is missing or empty, an entry has no key or holds
// elements, or a key appears twice.
LanguageParse parseLanguage(QIODevice &device, const QString &source);
LanguageParse parseLanguageFile(const QString &path);

} // namespace ludo
