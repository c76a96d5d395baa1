/*
 * Checks a layering checker: which source folders may include or link which others, according to a
 * short list of layers. Most tests stay in memory, feeding the fixture list and a made-up set of
 * header paths to the parser, the classifier, the include check and the link check. The last one
 * writes small trees to a temporary folder and runs the whole check on them. Rule violations are
 * compared word for word and in order, whereas input errors are compared by their beginning at
 * most. The tests share only constants, so they can run in any sequence.
 */
#include "layercheck/LayerCheck.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace layercheck;

namespace {

// A small layering with every kind of rule: plain layers, a features line, and a server that
// may use only the lowest src layer.
const QString kLayers = QStringLiteral(R"(# lowest first
[src]
platform
net
features: lobby wallet   # never see each other
shell

[server]
uses: platform
store
hub
)");

// The rows of includes_data() depend on these names. Model.h exists in both features, which makes
// its bare name ambiguous, while Log.h and Shell.h occur once, so a bare name can be resolved.
// ui_Main.h looks like a generated header and sits in the top layer, so including it shows whether
// such names are left alone.
const QStringList kTree{
    QStringLiteral("src/platform/Log.h"),       QStringLiteral("src/net/rpc/RpcClient.h"),
    QStringLiteral("src/net/rpc/Codec.h"),      QStringLiteral("src/lobby/LobbyScreen.h"),
    QStringLiteral("src/lobby/Model.h"),        QStringLiteral("src/wallet/Model.h"),
    QStringLiteral("src/wallet/Wallet.h"),      QStringLiteral("src/shell/Shell.h"),
    QStringLiteral("src/shell/ui_Main.h"),      QStringLiteral("server/store/Store.h"),
    QStringLiteral("server/hub/EventHub.h"),
};

Layers fixtureLayers()
{
    QString error;
    const std::optional<Layers> layers = parseLayers(kLayers, &error);
    // Without the fixture no row means anything, so the run is aborted. QVERIFY is no option here,
    // because it returns without a value and this function has to return one.
    if (!layers)
        qFatal("fixture layers do not parse: %s", qPrintable(error));
    return *layers;
}

using Files = QMap<QString, QString>;

} // namespace

// Qt Test runs the slot with the _data suffix first and then calls the slot of the plain name once
// for each row, so the two names must stay in step.
class TestLayerCheck : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void classifies_data();
    void classifies();
    void includes_data();
    void includes();
    void links_data();
    void links();
    void linksFormat_data();
    void linksFormat();
    void malformedLayers_data();
    void malformedLayers();
    void wholeTree_data();
    void wholeTree();
};

void TestLayerCheck::classifies_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("root");
    QTest::addColumn<int>("layer");
    QTest::addColumn<bool>("feature");

    const int src = int(Root::Src), server = int(Root::Server), none = int(Root::None);
    QTest::newRow("first folder decides") << "src/net/rpc/deep/RpcClient.cpp" << src << 1 << false;
    // lobby and wallet stand on one line and so have the same number. The feature flag is what
    // tells them apart from folders that may see each other.
    QTest::newRow("features share a layer") << "src/wallet/Wallet.h" << src << 2 << true;
    QTest::newRow("layer after the features") << "src/shell/Shell.h" << src << 3 << false;
    // The "uses:" line in the server section takes no number, so hub comes right after store.
    QTest::newRow("server counts its own layers") << "server/hub/EventHub.cpp" << server << 1 << false;
    // A file directly in src still reports the Src root, unlike one outside both roots, which
    // reports None. Both have layer -1.
    QTest::newRow("directly in src") << "src/main.cpp" << src << -1 << false;
    QTest::newRow("unlisted folder") << "src/board/Pawn.h" << src << -1 << false;
    QTest::newRow("outside src and server") << "tests/net/tst_rpc.cpp" << none << -1 << false;
}

