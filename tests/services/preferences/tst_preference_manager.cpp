/*
 * Drives the static PreferenceManager against a real PreferenceStore in a temporary folder, so
 * records pass through an actual settings file and key file. Around a test, init() pins the day,
 * clears the hooks and attaches a store through restart(), while cleanup() detaches the manager
 * before the store it points to is destroyed. Several tests call restart() halfway to read their
 * values back through a newly built store. The table-driven tests pair a _data() function with the
 * function of the same name, which runs once per row and compares whole records, so an unintended
 * change to another field fails too.
 */
#include "services/preferences/PreferenceManager.h"

#include "platform/json/Json.h"
#include "platform/Log.h"

#include <QFile>
#include <QMetaProperty>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>

using namespace ludo;

namespace ludo::preftest {

// Stands in for the engine's seat record: the stored seat list is decoded by the caller's type.
struct Seat
{
    // Q_GADGET exposes the two properties to Qt's meta-object system without making Seat a
    // QObject, so it can still be copied and compared by value. The property names match the keys
    // of the seat list that listsAndTables() stores as text.
    Q_GADGET
    Q_PROPERTY(QString UserId MEMBER UserId)
    Q_PROPERTY(int SeatIndex MEMBER SeatIndex)
public:
    QString UserId;
    // Starts outside the range of real seats, so an index that was not decoded cannot pass for
    // seat 0.
    int SeatIndex = -1;
    bool operator==(const Seat &) const = default;
};

} // namespace ludo::preftest

using ProfileEdit = std::function<void(UserProfileModel &)>;
// addColumn() and QFETCH move values through QVariant, which needs both types known to the
// meta-type system. The macro has to stand at global scope, hence the qualified name here and the
// alias for the function type.
Q_DECLARE_METATYPE(ludo::UserProfileUpdate)
Q_DECLARE_METATYPE(ProfileEdit)

namespace {

// Baseline record for the tests. Its values are repeated as literals in the HUD and
// malformed-profile tests, so a changed figure here needs the same change there. The merge tests
// take a second copy and edit it to get the expected result.
UserProfileModel storedProfile()
{
    UserProfileModel p;
    p.Guid = QStringLiteral("g-1");
    p.LoginId = QStringLiteral("9000000001");
    p.Pin = QStringLiteral("1111");
    p.PPic = QStringLiteral("avatar_3.png");
    p.UName = QStringLiteral("rani");
    p.UserId = QStringLiteral("u-17");
    p.Name = QStringLiteral("Rani K");
    p.MobNo = QStringLiteral("9000000001");
    p.ReferredBy = QStringLiteral("REF1");
    // Starts as true so that the "unlock" row has something to change.
    p.IsProfileLock = true;
    p.CountryId = QStringLiteral("91");
    p.StateId = QStringLiteral("7");
    p.Earnings = QStringLiteral("500");
    // 10.5 has an exact binary form, so writing it as text and reading it back cannot introduce a
    // rounding difference.
    p.Coins = 10.5;
    p.GWon = QStringLiteral("12");
    p.WinR = QStringLiteral("40");
    p.TwoPWin = QStringLiteral("8");
    p.FourPWin = QStringLiteral("4");
    p.PvtTblWin = QStringLiteral("1");
    // Starts as false so that a wrongly accepted KYC text would show up as a change.
    p.IsKYC = false;
    p.userType = UserProfileModel::UserType::Registered;
    p.IsActive = true;
    // Sets a flag inside the nested record, so a LobbyGames lost on the way to the store makes the
    // whole profile compare unequal.
    p.LobbyGames.IsClassicActive = true;
    return p;
}

// Lists the properties a record declares itself, in declaration order. Starting at
// propertyOffset() leaves out those inherited from a base.
QStringList propertyNames(const QMetaObject &mo)
{
    QStringList names;
    for (int i = mo.propertyOffset(); i < mo.propertyCount(); ++i)
        names << QString::fromLatin1(mo.property(i).name());
    return names;
}

} // namespace

// Qt Test runs the private slots in declaration order, with init() before and cleanup() after each
// test function, and for table-driven tests around each row. No test can therefore rely on what an
// earlier one stored.
class PreferenceManagerTest : public QObject
{
    Q_OBJECT

private:
    // Declared before m_store, so on destruction the store goes first and the folder with its
    // files afterwards.
    std::unique_ptr<QTemporaryDir> m_dir;
    // Owned here. The manager receives a plain pointer, so it must be detached before this is
    // reset or replaced.
    std::unique_ptr<PreferenceStore> m_store;
    // The day the manager believes it is. The provider set in init() reads this member when
    // called, so a test moves time by assigning to it.
    QDate m_today{2024, 3, 9};

