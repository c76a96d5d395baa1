/*
 * Goes through the SignalR opening by hand: open() negotiates a token, upgrades the socket with
 * it, waits for the first message and then calls start. From then on call() encrypts a payload,
 * sends it as a hub invocation and reads frames until the wanted client method turns up; signIn()
 * and join() are built on it. Received bytes gather in m_buffer, which handshake() begins to fill
 * and takeFrame() empties one whole frame at a time. The waits block in short slices, so no
 * running event loop is needed.
 */
#pragma once

// A hub client on a bare TCP socket, writing the WebSocket frames itself: it can stop reading (a
// slow consumer), send what no library would (an unmasked frame) and watch the socket close.

#include "support/ServerProcess.h"

#include "platform/cipher/Encrypt.h"

#include <QDeadlineTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QTcpSocket>
#include <QTest>
#include <QUrl>

#include <optional>

class RawHubSocket
{
public:
    static inline const QByteArray Hubs = QUrl::toPercentEncoding(QStringLiteral("[{\"name\":\"event\"}]"));

    RawHubSocket(quint16 port, QString key, QByteArray iv)
        : m_port(port), m_key(std::move(key)), m_iv(std::move(iv))
    {
    }

    QTcpSocket socket;

    // Negotiate, connect and start; false when a step failed. A small receive buffer makes a
    // client that stops reading fall behind soon.
    bool open(int receiveBuffer = 0)
    {
        // Negotiate and start go through rawRequest, which is given only the port; the member
        // socket carries nothing but the upgrade and the frames.
        const ludo::testing::RawResponse n = ludo::testing::rawRequest(
            m_port, ludo::testing::get("/signalr/negotiate?clientProtocol=1.5&connectionData=" + Hubs));
        // A body that is not JSON gives an empty object and so an empty token, which the next
        // check turns into a failure.
        const QString token =
            QJsonDocument::fromJson(n.body).object().value(QLatin1String("ConnectionToken")).toString();
        if (token.isEmpty())
            return false;
        // The token is percent-encoded because a '+' or '&' in it would change the query. The
        // string is kept so that connect and start name the same connection.
        m_query =
            "transport=webSockets&clientProtocol=1.5&connectionToken=" + QUrl::toPercentEncoding(token) +
            "&connectionData=" + Hubs;
        if (!handshake("/signalr/connect?" + m_query, receiveBuffer))
            return false;
        // Start is requested only after this first message has arrived. A timeout becomes an empty
        // array, which lacks the marker and fails too. The search is on raw bytes, so it relies on
        // JSON without spaces.
        if (!nextFrame().value_or(QByteArray()).contains("\"S\":1"))
            return false;
        return ludo::testing::rawRequest(m_port, ludo::testing::get("/signalr/start?" + m_query)).status ==
               200;
    }

    // The upgrade request, answered 101; the rest of the answer stays buffered for the frames.
    bool handshake(const QByteArray &path, int receiveBuffer = 0, bool withKey = true)
    {
        if (receiveBuffer > 0)
            socket.setSocketOption(QAbstractSocket::ReceiveBufferSizeSocketOption, receiveBuffer);
        socket.connectToHost(QStringLiteral("127.0.0.1"), m_port);
        if (!socket.waitForConnected(5000))
            return false;
        QByteArray request =
            "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n";
        // Leaving the key out lets a test see how an incomplete upgrade is answered. The key is a
        // constant, and the accept value in the answer is not compared here.
        if (withKey)
            request += "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n";
        request += "Sec-WebSocket-Version: 13\r\n\r\n";
        socket.write(request);
        QDeadlineTimer deadline(5000);
        while (!m_buffer.contains("\r\n\r\n") && !deadline.hasExpired()) {
            // bytesAvailable() catches data Qt has already taken in, for which waitForReadyRead()
            // may report nothing new.
            if (socket.waitForReadyRead(100) || socket.bytesAvailable())
                m_buffer += socket.readAll();
            if (socket.state() != QAbstractSocket::ConnectedState && !socket.bytesAvailable())
                break;
        }
        const qsizetype end = m_buffer.indexOf("\r\n\r\n");
        if (end < 0)
            return false;
        // Stored before the status is judged, so head() also shows the answer to a refused
        // upgrade.
        m_head = m_buffer.left(end);
        m_buffer.remove(0, end + 4);
        return m_head.startsWith("HTTP/1.1 101");
    }
    QByteArray head() const { return m_head; }