void TestLayerCheck::classifies()
{
    QFETCH(QString, path);
    QFETCH(int, root);
    QFETCH(int, layer);
    QFETCH(bool, feature);

    const Place place = classify(fixtureLayers(), path);
    QCOMPARE(int(place.root), root);
    QCOMPARE(place.layer, layer);
    QCOMPARE(place.feature, feature);
}

// Each entry in the lines column is one line of the file, so the number in an expected message is
// the entry's position counted from 1. An empty expected list means the includes are allowed.
void TestLayerCheck::includes_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QStringList>("expected");

    const QString rpc = QStringLiteral("src/net/rpc/RpcClient.cpp");
    QTest::newRow("downward") << rpc << QStringList{"#include \"platform/Log.h\""} << QStringList{};
    QTest::newRow("same layer, other folder") << rpc << QStringList{"#include \"net/rpc/Codec.h\""} << QStringList{};
    QTest::newRow("upward, with file and line")
        << rpc << QStringList{"#include <QString>", "", "#include \"shell/Shell.h\""}
        << QStringList{"src/net/rpc/RpcClient.cpp:3: includes src/shell/Shell.h: layer shell is above layer net"};
    // The preprocessor allows blanks before and after the hash, so the check has to recognise this
    // form too.
    QTest::newRow("upward, spaced directive")
        << rpc << QStringList{"  #  include   \"lobby/LobbyScreen.h\""}
        << QStringList{"src/net/rpc/RpcClient.cpp:1: includes src/lobby/LobbyScreen.h: feature lobby is above layer net"};
    QTest::newRow("feature to feature")
        << "src/lobby/LobbyScreen.cpp" << QStringList{"#include \"wallet/Wallet.h\""}
        << QStringList{"src/lobby/LobbyScreen.cpp:1: includes src/wallet/Wallet.h: features lobby and wallet never see each other"};
    // The file lies in a subfolder, yet it counts as lobby, since the first folder below src
    // decides.
    QTest::newRow("feature within itself and downward")
        << "src/lobby/sub/Row.cpp" << QStringList{"#include \"lobby/Model.h\"", "#include \"net/rpc/RpcClient.h\""}
        << QStringList{};
    QTest::newRow("above the features sees them all")
        << "src/shell/Shell.cpp" << QStringList{"#include \"lobby/Model.h\"", "#include \"wallet/Model.h\""} << QStringList{};
    QTest::newRow("angle brackets on our header")
        << rpc << QStringList{"#include <platform/Log.h>"}
        << QStringList{"src/net/rpc/RpcClient.cpp:1: <platform/Log.h> is our own header: include it with quotes"};
    QTest::newRow("bare name from another folder")
        << rpc << QStringList{"#include \"Log.h\""}
        << QStringList{"src/net/rpc/RpcClient.cpp:1: \"Log.h\" lacks its layer path: write \"platform/Log.h\""};
    // One include can break two rules. The complaint about the brackets comes first, then the one
    // about the path, and the comparison depends on that order.
    QTest::newRow("bare name in angle brackets")
        << rpc << QStringList{"#include <Log.h>"}
        << QStringList{"src/net/rpc/RpcClient.cpp:1: <Log.h> is our own header: include it with quotes",
                       "src/net/rpc/RpcClient.cpp:1: <Log.h> lacks its layer path: write \"platform/Log.h\""};
    // The bare name is first resolved to src/shell/Shell.h, the only header of that name, and then
    // judged like a full path. Leaving out the path therefore does not hide an upward include.
    QTest::newRow("bare name still checked for its layer")
        << rpc << QStringList{"#include \"Shell.h\""}
        << QStringList{"src/net/rpc/RpcClient.cpp:1: \"Shell.h\" lacks its layer path: write \"shell/Shell.h\"",
                       "src/net/rpc/RpcClient.cpp:1: includes src/shell/Shell.h: layer shell is above layer net"};
    // A partial path is matched against the end of the known paths: rpc/Codec.h fits
    // src/net/rpc/Codec.h, so the advice can name the full form.
    QTest::newRow("path without its layer")
        << "src/shell/Shell.cpp" << QStringList{"#include \"rpc/Codec.h\""}
        << QStringList{"src/shell/Shell.cpp:1: \"rpc/Codec.h\" lacks its layer path: write \"net/rpc/Codec.h\""};
    // With two candidates there is no single path to suggest, so the message lists both.
    QTest::newRow("ambiguous bare name")
        << "src/shell/Shell.cpp" << QStringList{"#include \"Model.h\""}
        << QStringList{"src/shell/Shell.cpp:1: \"Model.h\" lacks its layer path and could be any of "
                       "src/lobby/Model.h, src/wallet/Model.h"};
    // A header next to the including file needs no layer path. The row after this one shows that
    // it still needs quotes.
    QTest::newRow("same folder by bare name") << rpc << QStringList{"#include \"Codec.h\""} << QStringList{};
    QTest::newRow("same folder in angle brackets")
        << rpc << QStringList{"#include <Codec.h>"}
        << QStringList{"src/net/rpc/RpcClient.cpp:1: <Codec.h> is our own header: include it with quotes"};
    // None of these may be reported. <ui_Main.h> is the telling one: a header of that name is in
    // the tree, in a layer above net, and is still passed over.
    QTest::newRow("foreign and generated headers")
        << rpc
        << QStringList{"#include <QString>", "#include <memory>", "#include <openssl/evp.h>", "#include <ui_Main.h>",
                       "#include \"RpcClient_autogen/moc_RpcClient.cpp\""}
        << QStringList{};
    QTest::newRow("commented out")
        << rpc
        << QStringList{"// #include \"shell/Shell.h\"", "/* old:", "#include \"shell/Shell.h\"", "*/ int x = 1'000;",
                       "#include \"shell/Shell.h\" // this one counts"}
        << QStringList{"src/net/rpc/RpcClient.cpp:5: includes src/shell/Shell.h: layer shell is above layer net"};
    QTest::newRow("comment opener inside a string")
        << rpc << QStringList{"const char *glob = \"src/*\";", "#include \"shell/Shell.h\""}
        << QStringList{"src/net/rpc/RpcClient.cpp:2: includes src/shell/Shell.h: layer shell is above layer net"};
    QTest::newRow("server uses an allowed src layer")
        << "server/hub/EventHub.cpp" << QStringList{"#include \"platform/Log.h\""} << QStringList{};
    // net is a lower src layer, but that does not help: for server code only the folders on the
    // "uses:" line count, here platform alone.
    QTest::newRow("server uses a forbidden src layer")
        << "server/hub/EventHub.cpp" << QStringList{"#include \"net/rpc/RpcClient.h\""}
        << QStringList{"server/hub/EventHub.cpp:1: includes src/net/rpc/RpcClient.h: server code uses only platform of src/"};
    QTest::newRow("server, own and lower folder")
        << "server/hub/EventHub.cpp" << QStringList{"#include \"hub/EventHub.h\"", "#include \"store/Store.h\""}
        << QStringList{};
    // The server's own folders follow the same upward rule in their own order, with store below
    // hub.
    QTest::newRow("server folder above")
        << "server/store/Store.cpp" << QStringList{"#include \"hub/EventHub.h\""}
        << QStringList{"server/store/Store.cpp:1: includes server/hub/EventHub.h: layer hub is above layer store"};
    QTest::newRow("src includes server")
        << "src/shell/Shell.cpp" << QStringList{"#include \"hub/EventHub.h\""}
        << QStringList{"src/shell/Shell.cpp:1: includes server/hub/EventHub.h: src code never sees server code"};
    // A file without a layer gets one complaint about itself, without a line number, and its
    // includes are not judged.
    QTest::newRow("directly in src") << "src/main.cpp" << QStringList{"#include \"shell/Shell.h\""}
                                     << QStringList{"src/main.cpp: not in any layer (directly in src/)"};
    // The file has no lines at all, so the complaint comes from its location alone.
    QTest::newRow("unlisted folder") << "src/board/Pawn.cpp" << QStringList{}
                                     << QStringList{"src/board/Pawn.cpp: not in any layer (src/board is not in the layer list)"};
}

