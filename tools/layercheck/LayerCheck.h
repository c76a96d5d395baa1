#pragma once

// The layering rules of the source tree: which folder of src/ and server/ may include and link
// which. Everything here works on text and relative paths, so the tests can drive it without a
// tree on disk; only scanTree() and runCheck() touch the file system.

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

namespace layercheck {

enum class Root { None, Src, Server };

// Where a path lives: the root below the project, the first folder below it and that folder's layer.
struct Place {
    Root root = Root::None;
    QString folder;
    int layer = -1;       // index in its section, lowest first; -1 when the folder is in no layer
    bool feature = false; // one of the folders of a "features:" line
};

struct Section {
    struct Entry {
        int layer;
        bool feature;
    };
    QHash<QString, Entry> folders;
};

struct Layers {
    Section src;
    Section server;
    QSet<QString> serverUses; // the src folders server code may include and link
    QStringList usesOrder;    // the same, as written, for messages
};

// Parses the text of src/LAYERS. On a malformed line returns nothing and sets *error to
// "line N: why".
std::optional<Layers> parseLayers(const QString &text, QString *error);

// path is relative to the project root ("src/net/rpc/RpcClient.cpp", or a directory "src/net/rpc").
Place classify(const Layers &layers, const QString &path);

// Why code in `from` may not see `to`, or an empty string when it may.
QString crossing(const Layers &layers, const Place &from, const Place &to);

// The C++ files below src/ and server/, relative to the project root; only their names matter here.
struct Tree {
    QSet<QString> files;
    bool contains(const QString &path) const { return files.contains(path); }
    QStringList endingWith(const QString &name) const;
};

Tree treeOf(const QStringList &paths);
Tree scanTree(const QString &root);
bool isCheckedSource(const QString &path); // .h, .hpp and .cpp

// The violations of one file's includes, each "path:line: why", plus "path: not in any layer".
QStringList checkFile(const Layers &layers, const Tree &tree, const QString &path, const QString &text);

// The violations in the output of ludo_write_layer_links(): lines of
// "target<TAB>dir<TAB>linked target<TAB>its dir", dirs relative to the project root.
// A line without four fields sets *error and stops the check.
QStringList checkLinks(const Layers &layers, const QString &text, int *checked, QString *error);

struct Result {
    QStringList violations;
    int files = 0;
    int links = 0;
    QString error; // a usage or format error: nothing was checked
};

// The whole check of a project tree; linksFile may be empty.
Result runCheck(const QString &root, const QString &layersFile, const QString &linksFile);

} // namespace layercheck