    void sendText(const QByteArray &text, bool masked = true)
    {
        QByteArray frame;
        // FIN bit plus opcode 1: the whole text travels as a single frame, never in fragments.
        frame.append(char(0x81));
        const char maskBit = masked ? char(0x80) : 0;
        // Up to 125 bytes the length fits in the second byte. Above that, 126 announces two length
        // bytes and 127 eight, high byte first: 300 is sent as 126, 0x01, 0x2c.
        if (text.size() < 126) {
            frame.append(char(maskBit | char(text.size())));
        } else if (text.size() < 65536) {
            frame.append(char(maskBit | 126));
            frame.append(char(text.size() >> 8));
            frame.append(char(text.size() & 0xff));
        } else {
            frame.append(char(maskBit | 127));
            for (int shift = 56; shift >= 0; shift -= 8)
                frame.append(char((quint64(text.size()) >> shift) & 0xff));
        }
        if (!masked) {
            socket.write(frame + text);
            return;
        }
        // Each masked frame gets a new random key, sent ahead of the payload; the receiver undoes
        // the XOR by applying the same four bytes in turn.
        const quint32 mask = QRandomGenerator::global()->generate();
        const char key[4] = {char(mask >> 24), char(mask >> 16), char(mask >> 8), char(mask)};
        frame.append(key, 4);
        QByteArray payload = text;
        for (qsizetype i = 0; i < payload.size(); ++i)
            payload[i] = char(payload[i] ^ key[i % 4]);
        socket.write(frame + payload);
    }

    // The next text frame; a close frame comes back as "close:<code>". nullopt on timeout or EOF.
    std::optional<QByteArray> nextFrame(int timeoutMs = 5000)
    {
        QDeadlineTimer deadline(timeoutMs);
        for (;;) {
            // Buffered frames come first: one read may bring several, and a complete one is still
            // returned after the deadline or once the peer has closed.
            if (auto frame = takeFrame())
                return frame;
            if (deadline.hasExpired())
                return std::nullopt;
            if (socket.state() != QAbstractSocket::ConnectedState && !socket.bytesAvailable())
                return std::nullopt;
            if (socket.waitForReadyRead(50) || socket.bytesAvailable())
                m_buffer += socket.readAll();
        }
    }

    // Reads (and drops) until the server has closed the socket.
    bool waitClosed(int timeoutMs)
    {
        QDeadlineTimer deadline(timeoutMs);
        // Zero lifts any limit a test has put on Qt's read buffer. What is read below bypasses
        // m_buffer, so those frames are lost to nextFrame().
        socket.setReadBufferSize(0);
        while (!deadline.hasExpired()) {
            socket.waitForReadyRead(50);
            socket.readAll();
            if (socket.state() != QAbstractSocket::ConnectedState)
                return true;
        }
        return false;
    }

    // The message for one hub call: the payload becomes compact JSON, is encrypted and travels as
    // the only argument. The result is dereferenced at once, so the key and iv must be ones that
    // ToEncrypt accepts.
    QByteArray invocation(const QString &method, const QJsonObject &payload, int id) const
    {
        const QString cipher = *ludo::Encrypt::ToEncrypt(
            QString::fromUtf8(QJsonDocument(payload).toJson(QJsonDocument::Compact)), m_key, m_iv);
        return QJsonDocument(QJsonObject{{"H", "event"}, {"M", method}, {"A", QJsonArray{cipher}}, {"I", id}})
            .toJson(QJsonDocument::Compact);
    }

    // The decrypted argument of the first client-method call named method in a frame.
    QJsonObject argumentOf(const QByteArray &frame, const QString &method) const
    {
        for (const QJsonValue &m :
             QJsonDocument::fromJson(frame).object().value(QLatin1String("M")).toArray()) {
            const QJsonObject call = m.toObject();
            if (call.value(QLatin1String("M")).toString() != method)
                continue;
            const auto plain = ludo::Encrypt::ToDecrypt(
                call.value(QLatin1String("A")).toArray().at(0).toString(), m_key, m_iv);
            // An argument that cannot be decrypted gives an empty object, just as a frame without
            // the method does.
            return plain ? QJsonDocument::fromJson(plain->toUtf8()).object() : QJsonObject();
        }
        return {};
    }