    // Gives the same two paths for the whole of a test, so stores built one after another share
    // both the settings and the key that opens them.
    PreferenceStore::Options options() const
    {
        PreferenceStore::Options o;
        o.settingsPath = m_dir->filePath(QStringLiteral("preferences.ini"));
        o.keys.keyFilePath = m_dir->filePath(QStringLiteral("preferences.key"));
        // Without a key service the key comes from the file above, which keeps the tests away from
        // the keychain of the user running them.
        o.keys.keyService = nullptr;
        return o;
    }

    // A new run of the application over the same files.
    void restart()
    {
        // The assignment below destroys the old store; detaching first means the manager holds no
        // pointer to it at that moment.
        PreferenceManager::setStore(nullptr);
        // The new store is built before the assignment destroys the old one, so for a moment both
        // exist over the same files.
        m_store = std::make_unique<PreferenceStore>(options());
        PreferenceManager::setStore(m_store.get());
    }

    // Reads the file past the store, to see what is really on disk. A file that cannot be opened
    // gives an empty array, in which a "does not contain" check would pass, so such checks need a
    // non-empty test first.
    QByteArray rawSettings() const
    {
        QFile file(options().settingsPath);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

private Q_SLOTS:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        // A failed check in init() makes Qt Test skip the test function, so no test runs without a
        // usable folder.
        QVERIFY(m_dir->isValid());
        m_today = QDate(2024, 3, 9);
        // Captures this and not the date, so later assignments to m_today take effect without
        // setting the provider again.
        PreferenceManager::setTodayProvider([this] { return m_today; });
        PreferenceManager::setContactStoredHook({});
        restart();
    }

    void cleanup()
    {
        // Must come before m_store.reset(), otherwise the manager would be left with a dangling
        // pointer between tests.
        PreferenceManager::setStore(nullptr);
        // The provider captures this test object, while the manager's state is static; clearing it
        // keeps the callable from outliving the object.
        PreferenceManager::setTodayProvider({});
        // The contact test installs a hook that refers to its own local variables, which are gone
        // once that function returns. The hook must not be called after that.
        PreferenceManager::setContactStoredHook({});
        m_store.reset();
        m_dir.reset();
    }

    // Each row pairs a record's meta-object with the names it must declare. The names are kept
    // exactly as spelled in the records, such as RefferCode, because a corrected spelling would be
    // a different field in the JSON.
    void recordsKeepTheirWireFieldOrder_data()
    {
        QTest::addColumn<const QMetaObject *>("record");
        QTest::addColumn<QStringList>("fields");
        QTest::newRow("UserProfileModel")
            << &UserProfileModel::staticMetaObject
            << QStringList{"Guid",     "LoginId",  "Pin",       "PPic",       "UName",         "UserId",  "Name",
                           "MobNo",    "Email",    "ReferredBy", "IsProfileLock", "CountryId", "StateId", "Earnings",
                           "Coins",    "GWon",     "WinR",      "TwoPWin",    "FourPWin",      "PvtTblWin", "IsKYC",
                           "userType", "RefferCode", "IsActive", "IsClaimedBonus", "LobbyGames", "UserToken",
                           "IsMobileVerified"};
        // The order is not regular at the end: IsTwoGoti stands before IsOneGoti, but OneGoti
        // before TwoGoti. Position is compared too, so tidying the list would fail the test.
        QTest::newRow("LobbyGames") << &LobbyGames::staticMetaObject
                                    << QStringList{"Classic",
                                                   "Turbo",
                                                   "Private",
                                                   "Offline",
                                                   "ClassicFixTime",
                                                   "Tournament",
                                                   "SholoGuti",
                                                   "IsClassicActive",
                                                   "IsTurboActive",
                                                   "IsPrivateActive",
                                                   "IsOfflineActive",
                                                   "IsClassicFixTimeActive",
                                                   "IsTournamentActive",
                                                   "IsSholoGutiActive",
                                                   "IsTwoGoti",
                                                   "IsOneGoti",
                                                   "OneGoti",
                                                   "TwoGoti"};
        QTest::newRow("LoginReqModel") << &LoginReqModel::staticMetaObject
                                       << QStringList{"MobNo", "LoginId", "Pin", "DeviceId", "DeviceToken"};
        QTest::newRow("HudDataModel") << &HudDataModel::staticMetaObject
                                      << QStringList{"Earnings", "GWon", "WinR", "TwoPWin", "FourPWin", "PvtTblWin"};
        QTest::newRow("ContactModel")
            << &ContactModel::staticMetaObject
            << QStringList{"BonusAmt",      "IsBonusLive",     "Email",         "Facebook",       "Twitter",
                           "Instagram",     "YouTube",         "Messenger",     "Telegram",       "WhatsApp",
                           "SupportContact", "TermsUrl",       "PrivacyPolicyUrl", "BaseUrl",     "GameRuleUrl",
                           "IsActive",      "Website",         "ShareLink",     "BrandName",      "TeamInfo",
                           "ClassicRuleUrl", "TurboRuleUrl",   "TimerRuleUrl",  "ClassicVideoUrl", "TurboVideoUrl",
                           "TimerVideoUrl", "TournamentVideoUrl"};
        QTest::newRow("GameRulesModel") << &GameRulesModel::staticMetaObject << QStringList{"GameMode", "GameRules"};
        QTest::newRow("GiftModel") << &GiftModel::staticMetaObject << QStringList{"Id", "Name", "Pic", "Cost"};
        QTest::newRow("BannerDataModel") << &BannerDataModel::staticMetaObject << QStringList{"Id", "Url", "Img"};
    }

