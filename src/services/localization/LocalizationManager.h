#pragma once

#include "services/localization/Language.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QStringList>
#include <QVariantList>

namespace ludo {

// Announces a language change of any manager, for components that may be made before one.
class LanguageSignal : public QObject
{
    Q_OBJECT
Q_SIGNALS:
    void changed();
};

// The texts of every label in the current language. It loads every language file once; the
// current language is the one the preferences name (English when they name none we have). A key
// the current language lacks falls back to English, and one English lacks too reads "Undefined".
//
// QML reads a text with the revision as a second argument, so the binding is evaluated again
// when the language changes:
//
//     text: L10n.text("feedback.ok", L10n.revision)
//
// Fixed English texts that code hands to the shared feedback ("Connecting", "Please check
// internet connection!") are looked up by their English text: localize() gives the current
// language's form of a text the English file holds, and any other text (a server's message, a
// name) unchanged.
class LocalizationManager : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString language READ language WRITE setLanguage NOTIFY languageChanged)
    Q_PROPERTY(QString languageName READ languageName NOTIFY languageChanged)
    Q_PROPERTY(int revision READ revision NOTIFY languageChanged)
    Q_PROPERTY(QVariantList languages READ languageList CONSTANT)
public:
    static inline const QString Undefined = QStringLiteral("Undefined");
    static inline const QString English = QStringLiteral("en");
    static inline const QString ShippedFolder = QStringLiteral(":/ludo/languages");

    // Loads the files in order (a file that breaks the format is logged and left out). Two files
    // of one language are searched in the order given.
    explicit LocalizationManager(const QStringList &files = shippedFiles(), QObject *parent = nullptr);
    ~LocalizationManager() override;
    static LocalizationManager *Instance();
    // The language files the application ships, by file name.
    static QStringList shippedFiles();

    // Through the instance. Without one (a component used headless, in a test or a tool) Text()
    // reads the shipped English file, "Undefined" for a key it lacks, and Localize() gives the
    // text unchanged.
    static QString Text(const QString &key);
    static QString Localize(const QString &englishText);
    // Runs `slot` on `receiver` whenever the language of a manager changes, made before or after
    // the receiver, so a component can announce its composed texts again (a property that reads
    // Text() at its read).
    template<typename Slot>
    static void OnLanguageChanged(const QObject *receiver, Slot slot)
    {
        QObject::connect(languageSignal(), &LanguageSignal::changed, receiver, std::move(slot));
    }

    Q_INVOKABLE QString text(const QString &key, int revision = 0) const;
    Q_INVOKABLE QString localize(const QString &englishText, int revision = 0) const;

    QString language() const { return m_current; }
    // Makes a loaded language current and stores it in the preferences; other codes are ignored.
    // False when nothing changed.
    bool setLanguage(const QString &code);
    QString languageName() const;
    int revision() const { return m_revision; }
    // {code, name} of each loaded language, in the order first loaded.
    QVariantList languageList() const;
    QStringList codes() const { return m_codes; }
    const QList<Language> &languages() const { return m_languages; }
    // The files that broke the format, with what was wrong.
    QStringList loadErrors() const { return m_errors; }

Q_SIGNALS:
    void languageChanged();

private:
    static LanguageSignal *languageSignal();
    std::optional<QString> find(const QString &code, const QString &key) const;

    QList<Language> m_languages;
    QStringList m_codes;
    QStringList m_errors;
    QHash<QString, QString> m_keyOfEnglish; // English text -> its key (the first)
    QString m_current = English;
    int m_revision = 0;
};

} // namespace ludo
