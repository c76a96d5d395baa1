/*
 * Fills the properties of gadgets from INI text through Qt's meta-object system. readIniSections
 * walks the lines once, remembers which listed section it is in and looks up each key there as a
 * property name; assign then converts the text and writes it. A bad line is noted in the outcome
 * and reading goes on, so one run can report several problems, and values from good lines are
 * written even when others fail.
 */
#include "platform/config/IniSections.h"

#include <QFile>
#include <QMetaObject>
#include <QMetaProperty>
#include <QSet>

#include <cmath>

namespace ludo::config {

namespace {

// Strips one outer pair of quotes and leaves inner ones alone. The size check keeps a lone quote
// from counting as both ends. Callers trim first, so quotes are the way to keep outer spaces in a
// value.
QString unquote(QString value)
{
    if (value.size() >= 2 && value.startsWith(QLatin1Char('"')) && value.endsWith(QLatin1Char('"')))
        return value.mid(1, value.size() - 2);
    return value;
}

// Converts one text to the property's type; an empty text on success, else the reason.
QString assign(void *gadget, const QMetaProperty &property, const QString &text)
{
    // Each failing branch returns before writing, so the property keeps the value it had.
    switch (property.metaType().id()) {
    case QMetaType::QString:
        property.writeOnGadget(gadget, text);
        return {};
    case QMetaType::Bool: {
        const QString t = text.toLower();
        const bool yes = t == QLatin1String("true") || t == QLatin1String("1") || t == QLatin1String("yes");
        const bool no = t == QLatin1String("false") || t == QLatin1String("0") || t == QLatin1String("no");
        if (!yes && !no)
            return QStringLiteral("expects true or false");
        property.writeOnGadget(gadget, yes);
        return {};
    }
    case QMetaType::Int: {
        bool ok = false;
        // The fixed base 10 reads 010 as ten and refuses 0x10.
        const int value = text.toInt(&ok, 10);
        if (!ok)
            return QStringLiteral("expects a whole number");
        property.writeOnGadget(gadget, value);
        return {};
    }
    case QMetaType::Double:
    case QMetaType::Float: {
        bool ok = false;
        const double value = text.toDouble(&ok);
        if (!ok || !std::isfinite(value))
            return QStringLiteral("expects a number");
        if (property.metaType().id() == QMetaType::Float)
            property.writeOnGadget(gadget, float(value));
        else
            property.writeOnGadget(gadget, value);
        return {};
    }
    default:
        return QStringLiteral("has a type this reader does not know");
    }
}

} // namespace

IniOutcome readIniSections(const QByteArray &text, const QString &origin, const QList<IniSection> &sections,
                           IniLayout layout, const QStringList &otherSections)
{
    IniOutcome outcome;
    const bool report = layout == IniLayout::Report;
    // One set for each listed section, so two sections may use the same key. A section opened
    // twice continues its set, and a repeated key is still found.
    QList<QSet<QString>> seen(sections.size());
    // Index of the listed section being read, or -1. Since -1 covers both an unlisted section and
    // the lines before any header, inOtherSection tells those two apart.
    qsizetype current = -1;
    bool inOtherSection = false;
    const auto where = [&origin](int line) { return QStringLiteral("%1:%2: ").arg(origin).arg(line); };

    const QList<QByteArray> lines = text.split('\n');
    for (int i = 0; i < lines.size(); ++i) {
        const int lineNo = i + 1;
        QString line = QString::fromUtf8(lines[i]).trimmed();
        if (i == 0 && line.startsWith(QChar(0xFEFF)))
            line.remove(0, 1);
        // Comments take a whole line; a ; or # after a value belongs to that value.
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')) || line.startsWith(QLatin1Char('#')))
            continue;
        if (line.startsWith(QLatin1Char('['))) {
            // Leaves the old section before the header is checked, so keys under a malformed
            // header are skipped instead of landing in the previous gadget.
            current = -1;
            inOtherSection = true;
            if (!line.endsWith(QLatin1Char(']'))) {
                if (report)
                    outcome.errors << where(lineNo) + QStringLiteral("a section header must end with ]");
                continue;
            }
            const QString name = line.mid(1, line.size() - 2).trimmed();
            for (qsizetype s = 0; s < sections.size(); ++s) {
                if (sections[s].name == name)
                    current = s;
            }
            if (current >= 0)
                inOtherSection = false;
            else if (report && !otherSections.contains(name))
                outcome.warnings << where(lineNo) + QStringLiteral("unknown section [%1] is ignored").arg(name);
            continue;
        }
        // Splits at the first =, so a value may contain more of them: a = b=c gives b=c.
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq <= 0) {
            // This stands before the test for unlisted sections, so under Report a malformed line
            // there is an error too.
            if (report || current >= 0)
                outcome.errors << where(lineNo) + QStringLiteral("expected key = value");
            continue;
        }
        const QString key = line.left(eq).trimmed();
        if (inOtherSection)
            continue;
        if (current < 0) {
            if (report)
                outcome.errors << where(lineNo) + QStringLiteral("%1 stands before any section").arg(key);
            continue;
        }
        const IniSection &section = sections[current];
        const int index = section.meta->indexOfProperty(key.toUtf8().constData());
        // An unknown name gives -1 and an inherited property an index below the offset; both count
        // as unknown.
        if (index < section.meta->propertyOffset()) {
            outcome.warnings << where(lineNo) + QStringLiteral("unknown key %1 in [%2] is ignored").arg(key, section.name);
            continue;
        }
        if (seen[current].contains(key)) {
            outcome.errors << where(lineNo) + QStringLiteral("%1 is given twice").arg(key);
            continue;
        }
        // Recorded before the conversion, so a second line for the key is refused even if the
        // first one had a bad value.
        seen[current].insert(key);
        const QString problem = assign(section.gadget, section.meta->property(index), unquote(line.mid(eq + 1).trimmed()));
        if (!problem.isEmpty())
            outcome.errors << where(lineNo) + QStringLiteral("%1 %2").arg(key, problem);
    }
    return outcome;
}

std::optional<QByteArray> readSettingsFile(const QString &path, QStringList &errors)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        errors << QStringLiteral("%1: cannot be read (%2)").arg(path, file.errorString());
        return std::nullopt;
    }
    // The size is checked before reading, so an oversized file is never loaded; exactly 1048576
    // bytes still pass.
    if (file.size() > (1 << 20)) {
        errors << QStringLiteral("%1: is larger than a settings file can be").arg(path);
        return std::nullopt;
    }
    return file.readAll();
}

} // namespace ludo::config