    // Comparing the whole lists checks names, number and position at once. A property that is
    // added, renamed or moved fails its row until the table is changed with it.
    void recordsKeepTheirWireFieldOrder()
    {
        QFETCH(const QMetaObject *, record);
        QFETCH(QStringList, fields);
        QCOMPARE(propertyNames(*record), fields);
    }

    void profileTravelsWithTypeByName()
    {
        const UserProfileModel profile = storedProfile();
        PreferenceManager::SetUserProfile(profile);
        // The getter returns an optional; wrapping the expected profile gives QCOMPARE the same
        // type on both sides.
        QCOMPARE(PreferenceManager::GetUserProfile(), std::optional<UserProfileModel>(profile));
        // Looks at the JSON form itself: the enum has to be written by its name, which the round
        // trip above would not reveal.
        const QJsonObject object = json::toObject(profile);
        QCOMPARE(object.value(QLatin1String("userType")).toString(), QStringLiteral("Registered"));
        // A server record gives the type as a number.
        auto fromServer = json::read<UserProfileModel>("{\"UserId\":\"u-2\",\"userType\":1,\"Coins\":12.25}");
        // Stops here if decoding failed, since the next checks dereference the optional.
        QVERIFY(fromServer);
        // The text holds the number 1, the stored form holds "Registered"; reading has to accept
        // both and arrive at the same value.
        QCOMPARE(fromServer->userType, UserProfileModel::UserType::Registered);
        // The text has no LobbyGames key, so the nested record must keep its default state and not
        // make the read fail.
        QCOMPARE(fromServer->LobbyGames, LobbyGames{});
    }

    // Follows the marker behind GetDefaultSetting() through three starts: the first applies the
    // defaults, the second finds the marker and leaves the user's choices alone, the third comes
    // after the store was erased and applies them again.
    void firstStartAppliesDefaultsOnce()
    {
        QVERIFY(!PreferenceManager::GetDefaultSetting());
        // Before the defaults are applied, background audio reads as off. The "on" seen further
        // down is therefore a stored value and not a fallback of the getter.
        QVERIFY(!PreferenceManager::GetBackgroundAudioStatus());
        PreferenceManager::InitDefaultSetting();
        QVERIFY(PreferenceManager::GetBackgroundAudioStatus());
        QVERIFY(PreferenceManager::GetAudioStatus());
        QVERIFY(!PreferenceManager::GetVibrationStatus());
        QVERIFY(PreferenceManager::GetChatStatus());
        QVERIFY(PreferenceManager::GetDefaultSetting());

        // Turns the four switches to the opposite of their defaults, so defaults applied a second
        // time would show in whichever switch they overwrote.
        PreferenceManager::SetAudioStatus(EnableStatus::DISABLE);
        PreferenceManager::SetBackgroundAudioStatus(EnableStatus::DISABLE);
        PreferenceManager::SetVibrationStatus(EnableStatus::ENABLE);
        PreferenceManager::SetChatStatus(EnableStatus::DISABLE);
        restart();
        PreferenceManager::InitDefaultSetting();
        QVERIFY(!PreferenceManager::GetAudioStatus());
        QVERIFY(!PreferenceManager::GetBackgroundAudioStatus());
        QVERIFY(PreferenceManager::GetVibrationStatus());
        QVERIFY(!PreferenceManager::GetChatStatus());

        // Erasing the store means the next start defaults again.
        PreferenceManager::DeleteAll();
        restart();
        // Erasing takes the marker with it; if it stayed, the next InitDefaultSetting() would do
        // nothing and the switches would read as off.
        QVERIFY(!PreferenceManager::GetDefaultSetting());
        PreferenceManager::InitDefaultSetting();
        QVERIFY(PreferenceManager::GetAudioStatus());
        // Vibration was switched on before the erase, so reading it as off shows that the old
        // choice is gone.
        QVERIFY(!PreferenceManager::GetVibrationStatus());
    }

