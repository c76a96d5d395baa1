/*
 * Opens the backend's SQLite file under a Qt connection name of its own and brings its schema up
 * to the newest step. The schema functions only return SQL text; nothing runs until open has
 * prepared the connection and migrate walks the list, comparing each step with the version stored
 * in the file. A failure on the way yields nullptr, and the half-built object removes its
 * connection in its destructor. Handles are fetched by name through db() instead of being stored,
 * because Qt removes a connection cleanly only when no handle to it is left.
 */
#include "store/Database.h"

#include <QAtomicInteger>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>

namespace ludo::server {

namespace {

// Qt keeps its connections in one registry for the whole process, and adding a name that is
// already there replaces the older connection. The counter gives ludo-server-0, then ludo-server-1
// and so on, so two databases open at once do not collide.
QString nextConnectionName()
{
    // Relaxed ordering is enough, since only the uniqueness of the number counts and no other data
    // is published with it.
    static QAtomicInteger<int> counter;
    return QStringLiteral("ludo-server-%1").arg(counter.fetchAndAddRelaxed(1));
}

// Runs a single statement and, where error is not null, stores the driver's text on failure. Qt's
// SQLite driver refuses several statements in one call, which is why a migration holds a list of
// them; a trigger with its whole body counts as one.
bool exec(QSqlDatabase &db, const QString &statement, QString *error)
{
    QSqlQuery query(db);
    if (query.exec(statement))
        return true;
    if (error)
        *error = query.lastError().text();
    return false;
}

// A random version-4 UUID in SQL, evaluated once per row. The Guid doubles as the proof a user
// gives on the HTTP calls that have no hub connection behind them, so it must not be guessable:
// randomblob() draws from SQLite's CSPRNG.
const char *const RandomGuidSql =
    "lower(hex(randomblob(4))) || '-' || lower(hex(randomblob(2))) || '-4' ||"
    " substr(lower(hex(randomblob(2))), 2) || '-' || substr('89ab', 1 + (abs(random()) % 4), 1) ||"
    " substr(lower(hex(randomblob(2))), 2) || '-' || lower(hex(randomblob(6)))";
// Five random bytes written as hex give a code of ten upper-case characters. The unique index on
// RefferCode refuses a repeat.
const char *const RandomReferralSql = "upper(hex(randomblob(5)))";

// Builds step 2 in an order that matters: add the columns, fill the users that already exist, then
// create the unique indexes and the trigger for later inserts. Guid and RefferCode are declared
// without NOT NULL because SQLite accepts an added NOT NULL column only with a default that is not
// null, and a shared default could not be unique.
QStringList profileSchema()
{
    QStringList steps;
    // The display name stays in users.Name; the full name is a column of its own.
    const char *const columns[] = {
        "Guid TEXT",
        "LoginId TEXT NOT NULL DEFAULT ''",
        "PPic TEXT NOT NULL DEFAULT ''",
        "FullName TEXT NOT NULL DEFAULT ''",
        "MobNo TEXT NOT NULL DEFAULT ''",
        "Email TEXT NOT NULL DEFAULT ''",
        "ReferredBy TEXT NOT NULL DEFAULT ''",
        "IsProfileLock INTEGER NOT NULL DEFAULT 0",
        "CountryId TEXT NOT NULL DEFAULT ''",
        "StateId TEXT NOT NULL DEFAULT ''",
        "IsKYC INTEGER NOT NULL DEFAULT 0",
        "RefferCode TEXT",
        "IsActive INTEGER NOT NULL DEFAULT 1",
        "IsClaimedBonus INTEGER NOT NULL DEFAULT 0",
        // Game counters, kept by whoever settles a finished game.
        "GamesPlayed INTEGER NOT NULL DEFAULT 0",
        "GamesWon INTEGER NOT NULL DEFAULT 0",
        "TwoPWin INTEGER NOT NULL DEFAULT 0",
        "FourPWin INTEGER NOT NULL DEFAULT 0",
        "PvtTblWin INTEGER NOT NULL DEFAULT 0",
    };
    // SQLite's ALTER TABLE adds one column per statement, hence one step entry for each.
    for (const char *column : columns)
        steps << QStringLiteral("ALTER TABLE users ADD COLUMN %1").arg(QLatin1String(column));
    // There is no WHERE, so each existing user gets values here; the random functions are
    // evaluated anew for each row. It must follow the ADD COLUMN statements, as the columns do not
    // exist before them.
    steps << QStringLiteral("UPDATE users SET Guid = %1, RefferCode = %2")
                 .arg(QLatin1String(RandomGuidSql), QLatin1String(RandomReferralSql));
    steps << QStringLiteral("CREATE UNIQUE INDEX users_by_guid ON users(Guid)");
    steps << QStringLiteral("CREATE UNIQUE INDEX users_by_referral ON users(RefferCode)");
    // Every way a user comes into being gets both, without each insert having to remember it.
    steps << QStringLiteral("CREATE TRIGGER users_identifiers AFTER INSERT ON users"
                            " WHEN NEW.Guid IS NULL OR NEW.RefferCode IS NULL BEGIN"
                            " UPDATE users SET Guid = coalesce(Guid, %1), RefferCode = coalesce(RefferCode, %2)"
                            " WHERE rowid = NEW.rowid; END")
                 .arg(QLatin1String(RandomGuidSql), QLatin1String(RandomReferralSql));
    return steps;
}

// Amounts are signed and only zero is refused, so one table can hold money coming in and going
// out: 10.50 rupees in is 1050, the same sum out is -1050. AUTOINCREMENT keeps the Id of a deleted
// row from being given out again.
QStringList ledgerSchema()
{
    // Amounts in paise: sums of whole numbers stay exact where sums of rupee doubles would not.
    // No ON DELETE CASCADE: a user with money history cannot simply vanish.
    return {QStringLiteral("CREATE TABLE ledger ("
                           " Id INTEGER PRIMARY KEY AUTOINCREMENT,"
                           " UserId TEXT NOT NULL REFERENCES users(UserId),"
                           " Wallet TEXT NOT NULL CHECK (Wallet IN ('deposit', 'win', 'bonus')),"
                           " Amount INTEGER NOT NULL CHECK (Amount <> 0),"
                           " Kind TEXT NOT NULL,"
                           " Reference TEXT NOT NULL DEFAULT '',"
                           " CreatedAt INTEGER NOT NULL)"),
            QStringLiteral("CREATE INDEX ledger_by_user ON ledger(UserId, Wallet)")};
}

// UserId is the primary key, so a user has at most one row and a newer report has to replace the
// older one. The row goes when the user is deleted.
QStringList deviceReportSchema()
{
    // The report carries no proof of who sent it, so it is kept apart from the profile and marked.
    return {QStringLiteral("CREATE TABLE device_reports ("
                           " UserId TEXT PRIMARY KEY NOT NULL REFERENCES users(UserId) ON DELETE CASCADE,"
                           " Installer TEXT NOT NULL, DeviceModel TEXT NOT NULL, DeviceName TEXT NOT NULL,"
                           " Os TEXT NOT NULL, Width INTEGER NOT NULL, Height INTEGER NOT NULL,"
                           " AppVersion TEXT NOT NULL, Verified INTEGER NOT NULL DEFAULT 0,"
                           " ReceivedAt INTEGER NOT NULL)")};
}

// Extends users with the ways to sign in and creates the tables around them. The STRICT tables
// reject a value that cannot be stored as the column's declared type, where an ordinary SQLite
// table would keep it as it came.
QStringList signInSchema()
{
    QStringList steps;
    // How each user signs in. Users made before this step were made by the operator's
    // --create-user and sign in with their token only.
    const char *const columns[] = {
        "Kind TEXT NOT NULL DEFAULT 'mobile' CHECK (Kind IN ('mobile', 'google', 'guest'))",
        "GoogleSub TEXT",
        "GuestDevice TEXT",
        "MobileVerified INTEGER NOT NULL DEFAULT 0 CHECK (MobileVerified IN (0, 1))",
        "PinHash TEXT",
    };
    for (const char *column : columns)
        steps << QStringLiteral("ALTER TABLE users ADD COLUMN %1").arg(QLatin1String(column));
    // These indexes are partial, so they bind only the rows their WHERE selects. Two users may
    // hold the same MobNo while neither is verified; setting MobileVerified to 1 on the second one
    // fails once the first has it.
    steps << QStringLiteral("CREATE UNIQUE INDEX users_by_google_sub ON users(GoogleSub) WHERE GoogleSub IS NOT NULL")
          << QStringLiteral("CREATE UNIQUE INDEX users_by_guest_device ON users(GuestDevice) WHERE GuestDevice IS NOT NULL")
          // A number proves one account only.
          << QStringLiteral("CREATE UNIQUE INDEX users_verified_mobile ON users(MobNo) WHERE MobileVerified = 1");
    // Device sessions: the secret is shown once, at sign-in, and kept as its SHA-256.
    steps << QStringLiteral("CREATE TABLE sessions (Id INTEGER PRIMARY KEY,"
                            " UserId TEXT NOT NULL REFERENCES users(UserId) ON DELETE CASCADE,"
                            " DeviceId TEXT NOT NULL, TokenHash BLOB NOT NULL UNIQUE,"
                            " CreatedAt INTEGER NOT NULL, LastUsedAt INTEGER NOT NULL, ExpiresAt INTEGER NOT NULL,"
                            " RevokedAt INTEGER, RevokeReason TEXT) STRICT")
          << QStringLiteral("CREATE INDEX sessions_by_user ON sessions(UserId, DeviceId)");
    // One-time codes, kept as an HMAC under the server's key: a copy of the file allows no offline guessing.
    steps << QStringLiteral("CREATE TABLE otps (Id INTEGER PRIMARY KEY,"
                            " Purpose TEXT NOT NULL CHECK (Purpose IN ('login', 'register', 'verify_mobile', 'withdraw')),"
                            " MobNo TEXT NOT NULL, UserId TEXT REFERENCES users(UserId) ON DELETE CASCADE,"
                            " CodeMac BLOB NOT NULL, Digits INTEGER NOT NULL CHECK (Digits IN (4, 6)),"
                            " CreatedAt INTEGER NOT NULL, ExpiresAt INTEGER NOT NULL, Attempts INTEGER NOT NULL DEFAULT 0,"
                            " State TEXT NOT NULL DEFAULT 'live'"
                            " CHECK (State IN ('live', 'used', 'superseded', 'exhausted', 'expired'))) STRICT")
          << QStringLiteral("CREATE UNIQUE INDEX otps_one_live ON otps(MobNo, Purpose, ifnull(UserId, '')) WHERE State = 'live'")
          << QStringLiteral("CREATE INDEX otps_by_number ON otps(MobNo, CreatedAt)");
    // Counters of the pre-sign-in calls, so that a restart does not reset them.
    steps << QStringLiteral("CREATE TABLE throttle (Key TEXT PRIMARY KEY, WindowStart INTEGER NOT NULL,"
                            " Count INTEGER NOT NULL, LockedUntil INTEGER) STRICT");
    steps << QStringLiteral("CREATE TABLE house_referral_codes (Code TEXT PRIMARY KEY, Active INTEGER NOT NULL DEFAULT 1) STRICT");
    // One row per user and device, so a device shared by two users has two rows. Because of the
    // index on FcmToken, a token has to leave its old row before another row can take it.
    steps << QStringLiteral("CREATE TABLE devices ("
                            " UserId TEXT NOT NULL REFERENCES users(UserId) ON DELETE CASCADE, DeviceId TEXT NOT NULL,"
                            " FcmToken TEXT, Installer TEXT, DeviceModel TEXT, DeviceName TEXT, Os TEXT,"
                            " Width INTEGER, Height INTEGER, AppVersion TEXT, LastIp TEXT, UpdatedAt INTEGER NOT NULL,"
                            " PRIMARY KEY (UserId, DeviceId)) STRICT")
          // A push token reaches one user: the latest to claim it.
          << QStringLiteral("CREATE UNIQUE INDEX devices_by_push_token ON devices(FcmToken) WHERE FcmToken IS NOT NULL");
    // UNIQUE (UserId, Kind) allows a user one claim of each kind, while the two indexes below hold
    // only welcome claims to one per number and one per device. SQLite treats NULLs as distinct in
    // a unique index, so a NULL MobNo or DeviceId conflicts with nothing. Without a cascade, a
    // user who has a claim row cannot be deleted while foreign keys are enforced.
    steps << QStringLiteral("CREATE TABLE bonus_claims (Id INTEGER PRIMARY KEY,"
                            " UserId TEXT NOT NULL REFERENCES users(UserId),"
                            " Kind TEXT NOT NULL CHECK (Kind IN ('welcome', 'referral')), Amount INTEGER NOT NULL,"
                            " MobNo TEXT, DeviceId TEXT, ClaimedAt INTEGER NOT NULL, UNIQUE (UserId, Kind)) STRICT")
          << QStringLiteral("CREATE UNIQUE INDEX welcome_once_number ON bonus_claims(MobNo) WHERE Kind = 'welcome'")
          << QStringLiteral("CREATE UNIQUE INDEX welcome_once_device ON bonus_claims(DeviceId) WHERE Kind = 'welcome'");
    return steps;
}

// The pair of TId and UserId is indexed but not unique, so one user can hold several entries in a
// tournament; Reference tells them apart. FinishedAt stays 0 until something sets it.
QStringList tournamentSchema()
{
    // One row per paid entry. The tournament itself is the settings' own; the fee's ledger rows
    // carry the entry's Reference, so a refund gives back exactly what was taken.
    return {QStringLiteral("CREATE TABLE tournament_entries ("
                           " Id INTEGER PRIMARY KEY AUTOINCREMENT,"
                           " TId TEXT NOT NULL,"
                           " UserId TEXT NOT NULL REFERENCES users(UserId),"
                           " Reference TEXT NOT NULL UNIQUE,"
                           " State TEXT NOT NULL CHECK (State IN ('open', 'done', 'refunded')),"
                           " Score INTEGER NOT NULL DEFAULT 0,"
                           " CreatedAt INTEGER NOT NULL,"
                           " FinishedAt INTEGER NOT NULL DEFAULT 0)"),
            QStringLiteral("CREATE INDEX tournament_entries_by_user ON tournament_entries(TId, UserId)"),
            QStringLiteral("CREATE INDEX tournament_entries_by_score ON tournament_entries(TId, State, Score)")};
}

} // namespace

// The list is built once, on the first call, and shared from then on. Versions must rise from step
// to step. A step that has run on some file must not be edited, because that file skips it by
// number and would never get the change; append a new step instead.
const QList<Migration> &Database::migrations()
{
    static const QList<Migration> steps = {
        {1,
         QStringLiteral("users and their sign-in tokens"),
         {QStringLiteral("CREATE TABLE users ("
                         " UserId TEXT PRIMARY KEY NOT NULL,"
                         " Name TEXT NOT NULL,"
                         " CreatedAt INTEGER NOT NULL)"),
          // Only a hash of each token is kept: a copy of the file does not let anyone sign in.
          QStringLiteral("CREATE TABLE user_tokens ("
                         " TokenHash BLOB PRIMARY KEY NOT NULL,"
                         " UserId TEXT NOT NULL REFERENCES users(UserId) ON DELETE CASCADE,"
                         " CreatedAt INTEGER NOT NULL)"),
          QStringLiteral("CREATE INDEX user_tokens_by_user ON user_tokens(UserId)")}},
        {2, QStringLiteral("profile columns, the per-user Guid and referral code"), profileSchema()},
        {3, QStringLiteral("the money ledger"), ledgerSchema()},
        {4, QStringLiteral("the latest device report of each user"), deviceReportSchema()},
        {5,
         QStringLiteral("the dice records of finished games"),
         {QStringLiteral("CREATE TABLE fair_hands ("
                         " HandId TEXT PRIMARY KEY NOT NULL,"
                         " Record BLOB NOT NULL,"
                         " FinishedAt INTEGER NOT NULL)")}},
        {6, QStringLiteral("sign-in: kinds of user, device sessions, one-time codes, throttles, devices"), signInSchema()},
        {7, QStringLiteral("the entries of tournaments and their scores"), tournamentSchema()},
        {8,
         QStringLiteral("each player's result of every finished game"),
         {QStringLiteral("CREATE TABLE game_results ("
                         " HandId TEXT NOT NULL,"
                         " UserId TEXT NOT NULL REFERENCES users(UserId),"
                         " Kind TEXT NOT NULL CHECK (Kind IN ('TWO_PLAYER', 'FOUR_PLAYER', 'PRIVATE')),"
                         " Mode TEXT NOT NULL,"
                         " BetPaise INTEGER NOT NULL,"
                         " WinRank INTEGER NOT NULL,"
                         " WinPaise INTEGER NOT NULL,"
                         " FinishedAt INTEGER NOT NULL,"
                         " PRIMARY KEY (HandId, UserId))"),
          QStringLiteral("CREATE INDEX game_results_by_user ON game_results(UserId, Kind, FinishedAt)"),
          QStringLiteral("CREATE INDEX game_results_by_time ON game_results(FinishedAt)")}},
        {9,
         QStringLiteral("the operator's run-time changes: a user's own lobby layout, the run-time texts"),
         // The layout is the LobbyGames record as the codec writes it; a user who goes takes it along.
         {QStringLiteral("CREATE TABLE lobby_layouts ("
                         " UserId TEXT PRIMARY KEY NOT NULL REFERENCES users(UserId) ON DELETE CASCADE,"
                         " Layout TEXT NOT NULL,"
                         " UpdatedAt INTEGER NOT NULL) STRICT"),
          QStringLiteral("CREATE TABLE operator_texts ("
                         " Key TEXT PRIMARY KEY NOT NULL,"
                         " Text TEXT NOT NULL,"
                         " UpdatedAt INTEGER NOT NULL) STRICT")}},
    };
    return steps;
}

// Stores the two names and nothing else. The connection is added afterwards by open, so the
// destructor can also meet one whose driver did not load or whose file did not open.
Database::Database(QString connectionName, QString filePath)
    : m_connectionName(std::move(connectionName)), m_filePath(std::move(filePath))
{
}

// The inner block ends the life of the local handle before removeDatabase runs; with a handle
// still alive Qt warns that the connection is in use. Queries and handles that callers took from
// db() must be gone by then too.
Database::~Database()
{
    {
        QSqlDatabase database = db();
        if (database.isValid())
            database.close();
    }
    QSqlDatabase::removeDatabase(m_connectionName);
}

std::unique_ptr<Database> Database::open(const QString &dataDir, QString *error)
{
    return open(dataDir, migrations(), error);
}

// Does the work behind both overloads. Each early return destroys the Database created below, so
// no registered connection stays behind after a failure.
std::unique_ptr<Database> Database::open(const QString &dataDir, const QList<Migration> &steps, QString *error)
{
    const auto fail = [error](const QString &why) -> std::unique_ptr<Database> {
        if (error)
            *error = why;
        return nullptr;
    };
    // An empty path would make QDir mean the current directory, and the file would land wherever
    // the server was started.
    if (dataDir.isEmpty())
        return fail(QStringLiteral("no data folder given"));
    QDir dir(dataDir);
    if (!dir.exists()) {
        if (!QDir().mkpath(dataDir))
            return fail(QStringLiteral("cannot create the data folder %1").arg(dataDir));
        // Only a folder created here is narrowed to its owner; one that was already there keeps
        // the rights it has.
        QFile::setPermissions(dataDir, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    const QString path = dir.absoluteFilePath(QLatin1String(FileName));
    // Has to be asked before the connection opens, because opening creates the file and the answer
    // would then be true on a first start as well.
    const bool existed = QFileInfo::exists(path);

    const QString name = nextConnectionName();
    std::unique_ptr<Database> database(new Database(name, path));
    {
        // This handle lives only in the inner block. On a failed return it is destroyed before the
        // Database object, whose destructor then removes the connection with no handle left.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        if (!db.isValid())
            return fail(QStringLiteral("the SQLite driver of Qt SQL is not available"));
        db.setDatabaseName(path);
        if (!db.open())
            return fail(QStringLiteral("cannot open %1: %2").arg(path, db.lastError().text()));
    }
    // Done before the switch to WAL, since SQLite on Unix gives its side files the rights of the
    // main file.
    if (!existed)
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);

    // Declared after the Database object and therefore destroyed before it, which keeps the
    // removal in the destructor free of open handles when a step below fails.
    QSqlDatabase db = database->db();
    QString why;
    if (!exec(db, QStringLiteral("PRAGMA foreign_keys = ON"), &why) ||
        !exec(db, QStringLiteral("PRAGMA journal_mode = WAL"), &why) ||
        !exec(db, QStringLiteral("PRAGMA busy_timeout = 2000"), &why))
        return fail(QStringLiteral("cannot prepare %1: %2").arg(path, why));
    if (!database->migrate(steps, &why))
        return fail(QStringLiteral("%1: %2").arg(path, why));
    return database;
}

// A new file answers 0, so a failed read gives -1 to let migrate tell the two apart.
int Database::schemaVersion() const
{
    QSqlQuery query(db());
    if (!query.exec(QStringLiteral("PRAGMA user_version")) || !query.next())
        return -1;
    return query.value(0).toInt();
}

// Brings the file from its stored version to the end of the list. With a file at 5 and steps 1 to
// 9, steps 1 to 5 are passed over and 6 to 9 run. The error pointer is written without a check, so
// it must not be null; open passes a string of its own.
bool Database::migrate(const QList<Migration> &steps, QString *error)
{
    const int current = schemaVersion();
    if (current < 0) {
        *error = QStringLiteral("cannot read the schema version");
        return false;
    }
    // Takes the last step as the highest version. An empty list counts as 0, which accepts a new
    // file and refuses one that has already been migrated.
    const int latest = steps.isEmpty() ? 0 : steps.last().version;
    if (current > latest) {
        *error = QStringLiteral("the schema version %1 is newer than this server knows (%2)").arg(current).arg(latest);
        return false;
    }
    QSqlDatabase database = db();
    int previous = 0;
    for (const Migration &step : steps) {
        // Skipped steps are checked as well. As previous starts at 0, the first version must be at
        // least 1. The check comes as the loop reaches a step, so steps committed before a
        // misplaced one stay committed.
        if (step.version <= previous) {
            *error = QStringLiteral("schema steps are out of order at version %1").arg(step.version);
            return false;
        }
        previous = step.version;
        if (step.version <= current)
            continue;
        // The statements and the new user_version share this transaction. SQLite rolls back schema
        // changes and user_version alike, so a step that fails halfway leaves the file at the
        // version before it, and the next start tries that step again.
        if (!database.transaction()) {
            *error = QStringLiteral("cannot begin a transaction: %1").arg(database.lastError().text());
            return false;
        }
        QString why;
        bool ok = true;
        for (const QString &statement : step.statements) {
            if (!exec(database, statement, &why)) {
                ok = false;
                break;
            }
        }
        // PRAGMA takes no bound values; the version is a number of our own.
        if (ok)
            ok = exec(database, QStringLiteral("PRAGMA user_version = %1").arg(step.version), &why);
        // The commit is attempted only when the statements and the version update went through.
        if (!ok || !database.commit()) {
            // An empty text here usually means that the commit itself failed, so the reason comes
            // from the connection. It is read before the rollback, which could replace it with an
            // error of its own.
            if (why.isEmpty())
                why = database.lastError().text();
            database.rollback();
            *error = QStringLiteral("schema step %1 (%2) failed: %3").arg(step.version).arg(step.description, why);
            return false;
        }
    }
    return true;
}

} // namespace ludo::server
