#pragma once

#include <QByteArrayView>

#include <array>
#include <memory>

namespace ludo {

// 32 bytes of key material. Not copyable, wiped when destroyed, never converted to text.
class SecretKey
{
public:
    static constexpr int Size = 32;

    ~SecretKey();
    SecretKey(const SecretKey &) = delete;
    SecretKey &operator=(const SecretKey &) = delete;

    // nullptr when the random source fails.
    static std::unique_ptr<SecretKey> random();
    // nullptr unless bytes holds exactly Size bytes.
    static std::unique_ptr<SecretKey> fromBytes(QByteArrayView bytes);

    const unsigned char *data() const { return m_bytes.data(); }

private:
    SecretKey() = default;
    std::array<unsigned char, Size> m_bytes{};
};

} // namespace ludo
