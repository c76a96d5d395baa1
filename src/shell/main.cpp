#include "game/table/LocalTable.h"
#include "platform/config/Settings.h"
#include "platform/Log.h"
#include "services/core/ApplicationManager.h"
#include "services/core/SceneManager.h"
#include "services/preferences/Constant.h"
#include "shell/AppContext.h"

#include <QCommandLineParser>
#include <QDir>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QStandardPaths>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(Ludo_AppPlugin)
Q_IMPORT_QML_PLUGIN(Ludo_FeedbackPlugin)
Q_IMPORT_QML_PLUGIN(Ludo_GamePlugin)

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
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
    const QCommandLineOption tableOption(QStringLiteral("table"),
                                         QStringLiteral("Open a local table at once: computer or local."),
                                         QStringLiteral("kind"));
    const QCommandLineOption playersOption(QStringLiteral("players"), QStringLiteral("Seats of the table: 2, 3 or 4."),
                                           QStringLiteral("n"), QStringLiteral("4"));
    const QCommandLineOption colorOption(QStringLiteral("color"),
                                         QStringLiteral("Your colour against the computer: red, green, yellow or blue."),
                                         QStringLiteral("colour"), QStringLiteral("red"));
    parser.addOptions({dataOption, devOption, logOption, configOption, tableOption, playersOption, colorOption});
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

    // A local table straight from the command line, stored the way the lobby's dialogs store it.
    std::optional<ludo::GameType> table;
    ludo::PinColor color = ludo::PinColor::red;
    int players = 4;
    if (parser.isSet(tableOption)) {
        const QString kind = parser.value(tableOption);
        if (kind == QLatin1String("computer"))
            table = ludo::GameType::COMPUTER;
        else if (kind == QLatin1String("local"))
            table = ludo::GameType::LOCAL;
        bool ok = false;
        players = parser.value(playersOption).toInt(&ok);
        const QString colorName = parser.value(colorOption);
        const QStringList colors{QStringLiteral("red"), QStringLiteral("green"), QStringLiteral("yellow"),
                                 QStringLiteral("blue")};
        if (!table || !ok || !colors.contains(colorName)) {
            qCritical().noquote() << "--table takes computer or local, --players 2, 3 or 4, --color red, green, yellow or blue";
            return 2;
        }
        color = ludo::PinColor(colors.indexOf(colorName));
        options.quitOnLeaveTable = true;
    }

    ludo::AppContext context(options);
    if (table && !ludo::storeLocalTable(*table, players, color)) {
        qCritical().noquote() << "A" << parser.value(tableOption) << "table does not offer" << players << "players";
        return 2;
    }
    QQmlApplicationEngine engine;
    context.attach(engine);
    engine.load(QUrl(QStringLiteral("qrc:/Ludo/App/qml/Main.qml")));
    if (engine.rootObjects().isEmpty())
        return 1;
    context.start();
    if (table) {
        context.application().SetOfflineMode(true);
        context.scenes().LoadScene(ludo::Constant::SCENE_GAME);
    }
    return app.exec();
}
