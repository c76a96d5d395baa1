/*
 * Hands out the key that seals or opens values, asking the key service first where there is one
 * and otherwise using a 32-byte key file. sealingKey moves m_keychainState on from Unknown by a
 * query and, when the entry is missing, by creating one; unless that ends in Present it goes on to
 * fileKey. openingKey shares the query but creates nothing. A failed or timed-out service leaves
 * the state at Unavailable for the life of the store, while the key file is tried again on later
 * calls until m_fileKey is set. Returned pointers belong to the store and die with it.
 */
#include "platform/keystore/KeyStore.h"

#include "platform/Log.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <openssl/crypto.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ludo {

namespace {

void log(const QString &text) { LUDO_LOG(QStringLiteral("KeyStore::") + text); }

// Reads the global errno, so call it before any other call that may change it.
QString errnoText() { return QString::fromLocal8Bit(std::strerror(errno)); }

// Key bytes on their way to or from the key service may sit in one implicitly shared buffer (the
// service's copy and ours). Wiping through data() would detach and wipe a fresh copy only, so the
// shared buffer itself is wiped, once nobody reads it any more.
void wipeShared(const QByteArray &bytes)
{
    OPENSSL_cleanse(const_cast<char *>(bytes.constData()), size_t(bytes.size()));
}

// ---- key file -----------------------------------------------------------------------------

bool readExactly(int fd, unsigned char *buffer, size_t size)
{
    size_t done = 0;
    while (done < size) {
        // One read may deliver less than asked: if 20 of 32 bytes arrive, the next round asks for
        // 12 at offset 20. EINTR only means a signal came first, so it is retried.
        const ssize_t n = ::read(fd, buffer + done, size - done);
        if (n < 0 && errno == EINTR)
            continue;
        // Zero is the end of the file, which here means fewer bytes than the caller needs.
        if (n <= 0)
            return false;
        done += size_t(n);
    }
    return true;
}

bool writeAll(int fd, const unsigned char *buffer, size_t size)
{
    size_t done = 0;
    while (done < size) {
        const ssize_t n = ::write(fd, buffer + done, size - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += size_t(n);
    }
    return true;
}

// Flushes the directory entry itself, since fsync on a file does not promise that its name
// survives a power loss. Best effort: a failure is not reported, as the key is already in place.
void syncFolder(const QByteArray &folder)
{
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// The split decides what fileKey may do: Missing and Corrupt let it create a key when asked to,
// while Refused leaves whatever is at the path untouched. Corrupt stands for a wrong size or an
// incomplete read.
enum class FileState { Ok, Missing, Corrupt, Refused };

FileState readKeyFile(const QByteArray &path, std::unique_ptr<SecretKey> &key)
{
    // With O_NOFOLLOW a symbolic link at the path fails to open and ends as Refused, not Missing,
    // so no key is created in its place.
    const int fd = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT)
            return FileState::Missing;
        log(QStringLiteral("key file unreadable: ") + errnoText());
        return FileState::Refused;
    }
    struct stat st {};
    // The checks use the open descriptor, so they describe the very file that is read below, even
    // if the name is pointed elsewhere meanwhile.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) {
        log(QStringLiteral("key file is not a regular file of this user; not used"));
        ::close(fd);
        return FileState::Refused;
    }
    // Mode 0640 leaves 040 under this mask and is set to 0600; 0600 leaves 0 and is not touched.
    // The key is still used afterwards.
    if (st.st_mode & (S_IRWXG | S_IRWXO)) {
        log(QStringLiteral("key file was accessible to others; access narrowed to the user"));
        ::fchmod(fd, S_IRUSR | S_IWUSR);
    }
    if (st.st_size != SecretKey::Size) {
        ::close(fd);
        return FileState::Corrupt;
    }
    unsigned char buffer[SecretKey::Size];
    const bool ok = readExactly(fd, buffer, sizeof buffer);
    ::close(fd);
    if (ok)
        key = SecretKey::fromBytes(QByteArrayView(buffer, sizeof buffer));
    // The stack copy is wiped on success and failure alike, since even a partial read may have
    // left key bytes in it.
    OPENSSL_cleanse(buffer, sizeof buffer);
    return ok ? FileState::Ok : FileState::Corrupt;
}

// Writes a fresh key to a private temporary file (mkstemp creates it 0600, so it is never
// readable by others, whatever the umask) and then puts it in place in one step: link() when no
// key may be overwritten (another process could have created one meanwhile), rename() when a
// damaged one is replaced.
std::unique_ptr<SecretKey> createKeyFile(const QByteArray &path, bool replace)
{
    auto key = SecretKey::random();
    if (!key)
        return nullptr;
    // The temporary name lies in the same folder as the key file because link() and rename()
    // cannot cross file systems. mkstemp writes the chosen letters over the X's, so temp holds the
    // real name afterwards.
    QByteArray temp = path + ".XXXXXX";
    const int fd = ::mkstemp(temp.data());
    if (fd < 0) {
        log(QStringLiteral("cannot create key file: ") + errnoText());
        return nullptr;
    }
    ::fchmod(fd, S_IRUSR | S_IWUSR);
    // The bytes must reach the disk before the final name exists; otherwise a crash could leave
    // that name on an empty or partial file.
    const bool written = writeAll(fd, key->data(), SecretKey::Size) && ::fsync(fd) == 0;
    ::close(fd);
    if (!written) {
        log(QStringLiteral("cannot write key file: ") + errnoText());
        ::unlink(temp.constData());
        return nullptr;
    }
    if (replace) {
        if (::rename(temp.constData(), path.constData()) != 0) {
            log(QStringLiteral("cannot replace key file: ") + errnoText());
            ::unlink(temp.constData());
            return nullptr;
        }
    } else {
        const bool linked = ::link(temp.constData(), path.constData()) == 0;
        // Saved at once because the unlink below may overwrite errno, and the EEXIST test depends
        // on it.
        const int linkErrno = errno;
        ::unlink(temp.constData());
        if (!linked) {
            // Another process won the race. Its key is adopted and ours dropped, so both seal with
            // the same key.
            if (linkErrno == EEXIST) {
                std::unique_ptr<SecretKey> existing;
                return readKeyFile(path, existing) == FileState::Ok ? std::move(existing) : nullptr;
            }
            errno = linkErrno;
            log(QStringLiteral("cannot create key file: ") + errnoText());
            return nullptr;
        }
    }
    syncFolder(QFile::encodeName(QFileInfo(QFile::decodeName(path)).absolutePath()));
    return key;
}

} // namespace

