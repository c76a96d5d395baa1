// The language files we ship, their format, and the manager's look-ups and language changes.

#include "services/localization/Language.h"
#include "services/localization/LocalizationManager.h"
#include "services/preferences/PreferenceManager.h"
#include "services/preferences/PreferenceStore.h"

#include <QBuffer>
#include <QDirIterator>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <memory>

using namespace ludo;

namespace {

// The source tree's src/ folder.
QString sourceRoot() { return QDir::cleanPath(QStringLiteral(LUDO_TEST_DATA "/../../src")); }

// The QML files under the given folders of src/, by path relative to src/.
QHash<QString, QString> qmlSources(const QStringList &folders)
{
    QHash<QString, QString> sources;
    const QDir root(sourceRoot());
    for (const QString &folder : folders) {
        QDirIterator it(root.filePath(folder), {QStringLiteral("*.qml")}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile file(it.next());
            file.open(QIODevice::ReadOnly);
            sources.insert(root.relativeFilePath(file.fileName()), QString::fromUtf8(file.readAll()));
        }
    }
    return sources;
}

// A property's value up to the end of its statement: the first ";" or "}" outside a string.
QString firstStatement(const QString &rest)
{
    bool quoted = false;
    for (qsizetype i = 0; i < rest.size(); ++i) {
        const QChar c = rest.at(i);
        if (quoted && c == u'\\')
            ++i;
        else if (c == u'"')
            quoted = !quoted;
        else if (!quoted && (c == u';' || c == u'}'))
            return rest.left(i);
    }
    return rest;
}

// The folders whose views read every text they show from the language files.
const QStringList LocalisedViews = {QStringLiteral("startup/qml"), QStringLiteral("account/qml"),
                                    QStringLiteral("game_ui/qml"), QStringLiteral("shell/qml"),
                                    QStringLiteral("shell/feedback"), QStringLiteral("info/qml"),
                                    QStringLiteral("wallet/qml"), QStringLiteral("lobby/qml"), QStringLiteral("tables/qml")};

QString writeFile(const QTemporaryDir &dir, const QString &name, const QByteArray &xml)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(xml);
    return path;
}

LanguageParse parseText(const QByteArray &xml)
{
    QBuffer buffer;
    buffer.setData(xml);
    buffer.open(QIODevice::ReadOnly);
    return parseLanguage(buffer, QStringLiteral("test.xml"));
}

} // namespace

class TestLocalization : public QObject
{
    Q_OBJECT
    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<PreferenceStore> store;

private Q_SLOTS:
    void init()
    {
        dir = std::make_unique<QTemporaryDir>();
        PreferenceStore::Options options;
        options.settingsPath = dir->filePath(QStringLiteral("prefs.ini"));
        options.keys.keyFilePath = dir->filePath(QStringLiteral("prefs.key"));
        options.keys.keyService = nullptr;
        store = std::make_unique<PreferenceStore>(options);
        PreferenceManager::setStore(store.get());
    }
    void cleanup()
    {
        PreferenceManager::setStore(nullptr);
        store.reset();
        dir.reset();
    }