void TestLayerCheck::includes()
{
    QFETCH(QString, file);
    QFETCH(QStringList, lines);
    QFETCH(QStringList, expected);

    // Joining with a newline makes entry n of the list line n of the file, which the expected line
    // numbers rely on.
    QCOMPARE(checkFile(fixtureLayers(), treeOf(kTree), file, lines.join(QLatin1Char('\n'))), expected);
}

// A link is one line of four fields separated by tabs: a target and its folder, then the target it
// links and that one's folder.
void TestLayerCheck::links_data()
{
    QTest::addColumn<QString>("link");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("downward") << "ludo_rpc\tsrc/net/rpc\tludo_log\tsrc/platform" << QStringList{};
    QTest::newRow("qml plugin of the same folder") << "ludo_lobbyplugin\tsrc/lobby\tludo_lobby\tsrc/lobby" << QStringList{};
    QTest::newRow("upward") << "ludo_rpc\tsrc/net/rpc\tludo_shell\tsrc/shell"
                            << QStringList{"ludo_rpc (src/net/rpc) links ludo_shell (src/shell): layer shell is above layer net"};
    // The linked target sits in a subfolder of wallet. It is classified by its first folder, as
    // files are, while the message keeps the full folder.
    QTest::newRow("feature to feature")
        << "ludo_lobby\tsrc/lobby\tludo_wallet\tsrc/wallet/model"
        << QStringList{"ludo_lobby (src/lobby) links ludo_wallet (src/wallet/model): features lobby and wallet never see each other"};
    QTest::newRow("server to an allowed src layer") << "ludo_hub\tserver/hub\tludo_log\tsrc/platform" << QStringList{};
    QTest::newRow("server to a forbidden src layer")
        << "ludo_hub\tserver/hub\tludo_rpc\tsrc/net/rpc"
        << QStringList{"ludo_hub (server/hub) links ludo_rpc (src/net/rpc): server code uses only platform of src/"};
    QTest::newRow("server folder above")
        << "ludo_store\tserver/store\tludo_hub\tserver/hub"
        << QStringList{"ludo_store (server/store) links ludo_hub (server/hub): layer hub is above layer store"};
    QTest::newRow("src to server")
        << "ludo_shell\tsrc/shell\tludo_store\tserver/store"
        << QStringList{"ludo_shell (src/shell) links ludo_store (server/store): src code never sees server code"};
    QTest::newRow("linked target in no layer")
        << "ludo_rpc\tsrc/net\tludo_board\tsrc/board/pieces"
        << QStringList{"ludo_rpc (src/net) links ludo_board (src/board/pieces): src/board/pieces is in no layer"};
    // A linked target in the bare server folder is accepted although that folder is no layer. Two
    // rows on, a target that itself lies directly in src is reported.
    QTest::newRow("include-path target of the server root")
        << "ludo_store\tserver/store\tludo_server_includes\tserver" << QStringList{};
    QTest::newRow("target directly in src")
        << "ludo\tsrc\tludo_shell\tsrc/shell" << QStringList{"ludo (src) links ludo_shell (src/shell): src is in no layer"};
    // tests/support lies outside both roots, so a link to it breaks no rule, unlike one to an
    // unlisted folder in src.
    QTest::newRow("tests and tools are not layered") << "ludo_rpc\tsrc/net\tludo_support\ttests/support" << QStringList{};
}