    // Each row gives a partial update and an edit that turns the baseline into the expected
    // profile. An edit with an empty body means that the update must leave the stored profile
    // exactly as it was.
    void updateUserProfileMerges_data()
    {
        QTest::addColumn<UserProfileUpdate>("changes");
        QTest::addColumn<ProfileEdit>("expected");
        // Blank but not empty. It separates the fields that ignore white space, such as Earnings,
        // from those that accept it, such as MobNo.
        const QString blank = QStringLiteral("   ");
        // An empty text that is not null, unlike a default QString, so a check for null alone
        // would let it through.
        const QString empty = QStringLiteral("");

        // Designated initialisers name the fields to change; the others keep their "not given"
        // default. They have to follow the declaration order of UserProfileUpdate, which C++
        // requires.
        QTest::newRow("only pin") << UserProfileUpdate{.Pin = QStringLiteral("2222")}
                                  << ProfileEdit([](UserProfileModel &p) { p.Pin = QStringLiteral("2222"); });
        QTest::newRow("white space earnings") << UserProfileUpdate{.Earnings = blank} << ProfileEdit([](auto &) {});
        QTest::newRow("empty texts") << UserProfileUpdate{.PPic = empty, .UName = empty, .Coins = empty,
                                                          .IsKYC = empty, .MobNo = empty, .ReferredBy = empty}
                                     << ProfileEdit([](auto &) {});
        QTest::newRow("coins") << UserProfileUpdate{.Coins = QStringLiteral("250.75")}
                               << ProfileEdit([](UserProfileModel &p) { p.Coins = 250.75; });
        // The text must be refused as a whole: the stored 10.5 stays and the leading 12 is not
        // taken.
        QTest::newRow("coins not a number") << UserProfileUpdate{.Coins = QStringLiteral("12abc")}
                                            << ProfileEdit([](auto &) {});
        // The update carries this flag as text, so it has to be parsed before it reaches the
        // boolean in the profile.
        QTest::newRow("kyc approved") << UserProfileUpdate{.IsKYC = QStringLiteral("true")}
                                      << ProfileEdit([](UserProfileModel &p) { p.IsKYC = true; });
        QTest::newRow("kyc not a boolean") << UserProfileUpdate{.IsKYC = QStringLiteral("yes")}
                                           << ProfileEdit([](auto &) {});
        // Mobile number and referral code only skip null or empty texts.
        QTest::newRow("blank mobile number taken") << UserProfileUpdate{.MobNo = blank}
                                                   << ProfileEdit([blank](UserProfileModel &p) { p.MobNo = blank; });
        // An explicit false must count as a change, while a lock left out must not: the "only pin"
        // row expects the lock to stay true.
        QTest::newRow("unlock") << UserProfileUpdate{.IsProfileLock = false}
                                << ProfileEdit([](UserProfileModel &p) { p.IsProfileLock = false; });
        QTest::newRow("profile edit answer")
            << UserProfileUpdate{.PPic = QStringLiteral("https://pics.example/u17.jpg"),
                                 .UName = QStringLiteral("rani_k"),
                                 .CountryId = QStringLiteral("92"),
                                 .Name = QStringLiteral("Rani Kumari"),
                                 .StateId = QStringLiteral("8"),
                                 .MobNo = QStringLiteral("9000000002"),
                                 .ReferredBy = QStringLiteral("REF2"),
                                 .IsProfileLock = true}
            << ProfileEdit([](UserProfileModel &p) {
                   // The update also sets IsProfileLock, but the baseline is already locked, so
                   // that field needs no line here.
                   p.PPic = QStringLiteral("https://pics.example/u17.jpg");
                   p.UName = QStringLiteral("rani_k");
                   p.CountryId = QStringLiteral("92");
                   p.Name = QStringLiteral("Rani Kumari");
                   p.StateId = QStringLiteral("8");
                   p.MobNo = QStringLiteral("9000000002");
                   p.ReferredBy = QStringLiteral("REF2");
               });
        // The six figures shown in the HUD, with a different value for each, so two fields swapped
        // during the merge cannot go unnoticed.
        QTest::newRow("statistics") << UserProfileUpdate{.Earnings = QStringLiteral("900"), .GWon = QStringLiteral("13"),
                                                         .WinR = QStringLiteral("41"), .TwoPWin = QStringLiteral("9"),
                                                         .FourPWin = QStringLiteral("5"), .PvtTblWin = QStringLiteral("2")}
                                    << ProfileEdit([](UserProfileModel &p) {
                                           p.Earnings = QStringLiteral("900");
                                           p.GWon = QStringLiteral("13");
                                           p.WinR = QStringLiteral("41");
                                           p.TwoPWin = QStringLiteral("9");
                                           p.FourPWin = QStringLiteral("5");
                                           p.PvtTblWin = QStringLiteral("2");
                                       });
    }

