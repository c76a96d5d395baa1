/*
 * Turns one XML language file into a Language, or into a message naming the source, the line and
 * the fault. parseLanguageFile opens the path and passes the device to parseLanguage, which checks
 * the root's attributes before it reads the children one by one. The first fault ends the parse,
 * so a caller gets a complete language or none.
 */
#include "services/localization/Language.h"

#include <QFile>
#include <QRegularExpression>
#include <QXmlStreamReader>

namespace ludo {

LanguageParse parseLanguage(QIODevice &device, const QString &source)
{
    QXmlStreamReader xml(&device);
    // Takes the line number at the moment of the call, so it must be called before the reader
    // moves on.
    auto failure = [&](const QString &what) {
        return LanguageParse{std::nullopt, QStringLiteral("%1:%2: %3").arg(source).arg(xml.lineNumber()).arg(what)};
    };
    if (!xml.readNextStartElement())
        return failure(xml.hasError() ? xml.errorString() : QStringLiteral("no root element"));
    if (xml.name() != u"Language")
        return failure(QStringLiteral("the root is <%1>, not <Language>").arg(xml.name()));

    Language language;
    language.source = source;
    const QXmlStreamAttributes root = xml.attributes();
    bool numeric = false;
    language.id = root.value(QStringLiteral("ID")).toInt(&numeric);
    if (!numeric)
        return failure(QStringLiteral("ID is missing or not a number"));
    language.code = root.value(QStringLiteral("CODE")).toString().trimmed();
    // Letter case counts: "en" and "pt-BR" match, "EN" and "e" do not.
    static const QRegularExpression codeForm(QStringLiteral("^[a-z]{2,3}(-[A-Za-z0-9]{2,8})*$"));
    if (!codeForm.match(language.code).hasMatch())
        return failure(QStringLiteral("CODE is missing or not a language code"));
    language.name = root.value(QStringLiteral("LANG")).toString().trimmed();
    if (language.name.isEmpty())
        return failure(QStringLiteral("LANG is missing"));

    while (xml.readNextStartElement()) {
        const QString key = xml.attributes().value(QStringLiteral("key")).toString();
        if (key.isEmpty())
            return failure(QStringLiteral("<%1> has no key").arg(xml.name()));
        // Also consumes the end tag, which leaves the reader ready for the next sibling; a nested
        // element raises an error here.
        const QString text = xml.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement);
        if (xml.hasError())
            return failure(QStringLiteral("the text of \"%1\": %2").arg(key, xml.errorString()));
        if (language.byKey.contains(key))
            return failure(QStringLiteral("\"%1\" appears twice").arg(key));
        language.texts.append({key, text});
        language.byKey.insert(key, text);
    }
    // The loop ends in the same way at the root's end tag and at malformed XML; only the error
    // state tells them apart.
    if (xml.hasError())
        return failure(xml.errorString());
    return {std::move(language), {}};
}

LanguageParse parseLanguageFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {std::nullopt, path + QStringLiteral(": ") + file.errorString()};
    return parseLanguage(file, path);
}

} // namespace ludo
