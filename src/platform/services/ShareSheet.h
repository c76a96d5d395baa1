#pragma once

#include <QList>
#include <QString>

namespace ludo {

// What is handed to the platform's share sheet: a picture file to attach (may be empty), the
// subject line and the text.
struct ShareRequest
{
    QString file;
    QString subject;
    QString text;
    bool operator==(const ShareRequest &) const = default;
};

// The platform's way of handing a text and a picture to another application (the Android share
// sheet). Desktops show a dialog of their own with the same content (services/share).
class ShareSheet
{
public:
    virtual ~ShareSheet() = default;
    virtual void Share(const QString &file, const QString &subject, const QString &text) = 0;
};

// The tests' form: it keeps every request, in order.
class RecordingShareSheet : public ShareSheet
{
public:
    void Share(const QString &file, const QString &subject, const QString &text) override
    {
        m_shared.append({file, subject, text});
    }
    const QList<ShareRequest> &shared() const { return m_shared; }

private:
    QList<ShareRequest> m_shared;
};

} // namespace ludo