    // Stores the baseline, applies the row's update through the manager, then works out the
    // expected profile on a separate copy and compares the two.
    void updateUserProfileMerges()
    {
        QFETCH(UserProfileUpdate, changes);
        QFETCH(ProfileEdit, expected);
        // The merge needs a stored profile to start from; without one the update is dropped, as
        // updateWithoutProfileStoresNothing() shows.
        PreferenceManager::SetUserProfile(storedProfile());
        PreferenceManager::UpdateUserProfile(changes);

        UserProfileModel want = storedProfile();
        expected(want);
        QCOMPARE(PreferenceManager::GetUserProfile(), std::optional<UserProfileModel>(want));
        // The HUD copy follows the merged profile.
        const HudDataModel hud = PreferenceManager::GetHudData();
        // Also for rows that change no figure, the HUD copy must agree with the stored profile.
        QCOMPARE(hud.Earnings, want.Earnings);
        QCOMPARE(hud.GWon, want.GWon);
        QCOMPARE(hud.PvtTblWin, want.PvtTblWin);
    }

    // An update has nothing to merge into here. Creating a profile from it would leave a record
    // with a PIN but no user id.
    void updateWithoutProfileStoresNothing()
    {
        PreferenceManager::UpdateUserProfile({.Pin = QStringLiteral("2222")});
        QCOMPARE(PreferenceManager::GetUserProfile(), std::nullopt);
    }

    void storingAProfileRewritesHudData()
    {
        PreferenceManager::SetUserProfile(storedProfile());
        // Filled with literals instead of being copied from the profile, so the test does not
        // repeat the copying it is meant to check.
        HudDataModel first;
        first.Earnings = QStringLiteral("500");
        first.GWon = QStringLiteral("12");
        first.WinR = QStringLiteral("40");
        first.TwoPWin = QStringLiteral("8");
        first.FourPWin = QStringLiteral("4");
        first.PvtTblWin = QStringLiteral("1");
        QCOMPARE(PreferenceManager::GetHudData(), first);

        // A later profile with fewer figures replaces the copy; nothing of the old one remains.
        PreferenceManager::SetUserProfile(QStringLiteral("{\"UserId\":\"u-17\",\"GWon\":\"13\",\"userType\":\"Registered\"}"));
        // The second profile carries just GWon, so the other five figures must be back at their
        // defaults. A merged copy would still show the Earnings of "500".
        HudDataModel second;
        second.GWon = QStringLiteral("13");
        QCOMPARE(PreferenceManager::GetHudData(), second);
        // The HUD entry is plain text for the room join; the profile is not.
        QVERIFY(rawSettings().contains("HudData"));
    }

    // Tries two kinds of bad text: the first does not parse at all, the second is valid JSON but
    // an array where an object is needed. Neither may replace the stored record.
    void malformedProfileKeepsTheStoredOne()
    {
        PreferenceManager::SetUserProfile(storedProfile());
        PreferenceManager::SetUserProfile(QStringLiteral("{not json"));
        PreferenceManager::SetUserProfile(QStringLiteral("[]"));
        QCOMPARE(PreferenceManager::GetUserProfile(), std::optional<UserProfileModel>(storedProfile()));
        // Storing a profile also rewrites the HUD entry, so a rejected text must leave that copy
        // alone as well.
        QCOMPARE(PreferenceManager::GetHudData().Earnings, QStringLiteral("500"));
    }

