/*
 * Checks the signed catalogue index from its text form up to the command-line tool. The first
 * tests format an index, parse it back and feed the parser damaged variants; the next ones check
 * signatures, serials and the key setting. The last test runs the tool on a real tree: it signs
 * the tree, verifies it, changes files and expects each change to be reported. Keys are generated
 * during the run, so no fixed key is needed.
 */
#include "support/test_world.h"
#include "trust/catalogue_index.h"
#include "trust/index_tool.h"
#include "update/signing.h"

#include <QDateTime>
#include <QDir>
#include <QTemporaryDir>
#include <QTextStream>
#include <gtest/gtest.h>

using namespace trust;

namespace {

// The entries are added out of order, Modlist_Server.txt before 12.zip, so the formatting test can
// tell whether the output is sorted.
CatalogueIndex sampleIndex()
{
    CatalogueIndex index;
    index.serial = 42;
    index.made = QDateTime::fromString("2027-01-03T15:17:24Z", Qt::ISODate);
    index.set({"Modlist_Server.txt", 10, update::sha256("catalogue")});
    index.set({"12.zip", 3, update::sha256("zip")});
    index.set({"SKINS/Germany/Heavy/Tiger I/Desert.zip", 7, update::sha256("skin")});
    return index;
}

struct Tool
{
    QString out;
    QString err;
    int code = 0;
};

// Puts a program name in front of the arguments, as in argv, and captures both output streams with
// the exit code.
Tool runTool(const QStringList &arguments)
{
    Tool run;
    QTextStream out(&run.out);
    QTextStream err(&run.err);
    run.code = runIndexTool(QStringList {"varnok-sign"} + arguments, out, err);
    return run;
}

} // namespace

TEST(CatalogueIndex, FormatsSortedCrLfLinesAndReadsThemBack)
{
    const CatalogueIndex index = sampleIndex();
    const QByteArray text = formatIndex(index);
    // An entry line is path, size and lower-case hex hash, separated by tabs. The paths stand in
    // code-unit order: "1" before "M" before "S". The text is compared byte for byte because the
    // signature covers exactly these bytes.
    EXPECT_EQ(text,
        "varnok-index 1\r\n42\r\n2027-01-03T15:17:24Z\r\n12.zip\t3\t" + update::sha256("zip").toHex()
            + "\r\nModlist_Server.txt\t10\t" + update::sha256("catalogue").toHex()
            + "\r\nSKINS/Germany/Heavy/Tiger I/Desert.zip\t7\t" + update::sha256("skin").toHex() + "\r\n");
    const std::optional<CatalogueIndex> parsed = parseIndex(text);
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->serial, 42u);
    EXPECT_EQ(parsed->made, index.made);
    ASSERT_EQ(parsed->entries.size(), 3);
    ASSERT_TRUE(parsed->find("12.zip"));
    EXPECT_EQ(parsed->find("12.zip")->size, 3);
    EXPECT_EQ(parsed->find("12.zip")->sha256, update::sha256("zip"));
    EXPECT_FALSE(parsed->find("13.zip"));
    EXPECT_FALSE(parsed->find("12.ZIP")); // server paths are exact

    // Setting a path that is already listed replaces its entry, so the count stays at 3. remove
    // tells whether there was something to remove, hence true and then false.
    CatalogueIndex changed = *parsed;
    changed.set({"12.zip", 4, update::sha256("zip2")});
    EXPECT_EQ(changed.entries.size(), 3);
    EXPECT_EQ(changed.find("12.zip")->size, 4);
    EXPECT_TRUE(changed.remove("12.zip"));
    EXPECT_FALSE(changed.remove("12.zip"));
    EXPECT_FALSE(changed.find("12.zip"));

    // An index without entries is valid and must survive the round trip; a time is still needed in
    // its header.
    CatalogueIndex empty;
    empty.made = index.made;
    ASSERT_TRUE(parseIndex(formatIndex(empty)));
    EXPECT_TRUE(parseIndex(formatIndex(empty))->entries.isEmpty());
}

