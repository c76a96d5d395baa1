/*
 * Checks that the includes and target links between the folders of src/ and server/ keep to a
 * layer list. parseLayers turns the list into a rank for each folder, classify finds the rank of a
 * path, and crossing decides from two such places whether one may see the other. checkFile applies
 * this to the includes of one source, resolved against the set of known files, and checkLinks to
 * the links between build targets. runCheck reads the list, scans the tree and gathers the
 * violations as text. Unreadable or malformed input goes into a separate error string.
 */
#include "layercheck/LayerCheck.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>

namespace layercheck {
namespace {

// Lets parseLayers set the message and leave in one return statement. error is written without a
// null check, so callers must pass a real string.
std::optional<Layers> failAt(QString *error, int line, const QString &why)
{
    *error = QStringLiteral("line %1: %2").arg(line).arg(why);
    return std::nullopt;
}

// Cuts the path down to its last part first, so a dot in a folder name is not taken for an
// extension: "src/a.b/Makefile" gives an empty string. Case is kept, so "H" differs from "h".
QString extensionOf(const QString &path)
{
    const QString name = path.section(QLatin1Char('/'), -1);
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : name.mid(dot + 1);
}

// Blanks out comments but keeps every newline, so an #include in a comment is not seen and the
// line numbers stay those of the file. String literals are skipped so "//" or "/*" inside one
// does not start a comment; raw strings are rare enough in include-heavy code to ignore.
QString withoutComments(const QString &text)
{
    // The copy is overwritten in place and never changes length, so each remaining character keeps
    // its line and column.
    QString out = text;
    enum { Code, Line, Block, String, Char } state = Code;
    for (qsizetype i = 0; i < out.size(); ++i) {
        const QChar c = out[i];
        // At the last character this is a null QChar, so the two-character tests below fail there
        // and out[i + 1] is not touched past the end.
        const QChar next = i + 1 < out.size() ? out[i + 1] : QChar();
        switch (state) {
        case Code:
            if (c == QLatin1Char('/') && next == QLatin1Char('/')) {
                state = Line;
                // Only the first slash is blanked here; the second falls to the Line state on the
                // next round.
                out[i] = QLatin1Char(' ');
            } else if (c == QLatin1Char('/') && next == QLatin1Char('*')) {
                state = Block;
                out[i] = out[i + 1] = QLatin1Char(' ');
                ++i;
            } else if (c == QLatin1Char('"')) {
                state = String;
            } else if (c == QLatin1Char('\'') && !(i > 0 && out[i - 1].isLetterOrNumber())) {
                state = Char; // a quote after a digit is a digit separator (1'000)
            }
            break;
        case Line:
            if (c == QLatin1Char('\n'))
                state = Code;
            else
                out[i] = QLatin1Char(' ');
            break;
        case Block:
            if (c == QLatin1Char('*') && next == QLatin1Char('/')) {
                state = Code;
                out[i] = out[i + 1] = QLatin1Char(' ');
                ++i;
            } else if (c != QLatin1Char('\n')) {
                out[i] = QLatin1Char(' ');
            }
            break;
        case String:
        case Char:
            // Skips the escaped character, so the quote in "\"" does not end the literal.
            if (c == QLatin1Char('\\'))
                ++i;
            else if (c == QLatin1Char(state == String ? '"' : '\'') || c == QLatin1Char('\n'))
                state = Code;
            break;
        }
    }
    return out;
}

// Headers the build writes (uic output, moc and the other autogen files) are nobody's layer.
bool isGenerated(const QString &name)
{
    // Serves both tree paths and names written in an #include. The "ui_" test looks at the file
    // name alone, while "_autogen" may stand anywhere in the path.
    const QString file = name.section(QLatin1Char('/'), -1);
    return (file.startsWith(QLatin1String("ui_")) && file.endsWith(QLatin1String(".h")))
        || name.contains(QLatin1String("_autogen"));
}

QString layerName(const Place &p)
{
    return (p.feature ? QStringLiteral("feature ") : QStringLiteral("layer ")) + p.folder;
}

// Where the compiler would find an include of ours, and whether it was written the way the project
// asks for: with its layer path, or by bare name from the includer's own folder.
struct Resolved {
    // Empty when the name is not one of ours, more than one when it is ambiguous. Both flags stay
    // false for a file found only by its ending or through "..".
    QStringList files;
    bool withLayerPath = false;
    bool sameFolder = false;
};

// Tries the accepted spellings first, the bare name in the includer's folder and then a path below
// src/ or server/, and only then searches for what was probably meant. If both roots hold the same
// path, src/ wins.
Resolved resolve(const Tree &tree, const QString &dir, const QString &name)
{
    const QString local = dir + QLatin1Char('/') + name;
    if (!name.contains(QLatin1Char('/')) && tree.contains(local))
        return {{local}, false, true};
    for (const QString &root : {QStringLiteral("src/"), QStringLiteral("server/")}) {
        const QString path = QDir::cleanPath(root + name);
        // cleanPath folds "..", so the prefix has to be tested again: "../server/a/B.h" tried
        // below src/ becomes "server/a/B.h" and does not count as a layer path.
        if (path.startsWith(root) && tree.contains(path))
            return {{path}, true, false};
    }
    Resolved r;
    r.files = tree.endingWith(name);
    if (r.files.isEmpty() && tree.contains(QDir::cleanPath(local)))
        r.files << QDir::cleanPath(local); // "../Foo.h"
    return r;
}

// ok tells an unreadable file from an empty one, since both return an empty string.
QString readText(const QString &path, bool *ok)
{
    QFile file(path);
    *ok = file.open(QIODevice::ReadOnly);
    return *ok ? QString::fromUtf8(file.readAll()) : QString();
}

} // namespace

// Each folder line takes the next layer number, and the folders of a "features:" line share one.
// Under [src], the lines "base", "net" and "features: lobby shop" give base 0, net 1, and lobby
// and shop both 2.
std::optional<Layers> parseLayers(const QString &text, QString *error)
{
    static const QRegularExpression folderName(QStringLiteral("^[A-Za-z0-9_][A-Za-z0-9_.-]*$"));
    static const QRegularExpression spaces(QStringLiteral("\\s+"));
    Layers layers;
    // Points into layers and stays null until the first section header, which is how a folder
    // listed too early is caught.
    Section *section = nullptr;
    QSet<QString> sectionsSeen;
    int layer = 0;
    // Doubles as a flag: lines count from 1, so 0 means no "uses:" line has been seen.
    int usesLine = 0;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (int n = 1; n <= lines.size(); ++n) {
        const QString line = lines[n - 1].section(QLatin1Char('#'), 0, 0).trimmed();
        if (line.isEmpty())
            continue;
        if (line.startsWith(QLatin1Char('['))) {
            if (line == QLatin1String("[src]"))
                section = &layers.src;
            else if (line == QLatin1String("[server]"))
                section = &layers.server;
            else
                return failAt(error, n, QStringLiteral("unknown section %1").arg(line));
            // Numbering restarts at each header, so a section opened twice would give unrelated
            // folders the same layer.
            if (sectionsSeen.contains(line))
                return failAt(error, n, QStringLiteral("%1 appears twice").arg(line));
            sectionsSeen.insert(line);
            layer = 0;
            continue;
        }
        if (!section)
            return failAt(error, n, QStringLiteral("a layer before [src] or [server]"));

        QString keyword;
        QString rest = line;
        if (const int colon = line.indexOf(QLatin1Char(':')); colon >= 0) {
            keyword = line.left(colon).trimmed();
            rest = line.mid(colon + 1);
        }
        const QStringList words = rest.split(spaces, Qt::SkipEmptyParts);
        if (!keyword.isEmpty() && keyword != QLatin1String("features") && keyword != QLatin1String("uses"))
            return failAt(error, n, QStringLiteral("unknown keyword \"%1:\"").arg(keyword));
        if (words.isEmpty())
            return failAt(error, n, QStringLiteral("no folders after \"%1:\"").arg(keyword));
        if (keyword.isEmpty() && words.size() > 1)
            return failAt(error, n, QStringLiteral("one folder a line, or a \"features:\" line: %1").arg(line));
        for (const QString &word : words) {
            // The pattern allows no slash, so only folders directly below src/ or server/ can be
            // listed; classify looks at no deeper level either.
            if (!folderName.match(word).hasMatch())
                return failAt(error, n, QStringLiteral("\"%1\" is not a folder name").arg(word));
        }
        // Handled before the folders are stored and left with continue, so this line neither adds
        // a server folder nor uses up a layer number.
        if (keyword == QLatin1String("uses")) {
            if (section != &layers.server)
                return failAt(error, n, QStringLiteral("\"uses:\" belongs in [server]"));
            if (usesLine)
                return failAt(error, n, QStringLiteral("a second \"uses:\" line"));
            usesLine = n;
            layers.usesOrder = words;
            layers.serverUses = QSet<QString>(words.begin(), words.end());
            continue;
        }
        for (const QString &word : words) {
            if (section->folders.contains(word))
                return failAt(error, n, QStringLiteral("%1 is listed twice").arg(word));
            section->folders.insert(word, {layer, !keyword.isEmpty()});
        }
        ++layer;
    }
    if (layers.src.folders.isEmpty()) {
        *error = QStringLiteral("no layers under [src]");
        return std::nullopt;
    }
    // Waits until the whole text is read, because [server] may stand before [src]. The remembered
    // line number still lets the message point at the "uses:" line.
    for (const QString &used : std::as_const(layers.usesOrder)) {
        if (!layers.src.folders.contains(used))
            return failAt(error, usesLine, QStringLiteral("\"uses:\" names %1, which is no layer of [src]").arg(used));
    }
    return layers;
}

// The result has degrees: no root for paths outside src/ and server/, a root with an empty folder
// for files directly in one, and a folder with layer -1 when the list does not name it.
// "src/net/rpc/RpcClient.cpp" is looked up as "net".
Place classify(const Layers &layers, const QString &path)
{
    const QStringList parts = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    Place place;
    if (parts.isEmpty())
        return place;
    const Section *section = nullptr;
    if (parts[0] == QLatin1String("src")) {
        place.root = Root::Src;
        section = &layers.src;
    } else if (parts[0] == QLatin1String("server")) {
        place.root = Root::Server;
        section = &layers.server;
    } else {
        return place;
    }
    // A bare "src/net" has two parts and ends here as well, which is why checkLinks appends a file
    // name to the directories it classifies.
    if (parts.size() < 3) // a file directly in src/ or server/
        return place;
    place.folder = parts[1];
    if (const auto entry = section->folders.constFind(place.folder); entry != section->folders.cend()) {
        place.layer = entry->layer;
        place.feature = entry->feature;
    }
    return place;
}

QString crossing(const Layers &layers, const Place &from, const Place &to)
{
    if (from.root == Root::None || to.root == Root::None)
        return {};
    if (from.root == Root::Src && to.root == Root::Server)
        return QStringLiteral("src code never sees server code");
    if (from.root == Root::Server && to.root == Root::Src) {
        // Only the "uses:" list counts here. Layer numbers of the two sections are separate scales
        // and are never compared with each other.
        if (layers.serverUses.contains(to.folder))
            return {};
        return layers.usesOrder.isEmpty()
            ? QStringLiteral("server code uses nothing of src/")
            : QStringLiteral("server code uses only %1 of src/").arg(layers.usesOrder.join(QLatin1String(", ")));
    }
    // An unlisted folder has no rank to compare. The silence here is not approval: callers report
    // such folders themselves.
    if (from.layer < 0 || to.layer < 0)
        return {};
    // A higher number means a higher layer, and code may look only at its own level or below: with
    // base at 0 and net at 1, net may include base but not the reverse.
    if (to.layer > from.layer)
        return QStringLiteral("%1 is above %2").arg(layerName(to), layerName(from));
    // Within a section only folders of one "features:" line share a number, so equal layers mean
    // either the same folder or two sibling features.
    if (to.layer == from.layer && to.feature && to.folder != from.folder)
        return QStringLiteral("features %1 and %2 never see each other").arg(from.folder, to.folder);
    return {};
}

QStringList Tree::endingWith(const QString &name) const
{
    QStringList found;
    // The leading slash makes the match start at a whole path part: "Foo.h" finds "src/a/Foo.h"
    // but not "src/a/BarFoo.h".
    const QString tail = QLatin1Char('/') + name;
    for (const QString &file : files) {
        if (file.endsWith(tail))
            found << file;
    }
    // QSet has no fixed order, so sorting keeps the candidates in a message the same from run to
    // run.
    found.sort();
    return found;
}

Tree treeOf(const QStringList &paths)
{
    return Tree{QSet<QString>(paths.begin(), paths.end())};
}

// Narrower than the set scanTree collects: .hh, .inl and .cc files can be found as the target of
// an include, but their own includes are not checked.
bool isCheckedSource(const QString &path)
{
    static const QSet<QString> checked{QStringLiteral("h"), QStringLiteral("hpp"), QStringLiteral("cpp")};
    return checked.contains(extensionOf(path));
}

Tree scanTree(const QString &root)
{
    static const QSet<QString> cpp{QStringLiteral("h"),   QStringLiteral("hh"), QStringLiteral("hpp"),
                                   QStringLiteral("inl"), QStringLiteral("cc"), QStringLiteral("cpp")};
    const QDir top(root);
    Tree tree;
    for (const QString &sub : {QStringLiteral("src"), QStringLiteral("server")}) {
        QDirIterator it(top.filePath(sub), QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            // Paths are stored relative to the project root, the form that classify and resolve
            // compare against. Both expect them to begin with "src/" or "server/".
            const QString path = top.relativeFilePath(it.next());
            if (cpp.contains(extensionOf(path)) && !isGenerated(path))
                tree.files.insert(path);
        }
    }
    return tree;
}

QStringList checkFile(const Layers &layers, const Tree &tree, const QString &path, const QString &text)
{
    static const QRegularExpression include(QStringLiteral(R"(^\s*#\s*include\s*([<"])([^>"]+)[>"])"));
    QStringList found;
    const Place from = classify(layers, path);
    // A file outside the layers is reported once and the loop still runs, since the spelling of
    // its includes can be judged without a rank.
    if (from.layer < 0) {
        found << (from.folder.isEmpty()
                      ? QStringLiteral("%1: not in any layer (directly in %2/)").arg(path, path.section(QLatin1Char('/'), 0, 0))
                      : QStringLiteral("%1: not in any layer (%2 is not in the layer list)")
                            .arg(path, path.section(QLatin1Char('/'), 0, 1)));
    }
    const QString dir = path.section(QLatin1Char('/'), 0, -2);
    const QStringList lines = withoutComments(text).split(QLatin1Char('\n'));
    // Line numbers in the messages are right only because withoutComments keeps every newline.
    for (int n = 1; n <= lines.size(); ++n) {
        const QRegularExpressionMatch m = include.match(lines[n - 1]);
        if (!m.hasMatch())
            continue;
        const bool angle = m.captured(1) == QLatin1String("<");
        const QString name = m.captured(2).trimmed();
        if (isGenerated(name))
            continue;
        const Resolved target = resolve(tree, dir, name);
        if (target.files.isEmpty())
            continue; // Qt, the standard library, OpenSSL ...
        const QString at = QStringLiteral("%1:%2: ").arg(path).arg(n);
        const QString written = angle ? QLatin1Char('<') + name + QLatin1Char('>') : QLatin1Char('"') + name + QLatin1Char('"');
        if (angle)
            found << at + written + QStringLiteral(" is our own header: include it with quotes");
        // One include can give several violations: angle brackets, a missing layer path and a
        // forbidden direction are judged separately. The suggested spelling drops the root, so
        // "src/base/Foo.h" is shown as "base/Foo.h".
        if (!target.withLayerPath && !target.sameFolder) {
            if (target.files.size() == 1)
                found << at + written + QStringLiteral(" lacks its layer path: write \"%1\"")
                                            .arg(target.files[0].section(QLatin1Char('/'), 1));
            else
                found << at + written + QStringLiteral(" lacks its layer path and could be any of ")
                             + target.files.join(QLatin1String(", "));
        }
        // With several candidates the direction is left open, because it is not known which file
        // is meant.
        if (target.files.size() == 1) {
            const QString why = crossing(layers, from, classify(layers, target.files[0]));
            if (!why.isEmpty())
                found << at + QStringLiteral("includes %1: %2").arg(target.files[0], why);
        }
    }
    return found;
}

QStringList checkLinks(const Layers &layers, const QString &text, int *checked, QString *error)
{
    QStringList found;
    *checked = 0;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (int n = 1; n <= lines.size(); ++n) {
        const QString &line = lines[n - 1];
        if (line.trimmed().isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        const QStringList f = line.split(QLatin1Char('\t'));
        // Qt treats a null string as equal to an empty one, so this rejects an empty field as well
        // as a wrong number of tabs.
        if (f.size() != 4 || f.contains(QString())) {
            *error = QStringLiteral("line %1: expected target, dir, linked target, dir separated by tabs: %2").arg(n).arg(line);
            return {};
        }
        // Counts each well-formed line, including links to targets outside the layers that are
        // skipped below.
        ++*checked;
        // A target is defined by its folder's CMakeLists.txt, which places it like any file there.
        const Place from = classify(layers, f[1] + QLatin1String("/CMakeLists.txt"));
        const Place to = classify(layers, f[3] + QLatin1String("/CMakeLists.txt"));
        if (from.root == Root::None || to.root == Root::None)
            continue; // tests, tools and third-party code sit outside the layers
        // A target of src/ or server/ itself (an include-path carrier like ludo_server_includes) is
        // in no layer: linking it is fine, but it may link nothing of ours, or it would hand that
        // layer to everyone who links it.
        QString why = crossing(layers, from, to);
        // A broken direction is reported first, and an unlisted folder only if crossing had
        // nothing to say. The linked side needs a folder name to be reported, so a target directly
        // in src/ or server/ may be linked but may not link on.
        if (why.isEmpty() && from.layer < 0)
            why = f[1] + QStringLiteral(" is in no layer");
        else if (why.isEmpty() && to.layer < 0 && !to.folder.isEmpty())
            why = f[3] + QStringLiteral(" is in no layer");
        if (!why.isEmpty())
            found << QStringLiteral("%1 (%2) links %3 (%4): %5").arg(f[0], f[1], f[2], f[3], why);
    }
    return found;
}

Result runCheck(const QString &root, const QString &layersFile, const QString &linksFile)
{
    Result result;
    bool ok = false;
    const QString layersText = readText(layersFile, &ok);
    if (!ok) {
        result.error = QStringLiteral("cannot read %1").arg(layersFile);
        return result;
    }
    QString why;
    const std::optional<Layers> layers = parseLayers(layersText, &why);
    if (!layers) {
        result.error = layersFile + QStringLiteral(": ") + why;
        return result;
    }
    QString linksText;
    if (!linksFile.isEmpty()) {
        // Read before the tree is scanned, so an unreadable links file ends the run before any
        // source is opened.
        linksText = readText(linksFile, &ok);
        if (!ok) {
            result.error = QStringLiteral("cannot read %1").arg(linksFile);
            return result;
        }
    }

    const Tree tree = scanTree(root);
    QStringList paths(tree.files.cbegin(), tree.files.cend());
    // Sorted because the set has no fixed order; the violations then come out in the same order
    // each time.
    paths.sort();
    const QDir top(root);
    for (const QString &path : std::as_const(paths)) {
        if (!isCheckedSource(path))
            continue;
        const QString text = readText(top.filePath(path), &ok);
        if (!ok) {
            result.error = QStringLiteral("cannot read %1").arg(top.filePath(path));
            return result;
        }
        result.violations << checkFile(*layers, tree, path, text);
        ++result.files;
    }
    if (!linksFile.isEmpty()) {
        // why is still empty here, since parseLayers writes to it only when it fails, so any text
        // in it afterwards comes from checkLinks.
        result.violations << checkLinks(*layers, linksText, &result.links, &why);
        if (!why.isEmpty()) {
            // A malformed links file also discards the include violations already found, so a
            // result never mixes violations with an error.
            result.violations.clear();
            result.error = linksFile + QStringLiteral(": ") + why;
        }
    }
    return result;
}

} // namespace layercheck