KeyStore::KeyStore(Options options) : m_options(std::move(options)) {}

KeyStore::~KeyStore() = default;

QString KeyStore::defaultKeyFilePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/preferences.key");
}

// Tests the states in sequence, not as alternatives, because each step can change the state for
// the next: Unknown may become Missing, and Missing becomes Present or Unavailable. source is set
// even when the file yields no key and nullptr is returned.
const SecretKey *KeyStore::sealingKey(Source *source)
{
    if (m_options.keyService) {
        if (m_keychainState == State::Unknown)
            queryKeychain();
        if (m_keychainState == State::Missing)
            createKeychainKey();
        if (m_keychainState == State::Present) {
            *source = Source::Keychain;
            return m_keychainKey.get();
        }
    }
    *source = Source::File;
    return fileKey(true);
}

const SecretKey *KeyStore::openingKey(Source source)
{
    if (source == Source::File)
        return fileKey(false);
    if (!m_options.keyService)
        return nullptr;
    if (m_keychainState == State::Unknown)
        queryKeychain();
    // Missing is left as it is, so a later sealingKey can create the entry without a second query.
    return m_keychainState == State::Present ? m_keychainKey.get() : nullptr;
}

void KeyStore::queryKeychain()
{
    KeyService::Answer answer = m_options.keyService->read(m_options.keychainService, m_options.keychainKey,
                                                           m_options.keychainTimeoutMs);
    switch (answer.outcome) {
    case KeyService::Outcome::NotFound:
        m_keychainState = State::Missing;
        return;
    case KeyService::Outcome::TimedOut:
        log(QStringLiteral("key service did not answer in time; using the key file"));
        m_keychainState = State::Unavailable;
        return;
    case KeyService::Outcome::Failed:
        log(QStringLiteral("key service unavailable (") + answer.error + QStringLiteral("); using the key file"));
        m_keychainState = State::Unavailable;
        return;
    case KeyService::Outcome::Done:
        break;
    }
    // fromBytes copies the bytes, so the buffer can be wiped right after; it gives nullptr for an
    // entry that is not 32 bytes long.
    m_keychainKey = SecretKey::fromBytes(answer.data);
    wipeShared(answer.data);
    if (!m_keychainKey) {
        // A damaged entry opens nothing written before; a new key replaces it on the next write.
        log(QStringLiteral("key service entry damaged"));
        m_keychainState = State::Missing;
        return;
    }
    m_keychainState = State::Present;
}

void KeyStore::createKeychainKey()
{
    auto key = SecretKey::random();
    if (!key) {
        m_keychainState = State::Unavailable;
        return;
    }
    QByteArray data(reinterpret_cast<const char *>(key->data()), SecretKey::Size);
    const KeyService::Answer answer = m_options.keyService->write(m_options.keychainService, m_options.keychainKey,
                                                                  data, m_options.keychainTimeoutMs);
    // Only once the service is done with it: a job still running would store the zeros.
    if (answer.outcome != KeyService::Outcome::TimedOut)
        wipeShared(data);
    if (answer.outcome != KeyService::Outcome::Done) {
        log(QStringLiteral("key service did not take the new key; using the key file"));
        m_keychainState = State::Unavailable;
        return;
    }
    // Kept only after the service confirmed the write, so no value is sealed with a key that might
    // be gone in the next run.
    m_keychainKey = std::move(key);
    m_keychainState = State::Present;
}

// Returns the cached key or loads it; with create set, a missing or damaged file leads to a new
// key. Without it the disk is only read, apart from narrowing the file's access.
const SecretKey *KeyStore::fileKey(bool create)
{
    if (m_fileKey)
        return m_fileKey.get();
    if (m_options.keyFilePath.isEmpty()) {
        log(QStringLiteral("no key file configured"));
        return nullptr;
    }
    const QFileInfo info(m_options.keyFilePath);
    const QByteArray path = QFile::encodeName(info.absoluteFilePath());
    switch (readKeyFile(path, m_fileKey)) {
    case FileState::Ok:
        return m_fileKey.get();
    case FileState::Refused:
        return nullptr;
    case FileState::Missing:
        if (!create)
            return nullptr;
        break;
    case FileState::Corrupt:
        if (!create)
            return nullptr;
        log(QStringLiteral("key file damaged; replaced, values sealed with it read as absent"));
        break;
    }
    const QString folder = info.absolutePath();
    // Only a folder made here has its permissions set; one that exists already keeps its own.
    if (!QFileInfo::exists(folder)) {
        if (!QDir().mkpath(folder)) {
            log(QStringLiteral("cannot create the key file's folder"));
            return nullptr;
        }
        QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    m_fileKey = createKeyFile(path, QFileInfo::exists(info.absoluteFilePath()));
    return m_fileKey.get();
}

} // namespace ludo