    // Fixes what callers get on an empty store. Some getters answer "none" and others a default
    // value, and callers depend on which of the two they have to handle.
    void absentEntriesReadAsNoneOrEmpty()
    {
        QCOMPARE(PreferenceManager::GetUserProfile(), std::nullopt);
        QCOMPARE(PreferenceManager::GetLoginCred(), std::nullopt);
        QCOMPARE(PreferenceManager::GetTableInfo(), std::nullopt);
        QCOMPARE(PreferenceManager::GetPlayersGameData<preftest::Seat>(), std::nullopt);
        QCOMPARE(PreferenceManager::GetGiftList(), std::nullopt);
        QCOMPARE(PreferenceManager::GetTournamentId(), std::nullopt);
        // Rules and banners come back as an empty list, while the gift list above comes back as
        // none; the two forms are not interchangeable for callers.
        QVERIFY(PreferenceManager::GetGameRules().isEmpty());
        QVERIFY(PreferenceManager::GetBannerData().isEmpty());
        QCOMPARE(PreferenceManager::GetContactUsData(), ContactModel{});
        QCOMPARE(PreferenceManager::GetHudData(), HudDataModel{});
        QCOMPARE(PreferenceManager::GetUserToken(), QString());
        QCOMPARE(PreferenceManager::GetFcmToken(), QString());
        QCOMPARE(PreferenceManager::GetLocationStatus(), 0);
        QCOMPARE(PreferenceManager::GetScaleRatio(), 0.0f);
        QVERIFY(!PreferenceManager::GetDeviceRootStatus());
        // Off, because InitDefaultSetting() has not run in this test; the default of "on" exists
        // only once it has been written.
        QVERIFY(!PreferenceManager::GetAudioStatus());
    }

    void withoutStoreNothingBreaks()
    {
        // Detaches the manager while m_store itself stays alive, so it can be attached again
        // below.
        PreferenceManager::setStore(nullptr);
        PreferenceManager::SetUserProfile(storedProfile());
        PreferenceManager::InitDefaultSetting();
        PreferenceManager::SetNoticeCounter();
        QCOMPARE(PreferenceManager::GetUserProfile(), std::nullopt);
        QVERIFY(!PreferenceManager::GetAudioStatus());
        // With no date to be read, the badge counts as not yet seen, even straight after
        // SetNoticeCounter().
        QVERIFY(PreferenceManager::GetNoticeCounter());
        PreferenceManager::setStore(m_store.get());
        // The store is still empty after being attached again: writes made without a store are
        // dropped, not kept for later.
        QCOMPARE(PreferenceManager::GetUserProfile(), std::nullopt);
    }

    void credentialsAndReset()
    {
        LoginReqModel cred;
        cred.MobNo = QStringLiteral("9000000001");
        cred.Pin = QStringLiteral("482913");
        PreferenceManager::SaveLoginCred(cred);
        QCOMPARE(PreferenceManager::GetLoginCred(), std::optional<LoginReqModel>(cred));

        // Logout stores an absent record.
        PreferenceManager::SaveLoginCred(std::nullopt);
        QCOMPARE(PreferenceManager::GetLoginCred(), std::nullopt);

        PreferenceManager::SaveLoginCred(cred);
        PreferenceManager::SetUserProfile(storedProfile());
        // Stored so that the reset has something it must leave in place.
        PreferenceManager::SetTableInfo(TableInfoModel{});
        PreferenceManager::ResetUserProfile();
        QCOMPARE(PreferenceManager::GetLoginCred(), std::nullopt);
        QCOMPARE(PreferenceManager::GetUserProfile(), std::nullopt);
        // The reset reaches the credentials and the profile but not the table record.
        QVERIFY(PreferenceManager::GetTableInfo());
    }

    // Uses unusual values that would not turn up in the file by accident, then searches the raw
    // bytes for them. Profile, credentials and both tokens are written, and the PIN is written
    // twice by different routes.
    void settingsFileHoldsNoSecretInTheClear()
    {
        UserProfileModel profile = storedProfile();
        profile.Pin = QStringLiteral("739164");
        profile.UName = QStringLiteral("Zorblax");
        profile.Name = QStringLiteral("Quenby Vellacott");
        profile.MobNo = QStringLiteral("9876501234");
        profile.Email = QStringLiteral("quenby@mail.example");
        profile.Guid = QStringLiteral("guid-6f1e2d");
        PreferenceManager::SetUserProfile(profile);
        LoginReqModel cred;
        cred.MobNo = QStringLiteral("9123456780");
        cred.Pin = QStringLiteral("552817");
        cred.DeviceToken = QStringLiteral("devtoken-ab12");
        PreferenceManager::SaveLoginCred(cred);
        PreferenceManager::SetUserToken(QStringLiteral("usertoken-cd34"));
        PreferenceManager::SetFcmToken(QStringLiteral("fcmtoken-ef56"));
        // Goes through the merge path, which stores the profile anew. Both the first PIN and this
        // one are searched for below.
        PreferenceManager::UpdateUserProfile({.Pin = QStringLiteral("661034")});

        const QByteArray raw = rawSettings();
        // An empty or unreadable file would let the searches below pass without proving anything.
        QVERIFY(!raw.isEmpty());
        // The last two patterns look for a field name instead of a value: once in plain JSON
        // quotes and once with the closing quote escaped, as JSON text looks inside an INI value.
        for (const char *secret : {"739164", "661034", "Zorblax", "Quenby", "9876501234", "quenby@mail", "guid-6f1e2d",
                                   "9123456780", "552817", "devtoken", "usertoken", "fcmtoken", "\"Pin\"", "Pin\\\""})
            QVERIFY2(!raw.contains(secret), secret);

        restart();
        // Shows that the values missing from the raw file were kept in sealed form and not simply
        // lost. The PIN must be the merged one, 661034.
        QCOMPARE(PreferenceManager::GetUserProfile()->Pin, QStringLiteral("661034"));
        QCOMPARE(PreferenceManager::GetLoginCred(), std::optional<LoginReqModel>(cred));
        QCOMPARE(PreferenceManager::GetUserToken(), QStringLiteral("usertoken-cd34"));
    }

