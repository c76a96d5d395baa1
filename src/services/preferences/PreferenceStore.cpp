/*
 * Keeps named texts, integers and floats in an INI file through QSettings, and seals the few
 * entries that isProtected names. Values reach the settings through write, which changes them in
 * memory and then syncs the file, unless an open Batch puts the sync off until it closes. Numbers
 * are stored as texts, so their getters parse and fall back to the caller's default. A sealed text
 * carries a tag for its key, which getString uses to pick the key that opens it.
 */
#include "services/preferences/PreferenceStore.h"

#include "services/preferences/Constant.h"
#include "services/preferences/EntryCipher.h"

#include "platform/Log.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QSettings>
#include <QStandardPaths>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ludo {

namespace {

void log(const QString &text) { LUDO_LOG(QStringLiteral("PreferenceStore::") + text); }

// Which key sealed a protected value.
constexpr QLatin1StringView KeychainTag("keychain");
// Both tags are part of the stored format: renaming one would make entries already sealed under it
// read as absent.
constexpr QLatin1StringView FileTag("file");

// Creates the settings file (and its folder) empty and private before QSettings first writes it;
// Qt keeps the permissions of the file it replaces.
void createPrivateFile(const QString &path)
{
    const QFileInfo info(path);
    const QString folder = info.absolutePath();
    if (!QFileInfo::exists(folder)) {
        if (!QDir().mkpath(folder))
            return;
        // Only a folder made here is narrowed to its owner; one that already exists keeps its
        // permissions.
        QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    const QByteArray file = QFile::encodeName(info.absoluteFilePath());
    // O_EXCL makes the call succeed only when the file is new, so existing settings are never
    // touched here and fall through to the permission check.
    const int fd = ::open(file.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (fd >= 0) {
        ::close(fd);
        return;
    }
    // An existing regular file loses its group and other bits: mode 0644 has 044 set under the
    // mask 077 and becomes 0600, while 0600 has none and is left alone.
    struct stat st {};
    if (::stat(file.constData(), &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & (S_IRWXG | S_IRWXO)))
        ::chmod(file.constData(), S_IRUSR | S_IWUSR);
}

} // namespace

PreferenceStore::PreferenceStore(Options options)
    : m_options(std::move(options)), m_keys(m_options.keys)
{
    // Must come before QSettings is built on the path, so that the file is already private when
    // the first sync replaces it.
    createPrivateFile(m_options.settingsPath);
    m_settings = std::make_unique<QSettings>(m_options.settingsPath, QSettings::IniFormat);
    m_settings->setAtomicSyncRequired(true);
    if (m_settings->status() != QSettings::NoError)
        log(QStringLiteral("settings file unreadable; starting empty"));
}

// Defined here because the header only forward-declares QSettings, and unique_ptr needs the
// complete type to delete it.
PreferenceStore::~PreferenceStore() = default;

PreferenceStore::Options PreferenceStore::defaultOptions()
{
    Options options;
    options.settingsPath =
        QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/preferences.ini");
    options.keys.keyFilePath = KeyStore::defaultKeyFilePath();
    return options;
}

bool PreferenceStore::isProtected(const QString &key)
{
    // A key added here makes its values already stored in clear text read as absent, since they
    // have no key tag, until they are next set.
    return key == Constant::PK_USER_PROFILE || key == Constant::PK_USER_CRED || key == Constant::PK_USER_TOKEN ||
           key == Constant::PK_FCM_TOKEN;
}

QString PreferenceStore::getString(const QString &key, const QString &defaultValue) const
{
    const QVariant stored = m_settings->value(key);
    if (!stored.isValid())
        return defaultValue;
    QString text = stored.toString();
    // An empty text is stored unsealed even under a protected key, so it is returned before
    // looking for a tag.
    if (!isProtected(key) || text.isEmpty())
        return text;
    // Splits at the first colon only: "file:v1:AAAA" gives the source "file" and leaves "v1:AAAA"
    // for the cipher. An unknown source leaves k null, which ends in the default value.
    const qsizetype colon = text.indexOf(QLatin1Char(':'));
    const QStringView source = QStringView(text).left(colon);
    const SecretKey *k = nullptr;
    if (source == KeychainTag)
        k = m_keys.openingKey(KeyStore::Source::Keychain);
    else if (source == FileTag)
        k = m_keys.openingKey(KeyStore::Source::File);
    auto plain = k ? entry_cipher::open(*k, text.mid(colon + 1), key) : std::nullopt;
    if (!plain) {
        log(QStringLiteral("protected entry ") + key + QStringLiteral(" does not open; reads as absent"));
        return defaultValue;
    }
    return *plain;
}

void PreferenceStore::setString(const QString &key, const QString &value)
{
    // A null text clears the entry to the empty text.
    if (!isProtected(key) || value.isEmpty()) {
        write(key, value.isNull() ? QStringLiteral("") : value);
        return;
    }
    // sealingKey reports through source which key it handed out; the tag written below must name
    // that same key or the entry could not be opened again.
    KeyStore::Source source = KeyStore::Source::File;
    const SecretKey *k = m_keys.sealingKey(&source);
    const QString sealed = k ? entry_cipher::seal(*k, value, key) : QString();
    if (sealed.isNull()) {
        // Never fall back to the clear text; drop the previous value too, it is out of date.
        log(QStringLiteral("cannot protect entry ") + key + QStringLiteral("; not stored"));
        remove(key);
        return;
    }
    write(key, (source == KeyStore::Source::Keychain ? KeychainTag : FileTag) + QLatin1Char(':') + sealed);
}

qint32 PreferenceStore::getInt(const QString &key, qint32 defaultValue) const
{
    bool ok = false;
    // An absent entry becomes an empty text, which fails to parse like "12a" does, so both give
    // the default.
    const qint32 value = m_settings->value(key).toString().toInt(&ok);
    return ok ? value : defaultValue;
}

void PreferenceStore::setInt(const QString &key, qint32 value) { write(key, QString::number(value)); }

float PreferenceStore::getFloat(const QString &key, float defaultValue) const
{
    bool ok = false;
    const float value = m_settings->value(key).toString().toFloat(&ok);
    return ok ? value : defaultValue;
}

void PreferenceStore::setFloat(const QString &key, float value)
{
    // The shortest form that still reads back exactly: 0.1f widens to a double and is stored as
    // 0.10000000149011612, which toFloat turns into the same float.
    write(key, QString::number(value, 'g', QLocale::FloatingPointShortest));
}

bool PreferenceStore::contains(const QString &key) const { return m_settings->contains(key); }

void PreferenceStore::remove(const QString &key)
{
    // Does not go through write, so the file is synced at once even while a batch is open,
    // together with the writes waiting in it.
    m_settings->remove(key);
    m_settings->sync();
}

void PreferenceStore::clear()
{
    m_settings->clear();
    m_settings->sync();
    if (m_settings->status() != QSettings::NoError)
        log(QStringLiteral("settings file could not be written"));
}

void PreferenceStore::write(const QString &key, const QString &text)
{
    // The new value is in memory from here on, so a read inside a batch already sees it although
    // the file is still old.
    m_settings->setValue(key, text);
    if (m_batches > 0) {
        m_pending = true;
        return;
    }
    sync(key);
}

void PreferenceStore::sync(const QString &key)
{
    m_settings->sync();
    if (m_settings->status() != QSettings::NoError)
        log(QStringLiteral("settings file could not be written; ") + key + QStringLiteral(" kept in memory only"));
}

PreferenceStore::Batch::Batch(PreferenceStore *store) : m_store(store)
{
    // Counts rather than flags, so batches can nest. The store must outlive the batch, which keeps
    // only a plain pointer; a null store makes the batch do nothing.
    if (m_store)
        ++m_store->m_batches;
}

PreferenceStore::Batch::~Batch()
{
    // The count drops before m_pending is looked at, so every batch gives its place back. With two
    // nested, the inner one goes from 2 to 1 and returns, and the outer one reaches 0 and syncs,
    // if anything was written.
    if (!m_store || --m_store->m_batches > 0 || !m_store->m_pending)
        return;
    m_store->m_pending = false;
    m_store->sync(QStringLiteral("a batch of entries"));
}

} // namespace ludo
