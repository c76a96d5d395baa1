/*
 * Stands in for a network reply whose outcome the test decides: it opens for reading at once and
 * stays unfinished until respond, failWith or abort ends it. All three go through finish, and
 * whichever ends the reply first wins, since later calls see isFinished and return. The body is
 * kept in memory and handed out through readData as the caller reads.
 */
#pragma once

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <algorithm>
#include <cstring>

namespace ludo::test {

// A reply the test finishes by hand; until then the request is open.
class FakeReply : public QNetworkReply
{
    Q_OBJECT
public:
    FakeReply(QNetworkAccessManager::Operation operation, const QNetworkRequest &request, QObject *parent)
        : QNetworkReply(parent)
    {
        setOperation(operation);
        setRequest(request);
        setUrl(request.url());
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }

    // Answers with a body; announced is the Content-Length the server claims (-1: the body's).
    void respond(const QByteArray &body, int status = 200, qint64 announced = -1)
    {
        if (isFinished())
            return;
        m_data = body;
        setAttribute(QNetworkRequest::HttpStatusCodeAttribute, status);
        // A three-byte body with announced 10 gives a header and a progress total of 10, yet only
        // three bytes can be read.
        setHeader(QNetworkRequest::ContentLengthHeader, announced < 0 ? body.size() : announced);
        if (status >= 400)
            setError(QNetworkReply::ContentNotFoundError, QStringLiteral("status %1").arg(status));
        Q_EMIT metaDataChanged();
        Q_EMIT downloadProgress(body.size(), announced < 0 ? body.size() : announced);
        Q_EMIT readyRead();
        finish();
    }
    void failWith(QNetworkReply::NetworkError error, const QString &text = QStringLiteral("failed"))
    {
        if (isFinished())
            return;
        setError(error, text);
        Q_EMIT errorOccurred(error);
        finish();
    }

    void abort() override
    {
        if (!isFinished()) {
            setError(QNetworkReply::OperationCanceledError, QStringLiteral("aborted"));
            finish();
        }
    }
    qint64 bytesAvailable() const override { return m_data.size() - m_offset + QIODevice::bytesAvailable(); }
    bool isSequential() const override { return true; }

protected:
    qint64 readData(char *data, qint64 maxSize) override
    {
        const qint64 n = std::min<qint64>(maxSize, m_data.size() - m_offset);
        // An exhausted body reads as 0 while the reply is open (nothing yet) and as -1 once it is
        // finished (the end).
        if (n <= 0)
            return isFinished() ? -1 : 0;
        std::memcpy(data, m_data.constData() + m_offset, size_t(n));
        m_offset += n;
        return n;
    }

private:
    void finish()
    {
        // A slot run by an earlier signal may already have aborted the reply; this check keeps
        // finished from being emitted twice.
        if (isFinished())
            return;
        setFinished(true);
        Q_EMIT finished();
    }
    QByteArray m_data;
    qint64 m_offset = 0;
};

} // namespace ludo::test