    void noticeBadgeOncePerDay()
    {
        // No date has been stored yet, so the badge is due.
        QVERIFY(PreferenceManager::GetNoticeCounter());
        PreferenceManager::SetNoticeCounter();
        QVERIFY(!PreferenceManager::GetNoticeCounter());
        // The date is kept as day, month and year without separators: 9 March 2024 becomes
        // 09032024.
        QCOMPARE(m_store->getString(PreferenceManager::KEY_NOTICE_DATE), QStringLiteral("09032024"));
        restart();
        QVERIFY(!PreferenceManager::GetNoticeCounter());
        // Moves to 10 March 2024 without a restart, so the manager has to ask the provider again
        // at each check.
        m_today = m_today.addDays(1);
        QVERIFY(PreferenceManager::GetNoticeCounter());
        PreferenceManager::SetNoticeCounter();
        QVERIFY(!PreferenceManager::GetNoticeCounter());
        // Any other day, earlier ones too, shows the badge again.
        m_today = QDate(2023, 3, 10);
        // The stored date is now 10 March 2024. This day has the same day and month and differs
        // just in the year, so a comparison that ignored the year would hide the badge.
        QVERIFY(PreferenceManager::GetNoticeCounter());
    }

    void tournamentId()
    {
        PreferenceManager::SetTournamentId(QStringLiteral("T-42"));
        QCOMPARE(PreferenceManager::GetTournamentId(), std::optional<QString>(QStringLiteral("T-42")));
        PreferenceManager::ResetTournamentId();
        QCOMPARE(PreferenceManager::GetTournamentId(), std::nullopt);
        // Storing a null text has the same outcome as a reset: the getter reports no id, not an
        // empty one.
        PreferenceManager::SetTournamentId(QString());
        QCOMPARE(PreferenceManager::GetTournamentId(), std::nullopt);
    }

    void contactDataIsStoredReserializedThenAnnounced()
    {
        // The hook below refers to these locals; it counts the calls and keeps the last record it
        // was given.
        int calls = 0;
        ContactModel announced;
        PreferenceManager::setContactStoredHook([&](const ContactModel &c) {
            ++calls;
            announced = c;
            // The record is in the store by the time the hook runs.
            QCOMPARE(PreferenceManager::GetContactUsData(), c);
        });
        PreferenceManager::SetContactUsData(
            QStringLiteral("{\"BrandName\":\"Brand\",\"ShareLink\":\"https://share.example\",\"BonusAmt\":25,\"Extra\":\"dropped\"}"));
        // One successful store announces once.
        QCOMPARE(calls, 1);
        QCOMPARE(announced.BrandName, QStringLiteral("Brand"));
        // The JSON holds the whole number 25, which has to arrive in a floating-point field.
        QCOMPARE(announced.BonusAmt, 25.0);
        const QString stored = m_store->getString(Constant::KEY_CONTACT_US_DATA);
        // The text is decoded into the record and written out again, so a key unknown to the
        // record does not reach the store.
        QVERIFY(!stored.contains(QLatin1String("Extra")));
        QCOMPARE(stored, QString::fromUtf8(json::write(announced)));

        // Text that cannot be decoded must neither call the hook nor disturb the stored record;
        // the count stays at 1.
        PreferenceManager::SetContactUsData(QStringLiteral("oops"));
        QCOMPARE(calls, 1);
        QCOMPARE(PreferenceManager::GetContactUsData(), announced);
    }