TEST(CatalogueIndex, RefusesEverythingButItsOwnForm)
{
    const QByteArray good = formatIndex(sampleIndex());
    const QByteArray hash = update::sha256("x").toHex();
    // Builds an index with a valid header around the given entry text, so a refusal can come only
    // from that text.
    const auto withEntry = [&](const QByteArray &line) {
        return QByteArray("varnok-index 1\r\n1\r\n2027-01-03T15:17:24Z\r\n") + line + "\r\n";
    };
    // Proves that the frame itself is accepted. Without this, the entry cases below could pass
    // because of a mistake in the header.
    ASSERT_TRUE(parseIndex(withEntry("a\t1\t" + hash)));
    // The cases either damage one spot of a good index or put one bad entry into the frame.
    // Strictness leaves one spelling for one content: a leading zero, an upper-case hash or LF
    // line ends are refused though their meaning would be clear.
    const QList<std::pair<const char *, QByteArray>> cases = {
        {"empty", QByteArray()},
        {"no final CR LF", good.chopped(2)},
        {"LF only", QByteArray(good).replace("\r\n", "\n")},
        {"other version", QByteArray(good).replace("varnok-index 1", "varnok-index 2")},
        {"serial not a number", QByteArray(good).replace("\r\n42\r\n", "\r\n4x\r\n")},
        {"serial with a leading zero", QByteArray(good).replace("\r\n42\r\n", "\r\n042\r\n")},
        {"negative serial", QByteArray(good).replace("\r\n42\r\n", "\r\n-42\r\n")},
        {"time not UTC", QByteArray(good).replace("15:17:24Z", "15:17:24+01:00")},
        {"no time", QByteArray(good).replace("2027-01-03T15:17:24Z", "")},
        {"absolute path", withEntry("/a\t1\t" + hash)},
        {"parent path", withEntry("a/../b\t1\t" + hash)},
        {"empty part", withEntry("a//b\t1\t" + hash)},
        {"backslash", withEntry("a\\b\t1\t" + hash)},
        {"drive", withEntry("C:a\t1\t" + hash)},
        {"short hash", withEntry("a\t1\t" + hash.chopped(2))},
        {"upper-case hash", withEntry("a\t1\t" + hash.toUpper())},
        {"negative size", withEntry("a\t-1\t" + hash)},
        {"four fields", withEntry("a\t1\t" + hash + "\tx")},
        {"not UTF-8", withEntry("a\xff\t1\t" + hash)},
        {"unsorted", withEntry("b\t1\t" + hash + "\r\na\t1\t" + hash)},
        {"a path twice", withEntry("a\t1\t" + hash + "\r\na\t2\t" + hash)},
    };
    for (const auto &[name, bytes] : cases)
        EXPECT_FALSE(parseIndex(bytes)) << name;
}

TEST(CatalogueIndex, OnlyAnIndexSignedByATrustedKeyAndNotOlderIsAccepted)
{
    const update::KeyPair operatorKey = update::generateKeyPair();
    const update::KeyPair otherKey = update::generateKeyPair();
    const QByteArray text = formatIndex(sampleIndex());
    const QByteArray signature = signIndex(text, operatorKey.seed);
    // The signing key stands second, so acceptance shows that the check does not stop at the first
    // key that fails.
    const QList<QByteArray> keys = {otherKey.publicKey, operatorKey.publicKey};

    // The last accepted serial equals the index's own, 42, and the index is still accepted. Being
    // older means a smaller serial: with 43 as the last accepted one, the same index is refused
    // below.
    const IndexCheck accepted = checkSignedIndex(text, signature, keys, 42);
    ASSERT_TRUE(accepted.index);
    EXPECT_EQ(accepted.index->serial, 42u);

    QByteArray edited = text;
    // Changes the size of 12.zip from 3 to 4. The text remains a well-formed index, so the old
    // signature is what must give it away.
    edited.replace("\t3\t", "\t4\t");
    // The columns are name, index text, signature, trusted keys, last accepted serial and expected
    // refusal. The last case has a valid signature over a text that is no index, which must be
    // told apart from a bad signature.
    const QList<std::tuple<const char *, QByteArray, QByteArray, QList<QByteArray>, quint64, QString>> cases = {
        {"no signature", text, QByteArray(), keys, 0, Refusal::Unsigned},
        {"signature of another key", text, signIndex(text, otherKey.seed), {operatorKey.publicKey}, 0,
            Refusal::BadSignature},
        {"edited after signing", edited, signature, keys, 0, Refusal::BadSignature},
        {"signature not base64", text, "not base64!\r\n", keys, 0, Refusal::BadSignature},
        {"no key", text, signature, {}, 0, Refusal::BadSignature},
        {"older than the last accepted", text, signature, keys, 43, Refusal::Older},
        {"signed but damaged", "varnok-index 1\r\n", signIndex("varnok-index 1\r\n", operatorKey.seed), keys, 0,
            Refusal::Malformed},
    };
    for (const auto &[name, index, sig, trusted, lastSerial, refusal] : cases) {
        const IndexCheck check = checkSignedIndex(index, sig, trusted, lastSerial);
        EXPECT_FALSE(check.index) << name;
        EXPECT_EQ(check.refusal, refusal) << name;
    }
}