void TestLayerCheck::links()
{
    QFETCH(QString, link);
    QFETCH(QStringList, expected);

    int checked = 0;
    QString error;
    QCOMPARE(checkLinks(fixtureLayers(), link, &checked, &error), expected);
    QCOMPARE(error, QString());
    // Counts the links read, not the violations, so it is 1 for allowed and forbidden links alike.
    QCOMPARE(checked, 1);
}

void TestLayerCheck::linksFormat_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("checked");
    QTest::addColumn<QString>("error");

    // The comment and the blank line are skipped, so two of the four lines are counted.
    QTest::newRow("header comment and blank lines")
        << "# target\tdir\tlinked target\tdir\n\nludo_rpc\tsrc/net\tludo_log\tsrc/platform\n"
           "ludo_hub\tserver/hub\tludo_log\tsrc/platform\n"
        << 2 << QString();
    QTest::newRow("three fields") << "ludo_rpc\tsrc/net\tludo_log\tsrc/platform\nludo_rpc src/net\tludo_log\tsrc/platform"
                                  << 0 << "line 2:";
    // Two tabs in a row keep the number of fields at four but leave the first folder empty, which
    // is an error as well.
    QTest::newRow("empty field") << "ludo_rpc\t\tludo_log\tsrc/platform" << 0 << "line 1:";
}