    void listsAndTables()
    {
        // The second rule holds commas and quotation marks, which have a meaning of their own in
        // JSON and in an INI file and must come back unchanged.
        const QList<GameRulesModel> rules{{QStringLiteral("CLASSIC"), QStringLiteral("Bring all four home.")},
                                          {QStringLiteral("TURBO"), QStringLiteral("Fast, \"quoted\", rules")}};
        PreferenceManager::SetGameRules(rules);
        QCOMPARE(PreferenceManager::GetGameRules(), rules);

        PreferenceManager::SetGiftList(QStringLiteral("[{\"Id\":\"1\",\"Name\":\"Rose\",\"Pic\":\"https://p/rose.png\",\"Cost\":\"5\"}]"));
        QCOMPARE(PreferenceManager::GetGiftList()->size(), 1);
        QCOMPARE(PreferenceManager::GetGiftList()->first().Cost, QStringLiteral("5"));
        PreferenceManager::ClearGiftList();
        // A cleared gift list reads as none, the same as one that was never stored.
        QCOMPARE(PreferenceManager::GetGiftList(), std::nullopt);

        PreferenceManager::SetBannerData(QStringLiteral("[{\"Id\":\"b1\",\"Url\":\"https://x\",\"Img\":\"https://i\"},{\"Id\":\"b2\"}]"));
        QCOMPARE(PreferenceManager::GetBannerData().size(), 2);
        // The second banner has just an Id. Missing keys leave their fields at the defaults and do
        // not cost the entry its place in the list.
        QCOMPARE(PreferenceManager::GetBannerData().at(1).Id, QStringLiteral("b2"));
        PreferenceManager::ClearBannerData();
        QVERIFY(PreferenceManager::GetBannerData().isEmpty());

        TableInfoModel table;
        table.gameType = GameType::COMPUTER;
        table.MaxPlayer = 2;
        table.BetAmount = 10;
        PreferenceManager::SetTableInfo(table);
        QCOMPARE(PreferenceManager::GetTableInfo(), std::optional<TableInfoModel>(table));

        PreferenceManager::SetPlayersGameData(QStringLiteral("[{\"UserId\":\"a\",\"SeatIndex\":0},{\"UserId\":\"b\",\"SeatIndex\":2}]"));
        // The caller picks the element type, so the manager can store the seats as text without
        // knowing their structure.
        const auto seats = PreferenceManager::GetPlayersGameData<preftest::Seat>();
        QVERIFY(seats);
        QCOMPARE(seats->size(), 2);
        QCOMPARE(seats->at(1).SeatIndex, 2);

        // 1.375 is 1 + 1/4 + 1/8, which a float holds exactly, so the value can be compared after
        // the trip through the file.
        PreferenceManager::SetScaleRatio(1.375f);
        PreferenceManager::SetLocationStatus(1);
        PreferenceManager::SetDeviceRootStatus(true);
        restart();
        QCOMPARE(PreferenceManager::GetScaleRatio(), 1.375f);
        QCOMPARE(PreferenceManager::GetLocationStatus(), 1);
        QVERIFY(PreferenceManager::GetDeviceRootStatus());
        // Written at the start of the test, so the rules must also have survived the later writes
        // and the restart.
        QCOMPARE(PreferenceManager::GetGameRules(), rules);
    }

    // These flags are static and live for the whole process, not in the store. Each is first set
    // to the opposite of its starting value, so one that resetRunFlags() forgot would fail: four
    // must end up true and five false.
    void runFlagsReset()
    {
        Constant::IsKycOnDeposit = false;
        Constant::IsLobbyConnectionInitialized = true;
        Constant::IsFun = false;
        Constant::IsFromPlaystore = false;
        Constant::IsNewUserClassic = true;
        Constant::IsNewUserTurbo = true;
        Constant::IsNewUserTimer = true;
        Constant::IsNewUserTournament = true;
        Constant::IsShowNotice = false;
        Constant::resetRunFlags();
        QVERIFY(Constant::IsKycOnDeposit);
        QVERIFY(!Constant::IsLobbyConnectionInitialized);
        QVERIFY(Constant::IsFun);
        QVERIFY(Constant::IsFromPlaystore);
        QVERIFY(!Constant::IsNewUserClassic && !Constant::IsNewUserTurbo && !Constant::IsNewUserTimer &&
                !Constant::IsNewUserTournament);
        QVERIFY(Constant::IsShowNotice);
    }
};

// Supplies a main() with a QCoreApplication, so the tests need no display. The include below is
// required because the Q_OBJECT class is defined in a source file and not in a header.
QTEST_GUILESS_MAIN(PreferenceManagerTest)
#include "tst_preference_manager.moc"
