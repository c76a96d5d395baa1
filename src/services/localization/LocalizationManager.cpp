/*
 * Loads the language files into memory and answers text lookups from them. The constructor parses
 * the files, builds the index from English text to key and picks the stored language; after that
 * text() searches the current language and then English, and localize() goes from an English text
 * to its key and on through text(). The static Text() and Localize() use the registered instance
 * and have their own fallback without one. setLanguage() stores the new code and then tells
 * listeners.
 */
#include "services/localization/LocalizationManager.h"

#include "platform/Log.h"
#include "services/preferences/PreferenceManager.h"

#include <QDir>
#include <QVariantMap>

namespace ludo {

namespace {
LocalizationManager *g_instance = nullptr;

// The shipped English file, read once, for Text() without an instance.
const Language *shippedEnglish()
{
    // The initializer runs once, and a failed parse is kept as an empty optional, so the fault is
    // logged once and the file is not tried again.
    static const std::optional<Language> english = [] {
        LanguageParse parsed = parseLanguageFile(LocalizationManager::ShippedFolder + QStringLiteral("/en.xml"));
        if (!parsed.language)
            Log::write(QStringLiteral("[Localization] ") + parsed.error);
        return parsed.language;
    }();
    return english ? &*english : nullptr;
}
} // namespace

LocalizationManager::LocalizationManager(const QStringList &files, QObject *parent) : QObject(parent)
{
    // The manager constructed last becomes the instance; the destructor clears the pointer only if
    // it still refers to itself.
    g_instance = this;
    for (const QString &file : files) {
        LanguageParse parsed = parseLanguageFile(file);
        if (!parsed.language) {
            m_errors << parsed.error;
            Log::write(QStringLiteral("[Localization] ") + parsed.error);
            continue;
        }
        // Codes stay unique while m_languages keeps each parsed file: two files with "hi" give one
        // code and two entries. This must come before the move below, which empties the parsed
        // language.
        if (!m_codes.contains(parsed.language->code))
            m_codes << parsed.language->code;
        m_languages << std::move(*parsed.language);
    }
    for (const Language &l : std::as_const(m_languages)) {
        if (l.code != English)
            continue;
        for (const auto &[key, text] : l.texts) {
            // When two keys share one English text, the first key wins, so localize() gives that
            // key's translation for both.
            if (!m_keyOfEnglish.contains(text))
                m_keyOfEnglish.insert(text, key);
        }
    }
    // A stored code without a loaded file leaves m_current at English and the preference
    // untouched.
    const QString stored = PreferenceManager::GetLanguage();
    if (m_codes.contains(stored))
        m_current = stored;
}

LocalizationManager::~LocalizationManager()
{
    if (g_instance == this)
        g_instance = nullptr;
}

LocalizationManager *LocalizationManager::Instance() { return g_instance; }

LanguageSignal *LocalizationManager::languageSignal()
{
    // Created at first use, so receivers can connect before a manager exists.
    static LanguageSignal signal;
    return &signal;
}

QStringList LocalizationManager::shippedFiles()
{
    QStringList files;
    const QDir folder(ShippedFolder);
    for (const QString &name : folder.entryList({QStringLiteral("*.xml")}, QDir::Files, QDir::Name))
        files << folder.filePath(name);
    return files;
}

QString LocalizationManager::Text(const QString &key)
{
    if (g_instance)
        return g_instance->text(key);
    const Language *english = shippedEnglish();
    const std::optional<QString> found = english ? english->find(key) : std::nullopt;
    return found ? *found : Undefined;
}

QString LocalizationManager::Localize(const QString &englishText)
{
    return g_instance ? g_instance->localize(englishText) : englishText;
}

std::optional<QString> LocalizationManager::find(const QString &code, const QString &key) const
{
    for (const Language &l : m_languages) {
        if (l.code != code)
            continue;
        // A miss does not end the search, because a later file with the same code may hold the
        // key.
        if (std::optional<QString> found = l.find(key))
            return found;
    }
    return std::nullopt;
}

QString LocalizationManager::text(const QString &key, int) const
{
    if (std::optional<QString> found = find(m_current, key))
        return *found;
    if (m_current != English) {
        if (std::optional<QString> english = find(English, key))
            return *english;
    }
    return Undefined;
}

QString LocalizationManager::localize(const QString &englishText, int) const
{
    const auto it = m_keyOfEnglish.constFind(englishText);
    return it == m_keyOfEnglish.cend() ? englishText : text(*it);
}

bool LocalizationManager::setLanguage(const QString &code)
{
    if (code == m_current || !m_codes.contains(code))
        return false;
    // The code and the revision change before the signals go out, so a slot that reads texts at
    // once already gets the new language.
    m_current = code;
    PreferenceManager::SetLanguage(code);
    ++m_revision;
    Q_EMIT languageChanged();
    Q_EMIT languageSignal()->changed();
    return true;
}

QString LocalizationManager::languageName() const
{
    for (const Language &l : m_languages) {
        if (l.code == m_current)
            return l.name;
    }
    return m_current;
}

QVariantList LocalizationManager::languageList() const
{
    QVariantList list;
    for (const QString &code : m_codes) {
        for (const Language &l : m_languages) {
            if (l.code == code) {
                list << QVariantMap{{QStringLiteral("code"), code}, {QStringLiteral("name"), l.name}};
                break;
            }
        }
    }
    return list;
}

} // namespace ludo