    // Invokes and waits for the frame that calls answerMethod; its argument.
    std::optional<QJsonObject> call(const QString &method, const QJsonObject &payload,
                                    const QString &answerMethod)
    {
        sendText(invocation(method, payload, m_calls++));
        // Reads at most 20 frames, each with nextFrame()'s own five seconds. Frames that do not
        // mention answerMethod are dropped, and the call id plays no part in the match.
        for (int i = 0; i < 20; ++i) {
            const auto frame = nextFrame();
            if (!frame)
                return std::nullopt;
            if (frame->contains(answerMethod.toUtf8()))
                return argumentOf(*frame, answerMethod);
        }
        return std::nullopt;
    }

    // True means that OnConnectUser was called in time; what it says is not examined.
    bool signIn(const QJsonObject &user)
    {
        return call(QStringLiteral("ConnectUser"),
                    {{"UserId", user.value(QLatin1String("UserId"))},
                     {"UserToken", user.value(QLatin1String("UserToken"))},
                     {"IpAddress", ""},
                     {"DeviceId", "tst"}},
                    QStringLiteral("OnConnectUser"))
            .has_value();
    }

    // JoinOrCreateRoom by name; the room's id.
    QString join(const QString &roomName)
    {
        const auto joined = call(QStringLiteral("JoinRoom"),
                                 {{"lobby", "limits"},
                                  {"roomName", roomName},
                                  {"Plugin", ""},
                                  {"IsPublicRoom", "True"},
                                  {"roomOptions", "{\"MaxPlayers\":4}"},
                                  {"Method", "1"}},
                                 QStringLiteral("OnRoomJoined"));
        return joined ? joined->value(QLatin1String("RoomId")).toString() : QString();
    }

    // Takes from the same counter as call(), so an invocation built by hand does not reuse an id.
    int nextId() { return m_calls++; }

private:
    // Removes one complete frame from m_buffer. While any part is still to come it returns nullopt
    // and leaves the buffer untouched, so the next read can complete it.
    std::optional<QByteArray> takeFrame()
    {
        if (m_buffer.size() < 2)
            return std::nullopt;
        const int opcode = m_buffer[0] & 0x0f;
        quint64 length = quint8(m_buffer[1]) & 0x7f;
        qsizetype offset = 2;
        if (length == 126) {
            if (m_buffer.size() < 4)
                return std::nullopt;
            length = (quint64(quint8(m_buffer[2])) << 8) | quint8(m_buffer[3]);
            offset = 4;
        } else if (length == 127) {
            if (m_buffer.size() < 10)
                return std::nullopt;
            length = 0;
            for (int i = 2; i < 10; ++i)
                length = (length << 8) | quint8(m_buffer[i]);
            offset = 10;
        }
        // Compared as unsigned 64-bit, so a huge announced length just counts as not yet received;
        // the casts below run only when the payload is really in the buffer.
        if (quint64(m_buffer.size() - offset) < length)
            return std::nullopt;
        QByteArray payload = m_buffer.mid(offset, qsizetype(length));
        m_buffer.remove(0, offset + qsizetype(length));
        if (opcode == 0x8) {
            // Answered as a client does, so that the server may close the socket at once.
            const char reply[6] = {char(0x88), char(0x80), 0, 0, 0, 0};
            socket.write(reply, 6);
            // The code is the payload's first two bytes, high byte first: 0x03 0xe8 gives
            // "close:1000". A close without a code gives "close:0".
            return "close:" + QByteArray::number(
                                  payload.size() >= 2 ? (quint8(payload[0]) << 8) | quint8(payload[1]) : 0);
        }
        // Frames of other kinds, such as pings, are dropped unanswered and the next buffered one
        // is tried.
        if (opcode != 0x1)
            return takeFrame();
        return payload;
    }

    quint16 m_port;
    QString m_key;
    QByteArray m_iv;
    QByteArray m_query;
    QByteArray m_head;
    QByteArray m_buffer;
    int m_calls = 0;
};