    // Every file we ship parses, names a language of its own, and holds exactly the keys of the
    // English file: a missing text would fall back to English, an extra key is a typo.
    void shippedFilesAreComplete()
    {
        const QStringList files = LocalizationManager::shippedFiles();
        QVERIFY(files.size() >= 2);
        LocalizationManager manager(files);
        QVERIFY2(manager.loadErrors().isEmpty(), qPrintable(manager.loadErrors().join(u'\n')));
        QCOMPARE(manager.languages().size(), files.size());
        QVERIFY(manager.codes().contains(QStringLiteral("en")));
        QVERIFY(manager.codes().contains(QStringLiteral("hi")));
        QCOMPARE(manager.codes().size(), files.size());

        const Language *english = nullptr;
        for (const Language &l : manager.languages())
            if (l.code == LocalizationManager::English)
                english = &l;
        QStringList problems;
        for (const Language &l : manager.languages()) {
            for (const auto &[key, text] : english->texts) {
                if (!l.byKey.contains(key))
                    problems << QStringLiteral("%1 lacks \"%2\"").arg(l.source, key);
                else if (l.byKey.value(key).trimmed().isEmpty())
                    problems << QStringLiteral("%1 has an empty \"%2\"").arg(l.source, key);
                else if (text.contains(QStringLiteral("%1")) != l.byKey.value(key).contains(QStringLiteral("%1")))
                    problems << QStringLiteral("%1: \"%2\" and English differ in %1").arg(l.source, key);
            }
            for (const auto &[key, text] : l.texts)
                if (!english->byKey.contains(key))
                    problems << QStringLiteral("%1 has \"%2\", which English lacks").arg(l.source, key);
        }
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u'\n')));
    }

    // Every key the views and components ask for is in the English file.
    void keysUsedInTheSourcesExist()
    {
        LocalizationManager manager;
        const QString root = QStringLiteral(LUDO_TEST_DATA "/../../src");
        static const QRegularExpression uses(
            QStringLiteral("(?:L10n\\.text\\(|LocalizationManager::Text\\(QStringLiteral\\()\"([^\"]+)\""));
        QStringList missing;
        int found = 0;
        QDirIterator it(root, {QStringLiteral("*.qml"), QStringLiteral("*.cpp"), QStringLiteral("*.h")},
                        QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile file(it.next());
            file.open(QIODevice::ReadOnly);
            const QString source = QString::fromUtf8(file.readAll());
            for (const QRegularExpressionMatch &m : uses.globalMatch(source)) {
                ++found;
                if (manager.text(m.captured(1)) == LocalizationManager::Undefined)
                    missing << QStringLiteral("%1: \"%2\"").arg(QDir(root).relativeFilePath(file.fileName()), m.captured(1));
            }
        }
        QVERIFY(found > 10);
        QVERIFY2(missing.isEmpty(), qPrintable(missing.join(u'\n')));
    }

    // Every key a view asks for is in every shipped file itself (a key only English holds would
    // show English in the middle of a Hindi screen), and every fixed English text a view
    // localises is one the English file holds (else it would never be translated).
    void keysOfTheViewsAreInEveryLanguage()
    {
        LocalizationManager manager;
        QVERIFY(manager.languages().size() >= 2);
        static const QRegularExpression uses(QStringLiteral("L10n\\.text\\(\"([^\"]+)\""));
        QStringList missing;
        int found = 0;
        const QHash<QString, QString> sources = qmlSources({QString()});
        for (auto it = sources.cbegin(); it != sources.cend(); ++it) {
            for (const QRegularExpressionMatch &m : uses.globalMatch(it.value())) {
                ++found;
                for (const Language &l : manager.languages())
                    if (!l.byKey.contains(m.captured(1)))
                        missing << QStringLiteral("%1: \"%2\" is not in %3").arg(it.key(), m.captured(1), l.source);
            }
        }
        QVERIFY(found > 100);
        static const QRegularExpression localized(QStringLiteral("L10n\\.localize\\(\"([^\"]+)\""));
        QSet<QString> english;
        for (const Language &l : manager.languages())
            if (l.code == LocalizationManager::English)
                for (const auto &[key, text] : l.texts)
                    english.insert(text);
        for (auto it = sources.cbegin(); it != sources.cend(); ++it)
            for (const QRegularExpressionMatch &m : localized.globalMatch(it.value()))
                if (!english.contains(m.captured(1)))
                    missing << QStringLiteral("%1: \"%2\" is no English text").arg(it.key(), m.captured(1));
        missing.sort();
        QVERIFY2(missing.isEmpty(), qPrintable(missing.join(u'\n')));
    }

    // No view of a localised folder shows a text of its own: a property that shows text is never
    // given a literal with letters in it (symbols and digits are no language), and qsTr, which our
    // language files do not feed, is not used.
    void localisedViewsShowNoLiteralTexts()
    {
        // Words that read the same in every language (a developer build's tag).
        static const QStringList allowed = {QStringLiteral("DEV")};
        static const QRegularExpression property(
            QStringLiteral("\\b(?:text|title|placeholder|label|caption|actionText)\\s*:(.*)$"),
            QRegularExpression::MultilineOption);
        static const QRegularExpression literal(QStringLiteral("\"((?:[^\"\\\\]|\\\\.)*)\""));
        static const QRegularExpression letter(QStringLiteral("\\p{L}"));
        static const QRegularExpression escape(QStringLiteral("\\\\u[0-9a-fA-F]{4}"));
        static const QRegularExpression key(QStringLiteral("L10n\\.(?:text|localize)\\(\\s*\"[^\"]*\""));
        QStringList bare;
        const QHash<QString, QString> sources = qmlSources(LocalisedViews);
        QVERIFY(sources.size() > 50);
        for (auto it = sources.cbegin(); it != sources.cend(); ++it) {
            if (it.value().contains(QLatin1String("qsTr(")))
                bare << QStringLiteral("%1 uses qsTr").arg(it.key());
            for (const QRegularExpressionMatch &p : property.globalMatch(it.value())) {
                const QString value = firstStatement(p.captured(1)).remove(key);
                for (const QRegularExpressionMatch &l : literal.globalMatch(value)) {
                    const QString text = QString(l.captured(1)).remove(escape);
                    if (text.contains(letter) && !allowed.contains(text))
                        bare << QStringLiteral("%1: \"%2\"").arg(it.key(), l.captured(1));
                }
            }
        }
        bare.sort();
        QVERIFY2(bare.isEmpty(), qPrintable(bare.join(u'\n')));
    }

    // A view that reads L10n imports a module that registers it (the module's own name included):
    // without the import the name is undefined and the label stays empty.
    void viewsThatReadL10nImportIt()
    {
        const QDir root(sourceRoot());
        QStringList modules;
        QDirIterator headers(root.path(), {QStringLiteral("*.h")}, QDir::Files, QDirIterator::Subdirectories);
        static const QRegularExpression uri(QStringLiteral("\\bURI\\s+([A-Za-z.]+)"));
        while (headers.hasNext()) {
            QFile header(headers.next());
            header.open(QIODevice::ReadOnly);
            if (!header.readAll().contains("QML_NAMED_ELEMENT(L10n)"))
                continue;
            QFile cmake(QFileInfo(header).dir().filePath(QStringLiteral("CMakeLists.txt")));
            cmake.open(QIODevice::ReadOnly);
            const QRegularExpressionMatch m = uri.match(QString::fromUtf8(cmake.readAll()));
            QVERIFY2(m.hasMatch(), qPrintable(header.fileName()));
            modules << m.captured(1);
        }
        QVERIFY(modules.contains(QStringLiteral("Ludo.Feedback")));
        QVERIFY(modules.contains(QStringLiteral("Ludo.Game")));
        QStringList unseen;
        const QHash<QString, QString> sources = qmlSources({QString()});
        for (auto it = sources.cbegin(); it != sources.cend(); ++it) {
            if (!it.value().contains(QLatin1String("L10n.")))
                continue;
            const bool imports = std::any_of(modules.cbegin(), modules.cend(), [&](const QString &module) {
                return QRegularExpression(QStringLiteral("^import %1\\s*$").arg(QRegularExpression::escape(module)),
                                          QRegularExpression::MultilineOption)
                    .match(it.value())
                    .hasMatch();
            });
            if (!imports)
                unseen << it.key();
        }
        unseen.sort();
        QVERIFY2(unseen.isEmpty(), qPrintable(unseen.join(u'\n')));
    }

    // Without a manager (a component used headless), Text() reads the shipped English file.
    void textWithoutAManagerIsEnglish()
    {
        QVERIFY(!LocalizationManager::Instance());
        QCOMPARE(LocalizationManager::Text(QStringLiteral("app.version")).arg(QStringLiteral("1.2")), QStringLiteral("Version 1.2"));
        QCOMPARE(LocalizationManager::Text(QStringLiteral("no.such.key")), LocalizationManager::Undefined);
    }

    void brokenFilesAreRefused_data()
    {
        QTest::addColumn<QByteArray>("xml");
        QTest::addColumn<QString>("error");
        QTest::newRow("not XML") << QByteArray("<Language ID=\"1\"") << "test.xml:1:";
        QTest::newRow("another root") << QByteArray("<Texts ID=\"1\" CODE=\"en\" LANG=\"E\"/>") << "not <Language>";
        QTest::newRow("no ID") << QByteArray("<Language CODE=\"en\" LANG=\"E\"/>") << "ID is missing";
        QTest::newRow("ID not a number") << QByteArray("<Language ID=\"one\" CODE=\"en\" LANG=\"E\"/>") << "not a number";
        QTest::newRow("no CODE") << QByteArray("<Language ID=\"1\" LANG=\"E\"/>") << "CODE";
        QTest::newRow("CODE a path") << QByteArray("<Language ID=\"1\" CODE=\"../en\" LANG=\"E\"/>") << "CODE";
        QTest::newRow("no LANG") << QByteArray("<Language ID=\"1\" CODE=\"en\"/>") << "LANG";
        QTest::newRow("entry without key")
            << QByteArray("<Language ID=\"1\" CODE=\"en\" LANG=\"E\">\n<Text>OK</Text></Language>") << "test.xml:2: <Text> has no key";
        QTest::newRow("markup in a text")
            << QByteArray("<Language ID=\"1\" CODE=\"en\" LANG=\"E\"><Text key=\"a\">x<b>y</b></Text></Language>") << "\"a\"";
        QTest::newRow("a key twice")
            << QByteArray("<Language ID=\"1\" CODE=\"en\" LANG=\"E\"><Text key=\"a\">1</Text><T key=\"a\">2</T></Language>")
            << "\"a\" appears twice";
    }
    void brokenFilesAreRefused()
    {
        QFETCH(QByteArray, xml);
        QFETCH(QString, error);
        const LanguageParse parsed = parseText(xml);
        QVERIFY(!parsed.language);
        QVERIFY2(parsed.error.contains(error), qPrintable(parsed.error));
    }

    // Look-ups in Hindi over a first and a second Hindi file: the first file's text, else the
    // second's, else English, else "Undefined"; keys are compared exactly.
    void lookUp_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("expected");
        QTest::newRow("in the first file") << "ok" << "ठीक है";
        QTest::newRow("in both: the first") << "twice" << "पहला";
        QTest::newRow("only in the second") << "later" << "बाद में";
        QTest::newRow("English only") << "exit" << "Exit";
        QTest::newRow("another letter case") << "OK" << "Undefined";
        QTest::newRow("nowhere") << "missing" << "Undefined";
    }
    void lookUp()
    {
        QFETCH(QString, key);
        QFETCH(QString, expected);
        const QStringList files = {
            writeFile(*dir, "en.xml", "<Language ID=\"0\" CODE=\"en\" LANG=\"English\"><Text key=\"ok\">OK</Text>"
                                      "<Text key=\"exit\">Exit</Text><Text key=\"twice\">first</Text></Language>"),
            writeFile(*dir, "hi.xml", "<Language ID=\"1\" CODE=\"hi\" LANG=\"हिन्दी\"><Text key=\"ok\">ठीक है</Text>"
                                      "<Text key=\"twice\">पहला</Text></Language>"),
            writeFile(*dir, "hi-more.xml", "<Language ID=\"1\" CODE=\"hi\" LANG=\"हिन्दी\"><Text key=\"twice\">दूसरा</Text>"
                                           "<Text key=\"later\">बाद में</Text></Language>")};
        LocalizationManager manager(files);
        QVERIFY(manager.setLanguage(QStringLiteral("hi")));
        QCOMPARE(manager.text(key), expected);
        QCOMPARE(LocalizationManager::Text(key), expected);
    }

    // A change is stored, announced once and read by the next run; unknown codes change nothing.
    void languageChangeIsStoredAndAnnounced()
    {
        {
            LocalizationManager manager;
            QCOMPARE(manager.language(), QStringLiteral("en"));
            QSignalSpy changed(&manager, &LocalizationManager::languageChanged);
            QVERIFY(!manager.setLanguage(QStringLiteral("xx")));
            QVERIFY(!manager.setLanguage(QStringLiteral("en")));
            QCOMPARE(changed.count(), 0);
            const int revision = manager.revision();
            QVERIFY(manager.setLanguage(QStringLiteral("hi")));
            QCOMPARE(changed.count(), 1);
            QCOMPARE(manager.revision(), revision + 1);
            QCOMPARE(manager.languageName(), QStringLiteral("हिन्दी"));
            QCOMPARE(manager.text(QStringLiteral("feedback.ok")), QStringLiteral("ठीक है"));
        }
        QCOMPARE(PreferenceManager::GetLanguage(), QStringLiteral("hi"));
        LocalizationManager next;
        QCOMPARE(next.language(), QStringLiteral("hi"));

        PreferenceManager::SetLanguage(QStringLiteral("fr")); // a language no longer shipped
        LocalizationManager fallback;
        QCOMPARE(fallback.language(), QStringLiteral("en"));
    }

    // Fixed English texts handed to the feedback come out in the current language; other texts
    // (a server's message, a name) come out as they went in.
    void fixedTextsAreLocalized_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("hindi");
        QTest::newRow("a loader's text") << "Connecting" << "जुड़ रहा है";
        QTest::newRow("a toast") << "Please check internet connection!" << "कृपया अपना इंटरनेट कनेक्शन जाँचें!";
        QTest::newRow("a server's message") << "Table 12 is full" << "Table 12 is full";
        QTest::newRow("a key is not a text") << "feedback.ok" << "feedback.ok";
        QTest::newRow("letter case") << "connecting" << "connecting";
    }
    void fixedTextsAreLocalized()
    {
        QFETCH(QString, text);
        QFETCH(QString, hindi);
        LocalizationManager manager;
        QCOMPARE(manager.localize(text), text);
        manager.setLanguage(QStringLiteral("hi"));
        QCOMPARE(manager.localize(text), hindi);
        QCOMPARE(LocalizationManager::Localize(text), hindi);
    }
};

QTEST_GUILESS_MAIN(TestLocalization)
#include "tst_localization.moc"