TEST(CatalogueIndex, KeysComeFromTheSettingAndBadOnesAreNamed)
{
    const QByteArray key = update::generateKeyPair().publicKey;
    QStringList problems;
    // The setting is a comma-separated list. A bad part is skipped and reported, and does not cost
    // the operator the good key beside it.
    const QList<QByteArray> keys = catalogueKeys(QString::fromLatin1(key.toBase64()) + ", bad", &problems);
    EXPECT_EQ(keys, QList<QByteArray> {key});
    EXPECT_EQ(problems, QStringList {"catalogue key \"bad\" is not the base64 of a 32-byte public key"});
    EXPECT_TRUE(catalogueKeys(QString()).isEmpty()); // this build trusts none by itself
}

TEST(IndexTool, SignsATreeAndFindsEveryChangeToIt)
{
    QTemporaryDir dir;
    const QString tree = dir.filePath("tree");
    writeBytes(tree + "/Modlist_Server.txt", "line\r\n");
    writeBytes(tree + "/12.zip", "PK archive");
    writeBytes(tree + "/SKINS/Germany/Tiger I.zip", "PK skin");
    // A leftover of an unfinished transfer; the tool has to pass over it when it lists the tree.
    writeBytes(tree + "/.12.zip.1-1.varnok-part", "left over");
    const QString keyFile = dir.filePath("operator.key");
    const update::KeyPair key = update::generateKeyPair();
    // The key file holds the seed in base64, and the line end after it must not disturb the
    // reading.
    writeBytes(keyFile, key.seed.toBase64() + "\n");
    const QString publicKey = QString::fromLatin1(key.publicKey.toBase64());

    const Tool made = runTool({"index", tree, "--key", keyFile});
    ASSERT_EQ(made.code, 0) << made.err.toStdString();
    EXPECT_TRUE(made.out.contains("publicKeys=" + publicKey));
    const std::optional<CatalogueIndex> index = parseIndex(readBytes(tree + "/Index.txt"));
    ASSERT_TRUE(index);
    EXPECT_EQ(index->entries.size(), 3); // the part file is no content
    ASSERT_TRUE(index->find("SKINS/Germany/Tiger I.zip"));
    EXPECT_EQ(index->find("SKINS/Germany/Tiger I.zip")->sha256, update::sha256("PK skin"));
    // The serial of a first index follows the clock in seconds; the 60 seconds are slack for the
    // time since signing.
    EXPECT_GE(index->serial, quint64(QDateTime::currentSecsSinceEpoch() - 60));

    EXPECT_EQ(runTool({"verify-index", tree, "--public-key", publicKey}).code, 0);
    // Without a public key the files are still compared with the index, but the output has to say
    // that nobody vouched for the index itself.
    const Tool unchecked = runTool({"verify-index", tree});
    EXPECT_EQ(unchecked.code, 0);
    EXPECT_TRUE(unchecked.out.contains("signature not checked"));

    // Signing again raises the serial, even within the same second.
    ASSERT_EQ(runTool({"index", tree, "--key", keyFile}).code, 0);
    EXPECT_GT(parseIndex(readBytes(tree + "/Index.txt"))->serial, index->serial);

    // One change of each kind follows: altered, added and missing. The altered archive keeps its
    // 10 bytes, so a check of sizes alone would miss it.
    writeBytes(tree + "/12.zip", "PK ARCHIVE"); // same size, other bytes
    writeBytes(tree + "/13.zip", "new");
    QFile::remove(tree + "/Modlist_Server.txt");
    const Tool changed = runTool({"verify-index", tree, "--public-key", publicKey});
    EXPECT_EQ(changed.code, 1);
    for (const char *line :
        {"12.zip: does not match the index", "13.zip: not in the index", "Modlist_Server.txt: missing"})
        EXPECT_TRUE(changed.err.contains(line)) << changed.err.toStdString();

    // The tree is still in its changed state, so the exit code alone would prove nothing here; the
    // message shows that the signature was refused.
    const Tool otherKey = runTool(
        {"verify-index", tree, "--public-key", QString::fromLatin1(update::generateKeyPair().publicKey.toBase64())});
    EXPECT_EQ(otherKey.code, 1);
    EXPECT_TRUE(otherKey.err.contains(Refusal::BadSignature));

    // The exit codes separate three situations: 2 for a call without the required key option, 1
    // for a run that failed, and -1 for a command this tool does not handle.
    EXPECT_EQ(runTool({"index", tree}).code, 2);
    EXPECT_EQ(runTool({"index", tree, "--key", dir.filePath("missing.key")}).code, 1);
    EXPECT_EQ(runTool({"verify", tree}).code, -1); // not an index command
}
