#pragma once

#include "platform/keystore/KeyStore.h"

#include <QString>
#include <QStringList>

#include <memory>

class QSettings;

namespace ludo {

// The per-installation key-value store under the preferences: texts, 32-bit integers and floats
// in an INI file. Every write is synced at once; Qt writes the file to a temporary and renames
// it over the old one, so a crash mid-write leaves the previous contents. The file is created
// readable by the user only.
//
// Entries that carry credentials (the profile with its PIN, the sign-in record, the tokens) are
// sealed with AES-256-GCM under a key from KeyStore before they reach the file, stored as
// "<key source>:v1:<base64>"; one that does not open (damaged, tampered with, written under
// another key) reads as absent. Without a key such entries are not written at all rather than
// written in the clear.
class PreferenceStore
{
public:
    struct Options
    {
        QString settingsPath;
        KeyStore::Options keys;
    };

    explicit PreferenceStore(Options options);
    ~PreferenceStore();
    PreferenceStore(const PreferenceStore &) = delete;
    PreferenceStore &operator=(const PreferenceStore &) = delete;

    // Options for the installation's data folder.
    static Options defaultOptions();
    static bool isProtected(const QString &key);

    QString getString(const QString &key, const QString &defaultValue = {}) const;
    void setString(const QString &key, const QString &value);
    qint32 getInt(const QString &key, qint32 defaultValue = 0) const;
    void setInt(const QString &key, qint32 value);
    float getFloat(const QString &key, float defaultValue = 0.0f) const;
    void setFloat(const QString &key, float value);

    bool contains(const QString &key) const;
    void remove(const QString &key);
    // Erases every entry (the key stays, so later entries can still be read back).
    void clear();

    // While a batch is open, writes wait and the file is written once when the last batch closes:
    // each write alone rewrites and syncs the whole file.
    class Batch
    {
    public:
        explicit Batch(PreferenceStore *store);
        ~Batch();
        Batch(const Batch &) = delete;
        Batch &operator=(const Batch &) = delete;

    private:
        PreferenceStore *m_store;
    };

    QString settingsPath() const { return m_options.settingsPath; }

private:
    void write(const QString &key, const QString &text);
    void sync(const QString &key);

    int m_batches = 0;
    bool m_pending = false;

    Options m_options;
    std::unique_ptr<QSettings> m_settings;
    // Keeps the keys while the store is open: every protected read and write needs one, and
    // asking the key service each time would block the main thread each time.
    mutable KeyStore m_keys;
};

} // namespace ludo