void TestLayerCheck::linksFormat()
{
    QFETCH(QString, text);
    QFETCH(int, checked);
    QFETCH(QString, error);

    // Starts at a value no count can have, so a checkLinks() that never wrote it would fail the
    // comparison.
    int counted = -1;
    QString why;
    QCOMPARE(checkLinks(fixtureLayers(), text, &counted, &why), QStringList{});
    if (error.isEmpty()) {
        QCOMPARE(why, QString());
        QCOMPARE(counted, checked);
    } else {
        // Only the line number at the start is fixed; the explanation after it may be reworded
        // freely.
        QVERIFY2(why.startsWith(error), qPrintable(why));
    }
}

void TestLayerCheck::malformedLayers_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("error");

    QTest::newRow("layer before a section") << "platform\n[src]\nnet\n" << "line 1:";
    QTest::newRow("unknown section") << "[src]\nplatform\n[client]\nshell\n" << "line 3:";
    QTest::newRow("section twice") << "[src]\nplatform\n[src]\nnet\n" << "line 3:";
    QTest::newRow("two folders on a layer line") << "[src]\nplatform net\n" << "line 2:";
    QTest::newRow("unknown keyword") << "[src]\nlayer: platform net\n" << "line 2:";
    QTest::newRow("empty features line") << "[src]\nplatform\nfeatures:\n" << "line 3:";
    QTest::newRow("nested folder") << "[src]\nnet/rpc\n" << "line 2:";
    QTest::newRow("folder twice") << "[src]\nplatform\nfeatures: lobby platform\n" << "line 3:";
    QTest::newRow("uses in src") << "[src]\nplatform\nuses: platform\n" << "line 3:";
    QTest::newRow("uses names no src layer") << "[server]\nuses: platform engine\nhub\n[src]\nplatform\n" << "line 2:";
    // This fault concerns the whole text, so the message begins without a line number.
    QTest::newRow("no src layers") << "[server]\nhub\n" << "no layers under [src]";
}

void TestLayerCheck::malformedLayers()
{
    QFETCH(QString, text);
    QFETCH(QString, error);

    QString why;
    QVERIFY(!parseLayers(text, &why));
    QVERIFY2(why.startsWith(error), qPrintable(why));
}

