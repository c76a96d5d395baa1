#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

struct QMetaObject;

// The reader under every section of the shared settings file: an INI text whose sections are
// gadgets and whose keys are their property names. The client's [deployment] and [server] and the
// backend's own sections all go through it, so the file has one syntax.
namespace ludo::config {

struct IniSection
{
    QString name;
    void *gadget;
    const QMetaObject *meta;
};

struct IniOutcome
{
    QStringList errors;
    QStringList warnings;
};

enum class IniLayout {
    Report, // malformed headers, keys before any section and unknown sections are reported
    Skip    // another reader of the same text reports them; only the listed sections are read
};

// Reads the `key = value` lines of the listed sections into their gadgets: texts, booleans
// (true/false, 1/0, yes/no), whole numbers and numbers, converted to each property's type. Values
// may be quoted. Messages name the origin, the line and the key, never a value. Sections named in
// otherSections belong to another reader and are skipped silently.
IniOutcome readIniSections(const QByteArray &text, const QString &origin, const QList<IniSection> &sections,
                           IniLayout layout, const QStringList &otherSections = {});

// The text of a settings file, or nothing with the reason appended to errors. Files over 1 MiB are
// refused: no settings file is that large.
std::optional<QByteArray> readSettingsFile(const QString &path, QStringList &errors);

} // namespace ludo::config
