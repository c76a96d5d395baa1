/*
 * Turns the command line into one run of the client. The options are checked first and their
 * outcome kept in `options`, `devUser`, `table`, `tournament` and the seat, colour, variant and
 * bet values; then the context and the QML engine are built from them, and last the opening of the
 * chosen table is queued behind the first frame. A refused option value ends the process with 2
 * before the context exists, a main window that does not load ends it with 1, and otherwise the
 * event loop's result is the exit code.
 */
#include "game/session/OnlineTableRecord.h"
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
#include <QThreadPool>
#include <QtQml/qqmlextensionplugin.h>

// A statically linked QML module needs this reference: without it the linker may leave the plugin
// class out, and an import of the module then fails at run time.
Q_IMPORT_QML_PLUGIN(Ludo_AppPlugin)
Q_IMPORT_QML_PLUGIN(Ludo_FeedbackPlugin)
Q_IMPORT_QML_PLUGIN(Ludo_GamePlugin)
Q_IMPORT_QML_PLUGIN(Ludo_StartupPlugin)
Q_IMPORT_QML_PLUGIN(Ludo_AccountPlugin)
Q_IMPORT_QML_PLUGIN(Ludo_InfoPlugin)

int main(int argc, char *argv[])
{
    // Debian's GStreamer media backend, without the full set of GStreamer plugins, crashes when
    // a media player is made; the FFmpeg backend plays the server's clip. An explicit choice wins.
    if (qEnvironmentVariableIsEmpty("QT_MEDIA_BACKEND"))
        qputenv("QT_MEDIA_BACKEND", "ffmpeg");
    // Has to exist before the parser's `process(app)` below, and after the media backend variable
    // is set, so that whatever loads multimedia later finds the choice in the environment.
    QGuiApplication app(argc, argv);
    // The software renderer's raster engine splits every fill taller than about a hundred rows
    // over the global thread pool and waits for it; for the few small spots a table repaints,
    // waking several threads costs more than the paint (a third to a half of a waiting table's
    // CPU). Nothing of ours uses the pool, so one pooled thread is all it gets.
    QThreadPool::globalInstance()->setMaxThreadCount(1);
    // `AppDataLocation` is put together from the organisation and application names, so both must
    // be set before the default data folder is looked up below; on Linux that is usually
    // `~/.local/share/ludo/ludo`. Changing either name moves the folder where stored preferences
    // are looked for.
    QGuiApplication::setApplicationName(QStringLiteral("ludo"));
    QGuiApplication::setOrganizationName(QStringLiteral("ludo"));
    // `--version` prints this text. `QStringLiteral` needs a literal, so the macro must expand to
    // a quoted string.
    QGuiApplication::setApplicationVersion(QStringLiteral(LUDO_VERSION));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Ludo, the client"));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption dataOption(QStringLiteral("data"),
                                        QStringLiteral("Folder of the preference store and its key file."),
                                        QStringLiteral("dir"));
    const QCommandLineOption devOption(QStringLiteral("dev"), QStringLiteral("Show the developer menu."));
    const QCommandLineOption logOption(QStringLiteral("log"), QStringLiteral("Write the diagnostic log to standard error."));
    const QCommandLineOption configOption(QStringLiteral("config"),
                                          QStringLiteral("The deployment settings file (INI)."),
                                          QStringLiteral("file"));
    const QCommandLineOption tableOption(QStringLiteral("table"),
                                         QStringLiteral("Open a table at once: computer, local, online or tournament (an entry of the first live tournament)."),
                                         QStringLiteral("kind"));
    // The default makes `value()` give "4" while `isSet()` stays false; the checks below use that
    // difference to refuse a `--players` that was really typed where it has no meaning.
    const QCommandLineOption playersOption(
        QStringLiteral("players"),
        QStringLiteral("With --table: seats, 2 or 4 against the computer, 2 to 4 pass-and-play or online (default 4)."),
        QStringLiteral("n"), QStringLiteral("4"));
    const QCommandLineOption colorOption(
        QStringLiteral("color"),
        QStringLiteral("With --table computer or online: your colour, red, green, yellow or blue (default red)."),
        QStringLiteral("colour"), QStringLiteral("red"));
    const QCommandLineOption variantOption(
        QStringLiteral("variant"),
        QStringLiteral("With --table online: CLASSIC, QUICK, TWOGOTI, TURBO, CLASSICFIXTIME or DICE_TURBO."),
        QStringLiteral("name"));
    const QCommandLineOption betOption(QStringLiteral("bet"),
                                       QStringLiteral("With --table online: the entry in coins, 0 or more."),
                                       QStringLiteral("n"));
    const QCommandLineOption devUserOption(
        QStringLiteral("dev-user"),
        QStringLiteral("Sign in as the development user of this file (the line ludo-server --create-user printed) "
                       "when nobody is signed in."),
        QStringLiteral("file"));
    parser.addOptions({dataOption, devOption, logOption, configOption, tableOption, playersOption, colorOption,
                       variantOption, betOption, devUserOption});
    // Ends the process itself for `--help`, `--version` and unknown options, so the code below
    // sees known options, though their values are still unchecked text.
    parser.process(app);

    // Switched before the context is built, so that messages from its construction are covered
    // too.
    ludo::Log::setEnabled(parser.isSet(logOption));

    ludo::AppContext::Options options;
    const QString data = parser.isSet(dataOption)
                             ? parser.value(dataOption)
                             : QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    QDir().mkpath(data);
    // A relative `--data` is resolved against the working directory here, once, so a later change
    // of that directory cannot move the store.
    options.dataDirectory = QDir(data).absolutePath();
    options.settingsFile = QDir(data).absoluteFilePath(QStringLiteral("preferences.ini"));
    options.developerMenu = parser.isSet(devOption);

    // Warnings are printed and the run goes on; errors are all printed before it stops with 2.
    // Without `--config` the deployment is left untouched, which is what the tournament and online
    // checks below test for.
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
    // Every mistake is reported before anything starts.
    const auto refuse = [](const QString &message) {
        // Gives back the exit code, so a failed check can report and leave `main` in a single
        // `return refuse(...)`.
        qCritical().noquote() << message;
        return 2;
    };
    // The file is read here, so that a bad one ends the run early, but the sign-in has to wait
    // until the context exists.
    std::optional<ludo::DevelopmentUser> devUser;
    if (parser.isSet(devUserOption)) {
        QString why;
        devUser = ludo::DevelopmentUser::read(parser.value(devUserOption), &why);
        if (!devUser)
            return refuse(why);
    }
    // Stays empty both without `--table` and for a tournament, which has its own flag; the tests
    // after the window has loaded rely on that.
    std::optional<ludo::GameType> table;
    ludo::PinColor color = ludo::PinColor::red;
    int players = 4;
    ludo::GameMode variant = ludo::GameMode::CLASSIC;
    double bet = 0;
    bool tournament = false;
    // Tested apart from the other kinds because it sets no `GameType`. It also leaves
    // `startupFlow` as it was, while the other kinds switch it off.
    if (parser.isSet(tableOption) && parser.value(tableOption) == QLatin1String("tournament")) {
        if (parser.isSet(playersOption) || parser.isSet(colorOption) || parser.isSet(variantOption) ||
            parser.isSet(betOption))
            return refuse(QStringLiteral("--table tournament takes no --players, --color, --variant or --bet"));
        if (!options.deployment)
            return refuse(QStringLiteral("--table tournament needs the game server's settings (--config)"));
        tournament = true;
        options.quitOnLeaveTable = true;
    } else if (!parser.isSet(tableOption)) {
        // Without a table these options would have no effect, so they are refused rather than
        // silently ignored.
        if (parser.isSet(playersOption) || parser.isSet(colorOption))
            return refuse(QStringLiteral("--players and --color go with --table"));
        if (parser.isSet(variantOption) || parser.isSet(betOption))
            return refuse(QStringLiteral("--variant and --bet go with --table online"));
    } else {
        const QString kind = parser.value(tableOption);
        if (kind == QLatin1String("computer"))
            table = ludo::GameType::COMPUTER;
        else if (kind == QLatin1String("local"))
            table = ludo::GameType::LOCAL;
        else if (kind == QLatin1String("online"))
            table = ludo::GameType::ONLINE;
        else
            return refuse(QStringLiteral("--table takes computer, local, online or tournament, not '%1'").arg(kind));
        const bool online = table == ludo::GameType::ONLINE;
        bool ok = false;
        // Text that is no whole number sets `ok` to false. Three seats pass for pass-and-play and
        // online but not against the computer, where just 2 and 4 do; 5 is refused for all three
        // kinds.
        players = parser.value(playersOption).toInt(&ok);
        const bool computer = table == ludo::GameType::COMPUTER;
        if (!ok || (computer ? players != 2 && players != 4 : players < 2 || players > 4))
            return refuse(computer ? QStringLiteral("a table against the computer seats 2 or 4 players, not '%1'")
                                         .arg(parser.value(playersOption))
                                   : QStringLiteral("%1 seats 2, 3 or 4 players, not '%2'")
                                         .arg(online ? QStringLiteral("an online table")
                                                     : QStringLiteral("a pass-and-play table"),
                                              parser.value(playersOption)));
        const QString colorName = parser.value(colorOption);
        // The position in this list is cast to `PinColor` below, so its order must follow the
        // enum's values: "yellow" is at index 2 and becomes `PinColor(2)`. The names are matched
        // exactly, so "Red" is refused.
        const QStringList colors{QStringLiteral("red"), QStringLiteral("green"), QStringLiteral("yellow"),
                                 QStringLiteral("blue")};
        if (!colors.contains(colorName))
            return refuse(QStringLiteral("--color takes red, green, yellow or blue, not '%1'").arg(colorName));
        if (table == ludo::GameType::LOCAL && parser.isSet(colorOption))
            return refuse(QStringLiteral("--color is for tables against the computer or online; pass-and-play starts with red"));
        color = ludo::PinColor(colors.indexOf(colorName));
        if (online) {
            // Neither option has a default, so both must be typed, even for a free table (`--bet
            // 0`).
            if (!parser.isSet(variantOption) || !parser.isSet(betOption))
                return refuse(QStringLiteral("--table online needs --variant NAME and --bet N"));
            const std::optional<ludo::GameMode> named = ludo::onlineVariantNamed(parser.value(variantOption));
            if (!named)
                return refuse(QStringLiteral("--variant takes CLASSIC, QUICK, TWOGOTI, TURBO, CLASSICFIXTIME or "
                                             "DICE_TURBO, not '%1'")
                                  .arg(parser.value(variantOption)));
            variant = *named;
            bet = parser.value(betOption).toDouble(&ok);
            // The record is built here just to learn whether these values make one; the result is
            // dropped, and an empty one is reported as a wrong bet. `ok` now tells of the bet, no
            // longer of the seats.
            if (!ok || !ludo::onlineTableRecord(variant, bet, players, color))
                return refuse(QStringLiteral("--bet takes a number of coins, 0 or more, not '%1'")
                                  .arg(parser.value(betOption)));
            if (!options.deployment)
                return refuse(QStringLiteral("--table online needs the game server's settings (--config)"));
        } else if (parser.isSet(variantOption) || parser.isSet(betOption)) {
            return refuse(QStringLiteral("--variant and --bet go with --table online"));
        }
        // Shared by the computer, pass-and-play and online kinds. Both switches must be set before
        // the context is constructed from `options`.
        options.quitOnLeaveTable = true;
        options.startupFlow = false;
    }

    // Declared before the engine and therefore destroyed after it, so QML objects that use the
    // context are gone first. The closures below hold it by reference, which works because it
    // lives until `exec()` has returned.
    ludo::AppContext context(options);
    if (devUser)
        context.signInDevelopmentUser(*devUser);
    // An empty optional never equals a value, so this is false for a tournament and for a plain
    // start.
    const bool online = table == ludo::GameType::ONLINE;
    // Only the computer and pass-and-play tables are stored here. It happens before the window is
    // loaded, so a failure ends the run with 2 and shows nothing.
    if (table && !online && !ludo::storeLocalTable(*table, players, color))
        return refuse(QStringLiteral("the table could not be stored"));
    QQmlApplicationEngine engine;
    // Must come before `load()`, which evaluates the bindings of Main.qml while it creates the
    // objects.
    context.attach(engine);
    engine.load(QUrl(QStringLiteral("qrc:/Ludo/App/qml/Main.qml")));
    // `load()` returns nothing; an empty list of root objects is how a failed load shows.
    if (engine.rootObjects().isEmpty())
        return 1;
    context.start();
    // At most one branch runs, and with no `--table` none does: the client then just follows its
    // usual start.
    if (tournament) {
        // An entry of the first live tournament, bought once the start-up screen is on screen.
        context.afterFirstFrame([&context] { context.joinTournament(); });
    } else if (online) {
        // Joined once the start-up screen is on screen; the user signs in on the game server first.
        context.afterFirstFrame([&context, variant, bet, players, color] {
            // Seats, colour, variant and bet were copied into the closure, as it runs later, from
            // the event loop.
            context.openOnlineTable(variant, bet, players, color);
        });
    } else if (table) {
        // The table is built once the start-up screen is on screen, not before the first frame.
        context.afterFirstFrame([&context] {
            // Set before the scene is loaded, so the game scene already starts in offline mode.
            context.application().SetOfflineMode(true);
            context.scenes().LoadScene(ludo::Constant::SCENE_GAME);
        });
    }
    return app.exec();
}