void TestLayerCheck::wholeTree_data()
{
    QTest::addColumn<Files>("files");
    QTest::addColumn<QString>("linksText"); // null: no --links
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<int>("checkedFiles");
    QTest::addColumn<bool>("fails");

    // Five files, of which four are counted: net.qrc is not source code, and neither is the LAYERS
    // file that wholeTree() adds.
    const Files clean{
        {"src/platform/Log.h", "#pragma once\n"},
        {"src/net/Net.cpp", "#include \"platform/Log.h\"\n#include <QString>\n"},
        {"server/hub/Hub.cpp", "#include \"platform/Log.h\"\n#include \"hub/Hub.h\"\n"},
        {"server/hub/Hub.h", "#pragma once\n"},
        {"src/net/net.qrc", "<RCC/>\n"},
    };
    QTest::newRow("clean tree") << clean << QString() << QStringList{} << 4 << false;
    QTest::newRow("clean links") << clean << "ludo_net\tsrc/net\tludo_log\tsrc/platform\n" << QStringList{} << 4 << false;

    Files upward = clean;
    upward.insert("src/platform/Log.cpp", "#include \"platform/Log.h\"\n\n#include \"net/Net.h\"\n");
    upward.insert("src/net/Net.h", "#pragma once\n");
    QTest::newRow("upward include on disk")
        << upward << QString()
        << QStringList{"src/platform/Log.cpp:3: includes src/net/Net.h: layer net is above layer platform"} << 6 << false;
    QTest::newRow("upward link")
        << clean << "ludo_log\tsrc/platform\tludo_net\tsrc/net\n"
        << QStringList{"ludo_log (src/platform) links ludo_net (src/net): layer net is above layer platform"} << 4 << false;

    Files generated = clean;
    // Read like an ordinary source, this include would be reported for its brackets and its
    // missing path. No violations and an unchanged count of 4 show that the folder is not entered.
    generated.insert("src/net/ludo_net_autogen/moc_Net.cpp", "#include <Log.h>\n");
    QTest::newRow("autogen folders are skipped") << generated << QString() << QStringList{} << 4 << false;

    Files badLayers = clean;
    badLayers.insert("src/LAYERS", "[src]\nplatform net\n");
    // Once an error is expected, wholeTree() returns before it compares violations and counts, so
    // the 0 here plays no part in the result.
    QTest::newRow("malformed LAYERS") << badLayers << QString() << QStringList{} << 0 << true;
    QTest::newRow("malformed links") << clean << "ludo_net src/net ludo_log src/platform\n" << QStringList{} << 4 << true;
}

void TestLayerCheck::wholeTree()
{
    // The alias Files is needed because QFETCH is a macro: the comma in QMap<QString, QString>
    // would split the type into two arguments.
    QFETCH(Files, files);
    QFETCH(QString, linksText);
    QFETCH(QStringList, expected);
    QFETCH(int, checkedFiles);
    QFETCH(bool, fails);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // Rows that bring their own LAYERS keep it; the others get the fixture list.
    if (!files.contains("src/LAYERS"))
        files.insert("src/LAYERS", kLayers);
    // Tests for null rather than empty, since a null text stands for a run without any links file.
    // The call to runCheck() below then passes an empty path.
    if (!linksText.isNull())
        files.insert("layer-links.txt", linksText);
    for (auto it = files.cbegin(); it != files.cend(); ++it) {
        const QString path = dir.filePath(it.key());
        // Opening a file for writing does not create its folders, so they are made first.
        QVERIFY(QDir().mkpath(QFileInfo(path).path()));
        // Goes out of scope at the end of each round, which closes the file and flushes its
        // content before runCheck() reads it.
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(it.value().toUtf8());
    }

    const Result result = runCheck(dir.path(), dir.filePath("src/LAYERS"),
                                   linksText.isNull() ? QString() : dir.filePath("layer-links.txt"));
    QCOMPARE(!result.error.isEmpty(), fails);
    if (fails)
        return;
    QCOMPARE(result.violations, expected);
    QCOMPARE(result.files, checkedFiles);
    // Each links text that gets this far holds exactly one link, so a new row with more of them
    // needs its own expected count.
    QCOMPARE(result.links, linksText.isNull() ? 0 : 1);
}

// Nothing here draws or opens a window, so a core application without the GUI is enough.
QTEST_GUILESS_MAIN(TestLayerCheck)
#include "tst_layercheck.moc"
