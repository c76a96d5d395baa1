// ludo-layercheck: fails when code of one layer includes or links a layer it must not see.

#include "layercheck/LayerCheck.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QTextStream>

// Exit status is 0 for no violations, 1 for violations and 2 when the check could not be done, so
// a caller can tell a broken rule from a bad call.
int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    const QStringList args = app.arguments();
    QString root;
    QString layers;
    QString links;
    for (qsizetype i = 1; i < args.size(); ++i) {
        QString *value = args[i] == QLatin1String("--root")     ? &root
                       : args[i] == QLatin1String("--layers") ? &layers
                       : args[i] == QLatin1String("--links")  ? &links
                                                                : nullptr;
        // An unknown option, or one with no value after it, clears root even if --root was read
        // before. "--root . --links" thus ends in the usage text below and status 2.
        if (!value || i + 1 >= args.size()) {
            root.clear();
            break;
        }
        *value = args[++i];
    }
    if (root.isEmpty()) {
        err << "usage: ludo-layercheck --root PROJECT_DIR [--layers FILE] [--links FILE]\n";
        return 2;
    }
    if (!QFileInfo(root).isDir()) {
        err << "ludo-layercheck: " << root << " is not a directory\n";
        return 2;
    }
    if (layers.isEmpty())
        layers = root + QLatin1String("/src/LAYERS");

    const layercheck::Result result = layercheck::runCheck(root, layers, links);
    // The error must be looked at before the violations: a check that failed may have an empty
    // list, which would otherwise print as ok.
    if (!result.error.isEmpty()) {
        err << "ludo-layercheck: " << result.error << '\n';
        return 2;
    }
    for (const QString &violation : result.violations)
        out << violation << '\n';
    if (result.violations.isEmpty()) {
        out << "layering: ok (" << result.files << " files, " << result.links << " links checked)\n";
        return 0;
    }
    out << result.violations.size() << (result.violations.size() == 1 ? " violation\n" : " violations\n");
    return 1;
}
