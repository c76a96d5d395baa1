/*
 * Starts the client: reads the command line, settles where the preferences live, loads the
 * deployment settings if a file is named, then builds the application context and the QML engine.
 * The context is attached before the QML loads and started once a root object exists. Exit code 2
 * means unusable settings and 1 means the QML gave no root object; otherwise the event loop's
 * result is returned.
 */
#include "AppContext.h"
#include "Log.h"
#include "Settings.h"

#include <QCommandLineParser>
#include <QDir>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QStandardPaths>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(Ludo_AppPlugin)
Q_IMPORT_QML_PLUGIN(Ludo_FeedbackPlugin)

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    // Set before the data folder is looked up, because AppDataLocation is built from the
    // organization and application names; changing either moves the default folder.
    QGuiApplication::setApplicationName(QStringLiteral("ludo"));
    QGuiApplication::setOrganizationName(QStringLiteral("ludo"));
    QGuiApplication::setApplicationVersion(QStringLiteral(LUDO_VERSION));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Ludo, the client"));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption dataOption(QStringLiteral("data"),
                                        QStringLiteral("Folder of the preference store and its key file."),
                                        QStringLiteral("dir"));
    const QCommandLineOption devOption(QStringLiteral("dev"), QStringLiteral("Show the developer menu."));
    const QCommandLineOption logOption(QStringLiteral("log"), QStringLiteral("Write the diagnostic log."));
    const QCommandLineOption configOption(QStringLiteral("config"),
                                          QStringLiteral("The deployment settings file (INI)."),
                                          QStringLiteral("file"));
    parser.addOptions({dataOption, devOption, logOption, configOption});
    // Ends the process itself for --help, --version or an unknown option, so nothing below runs
    // then.
    parser.process(app);

    ludo::Log::setEnabled(parser.isSet(logOption));

    ludo::AppContext::Options options;
    const QString data = parser.isSet(dataOption)
                             ? parser.value(dataOption)
                             : QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    QDir().mkpath(data);
    options.dataDirectory = QDir(data).absolutePath();
    options.settingsFile = QDir(data).absoluteFilePath(QStringLiteral("preferences.ini"));
    options.developerMenu = parser.isSet(devOption);

    if (parser.isSet(configOption)) {
        const auto loaded = ludo::config::SettingsFile::load(parser.value(configOption));
        for (const QString &warning : loaded.warnings)
            qWarning().noquote() << warning;
        if (!loaded.ok()) {
            for (const QString &error : loaded.errors)
                qCritical().noquote() << error;
            return 2;
        }
        options.deployment = loaded.settings.deployment;
    }

    // Declared before the engine, so the engine and its QML objects are destroyed first, while the
    // context still exists.
    ludo::AppContext context(options);
    QQmlApplicationEngine engine;
    context.attach(engine);
    engine.load(QUrl(QStringLiteral("qrc:/Ludo/App/qml/Main.qml")));
    if (engine.rootObjects().isEmpty())
        return 1;
    context.start();
    return app.exec();
}
