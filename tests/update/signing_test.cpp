/*
 * Follows a program update from key to acceptance. Keys, signatures and hashes are tested first,
 * then the four-line description that holds a program's version, file name, size and hash, then
 * the check that decides whether a signed description is accepted, and last the command-line tool
 * that works on files. Later tests lean on the earlier functions: the tool's output is read back
 * with parseManifest and verify, so a failure near the top can explain those below it.
 */
#include "support/test_world.h"
#include "update/manifest.h"
#include "update/sign_tool.h"
#include "update/signing.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>
#include <gtest/gtest.h>

using namespace update;

TEST(Signing, KnownAnswers)
{
    // RFC 8032, section 7.1, test 1: the empty message.
    const QByteArray seed = QByteArray::fromHex("9d61b19deffd5a60ba844af492ec2cc44449c5697b326919703bac031cae7f60");
    const QByteArray publicKey
        = QByteArray::fromHex("d75a980182b10ab7d54bfed3c964073a0ee172f3daa62325af021a68f707511a");
    const QByteArray signature = QByteArray::fromHex("e5564300c360ac729086e2cc806e828a84877f1eb8e5d974d873e065224901555"
                                                     "fb8821590a33bacc61e39701cf9b46bd25bf5f0595bbe24"
                                                     "655141438e7a100b");
    EXPECT_EQ(keyPairFromSeed(seed).publicKey, publicKey);
    // Ed25519 signing draws no random numbers, so the same seed and message give the same 64 bytes
    // and can be compared with a fixed value.
    EXPECT_EQ(sign(QByteArray(), seed), signature);
    EXPECT_TRUE(verify(QByteArray(), signature, publicKey));
    EXPECT_FALSE(verify(QByteArray("x"), signature, publicKey));
    QByteArray changed = signature;
    // One flipped bit is enough to void a signature. The two checks after it are one byte short of
    // the 64 and 32 bytes required: a wrong length must simply yield false.
    changed[10] = char(changed[10] ^ 1);
    EXPECT_FALSE(verify(QByteArray(), changed, publicKey));
    EXPECT_FALSE(verify(QByteArray(), signature.left(63), publicKey));
    EXPECT_FALSE(verify(QByteArray(), signature, publicKey.left(31)));

    EXPECT_EQ(sha256("abc").toHex(), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    QTemporaryDir dir;
    writeBytes(dir.filePath("abc"), "abc");
    EXPECT_EQ(sha256OfFile(dir.filePath("abc")), sha256("abc"));
    // A file that can't be read gives an empty hash and no exception, so callers have to test for
    // it.
    EXPECT_TRUE(sha256OfFile(dir.filePath("missing")).isEmpty());
}

TEST(Manifest, FormatAndParse)
{
    Manifest manifest {"Varnok v 1.0.3", "varnok", 1234, sha256("x")};
    const QByteArray text = formatManifest(manifest);
    EXPECT_EQ(text, "Varnok v 1.0.3\r\nvarnok\r\n1234\r\n" + sha256("x").toHex() + "\r\n");
    const auto parsed = parseManifest(text);
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->version, manifest.version);
    EXPECT_EQ(parsed->fileName, manifest.fileName);
    EXPECT_EQ(parsed->size, 1234);
    EXPECT_EQ(parsed->sha256, manifest.sha256);

    const QByteArray hash = sha256("x").toHex();
    // Each entry breaks one rule of a text that would otherwise parse. The file name must be a
    // plain one: "../x", "a/b" and ".." point elsewhere, and "C:x" names a drive on Windows. Sizes
    // start at 1, the hash needs all 64 digits, the version can't be empty and a tab in the name
    // is refused.
    for (const QByteArray &bad : QList<QByteArray> {
             "Varnok v 1.0.3\nvarnok\n1234\n" + hash + "\n", // LF lines
             "Varnok v 1.0.3\r\nvarnok\r\n1234\r\n" + hash, // no line end
             "Varnok v 1.0.3\r\nvarnok\r\n1234\r\n" + hash + "\r\nmore\r\n",
             "Varnok v 1.0.3\r\n../x\r\n1234\r\n" + hash + "\r\n",
             "Varnok v 1.0.3\r\na/b\r\n1234\r\n" + hash + "\r\n",
             "Varnok v 1.0.3\r\nC:x\r\n1234\r\n" + hash + "\r\n",
             "Varnok v 1.0.3\r\n..\r\n1234\r\n" + hash + "\r\n",
             "Varnok v 1.0.3\r\nvarnok\r\n-1\r\n" + hash + "\r\n",
             "Varnok v 1.0.3\r\nvarnok\r\n0\r\n" + hash + "\r\n",
             "Varnok v 1.0.3\r\nvarnok\r\n1234\r\n" + hash.left(63) + "\r\n",
             "\r\nvarnok\r\n1234\r\n" + hash + "\r\n",
             "Varnok v 1.0.3\r\nvar\tnok\r\n1234\r\n" + hash + "\r\n",
         })
        EXPECT_FALSE(parseManifest(bad)) << bad.constData();
}

TEST(Manifest, Versions)
{
    struct Case
    {
        const char *offered, *installed;
        bool newer;
    };
    for (const Case &c :
        {Case {"Varnok v 1.0.3", "Varnok v 1.0.2", true}, Case {"Varnok v 1.0.2", "Varnok v 1.0.2", false},
            Case {"Varnok v 1.0.1", "Varnok v 1.0.2", false}, Case {"Varnok v 1.0.10", "Varnok v 1.0.9", true},
            Case {"Varnok v 1.1", "Varnok v 1.0.9", true}, Case {"Varnok v 1.0.2.0", "Varnok v 1.0.2", false},
            Case {"Varnok v 2", "Varnok v 1.9.9", true}, Case {"Varnok beta", "Varnok v 1.0.2", false},
            Case {"Varnok v 1.0.3", "Varnok", false}, Case {"Varnok v1.0.3", "Varnok v 1.0.2", false}})
        EXPECT_EQ(isNewerVersion(c.offered, c.installed), c.newer) << c.offered << " / " << c.installed;
}

TEST(Manifest, CheckRefusesWhatIsNotSignedAndOffered)
{
    const KeyPair key = generateKeyPair();
    const KeyPair other = generateKeyPair();
    const QString linuxKind = "linux-x86_64";
    // The form of a signature file: base64 of the raw signature and a CRLF.
    auto signedBy
        = [](const QByteArray &text, const KeyPair &pair) { return sign(text, pair.seed).toBase64() + "\r\n"; };
    const QByteArray good = formatManifest({"Varnok v 1.0.3", "varnok", 10, sha256("0123456789")});
    const QByteArray updater = formatManifest({"Varnok v 1.0.3", "Updater.exe", 10, sha256("0123456789")});
    const QByteArray older = formatManifest({"Varnok v 1.0.1", "varnok", 10, sha256("0123456789")});
    // This copy is altered after signing, so the signature no longer fits. The large one below is
    // signed as it stands, so its refusal has to come from the text and not from the signature.
    QByteArray changed = good;
    changed[0] = 'W';
    QByteArray large = good;
    large.insert(0, QByteArray(5000, 'x'));

    struct Case
    {
        QByteArray manifest, signature;
        QList<QByteArray> keys;
        QString kind, offered;
        QString refusal;
    };
    // One matching key in the list is enough, even in second place. The kind fixes the file name:
    // windows takes Updater.exe, so varnok under that kind is a bad description although its
    // signature is right. The offered version must equal the signed one, so a description of 1.0.3
    // can't serve an offer of 1.0.4, and it must be newer than the installed 1.0.2.
    const QList<Case> cases {
        {good, signedBy(good, key), {key.publicKey}, linuxKind, "Varnok v 1.0.3", ""},
        {good, signedBy(good, key), {other.publicKey, key.publicKey}, linuxKind, "Varnok v 1.0.3", ""},
        {updater, signedBy(updater, key), {key.publicKey}, "windows", "Varnok v 1.0.3", ""},
        {good, signedBy(good, key), {}, linuxKind, "Varnok v 1.0.3", Refusal::NoKey},
        {good, signedBy(good, other), {key.publicKey}, linuxKind, "Varnok v 1.0.3", Refusal::BadSignature},
        {changed, signedBy(good, key), {key.publicKey}, linuxKind, "Varnok v 1.0.3", Refusal::BadSignature},
        {good, "not base64!", {key.publicKey}, linuxKind, "Varnok v 1.0.3", Refusal::BadSignature},
        {large, signedBy(large, key), {key.publicKey}, linuxKind, "Varnok v 1.0.3", Refusal::BadDescription},
        {good, signedBy(good, key), {key.publicKey}, "windows", "Varnok v 1.0.3", Refusal::BadDescription},
        {good, signedBy(good, key), {key.publicKey}, linuxKind, "Varnok v 1.0.4", Refusal::NotOffered},
        {older, signedBy(older, key), {key.publicKey}, linuxKind, "Varnok v 1.0.1", Refusal::NotNewer},
    };
    for (const Case &c : cases) {
        const ManifestCheck check = checkManifest(c.manifest, c.signature, c.keys, c.kind, c.offered, "Varnok v 1.0.2");
        EXPECT_EQ(check.refusal, c.refusal) << c.manifest.left(40).constData();
        // A manifest comes back exactly when there is no refusal.
        EXPECT_EQ(bool(check.manifest), c.refusal.isEmpty());
    }
}

TEST(Manifest, PublicKeyList)
{
    const KeyPair a = generateKeyPair();
    const KeyPair b = generateKeyPair();
    QStringList problems;
    // Blanks around the list and the empty entry between two commas are skipped without a report;
    // "short" is no key and is reported, yet the keys around it are kept.
    const auto keys
        = parsePublicKeys(" " + a.publicKey.toBase64() + ",,short," + b.publicKey.toBase64() + " ", &problems);
    EXPECT_EQ(keys, (QList<QByteArray> {a.publicKey, b.publicKey}));
    ASSERT_EQ(problems.size(), 1);
    EXPECT_TRUE(problems[0].contains("short"));
    EXPECT_TRUE(parsePublicKeys("").isEmpty());
}

namespace {

struct ToolRun
{
    int code;
    QString out, err;
};

// Calls the tool in this process with its output going to strings. QTextStream buffers, so without
// the two flushes the returned copies could lack text. The first argument fills the place of the
// program name.
ToolRun runTool(const QStringList &arguments)
{
    QString out, err;
    QTextStream outStream(&out), errStream(&err);
    const int code = runSignTool(QStringList {"varnok-sign"} + arguments, outStream, errStream);
    outStream.flush();
    errStream.flush();
    return {code, out, err};
}

} // namespace

TEST(SignTool, KeygenSignVerifyRoundTrip)
{
    QTemporaryDir dir;
    const QString keyFile = dir.filePath("update.key");
    const QString program = dir.filePath("varnok");
    writeBytes(program, randomBytes(70000));

    const ToolRun keygen = runTool({"keygen", keyFile});
    ASSERT_EQ(keygen.code, 0) << keygen.err.toStdString();
    const QFile::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther
        | QFile::WriteOther | QFile::ExeOther;
    // Qt reports the current user's rights in separate bits, which the mask drops. What is left
    // must be exactly read and write for the owner, or others could read the secret key.
    EXPECT_EQ(QFile::permissions(keyFile) & (others | QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner),
        QFile::ReadOwner | QFile::WriteOwner);
    const QByteArray secret = readBytes(keyFile).trimmed();
    ASSERT_EQ(fromStrictBase64(secret).size(), SeedBytes);
    ASSERT_TRUE(keygen.out.startsWith("publicKeys=")) << keygen.out.toStdString();
    const QString publicKey = keygen.out.trimmed().mid(QString("publicKeys=").size());
    EXPECT_EQ(fromStrictBase64(publicKey.toLatin1()), keyPairFromSeed(fromStrictBase64(secret)).publicKey);

    // Never overwritten.
    const ToolRun again = runTool({"keygen", keyFile});
    EXPECT_EQ(again.code, 1);
    EXPECT_EQ(readBytes(keyFile).trimmed(), secret);

    const ToolRun signing
        = runTool({"sign", "--key", keyFile, "--kind", "linux-x86_64", "--version", "Varnok v 1.0.3", program});
    ASSERT_EQ(signing.code, 0) << signing.err.toStdString();
    const QString manifest = dir.filePath("Update_linux-x86_64.txt");
    const auto parsed = parseManifest(readBytes(manifest));
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->version, "Varnok v 1.0.3");
    EXPECT_EQ(parsed->fileName, "varnok");
    EXPECT_EQ(parsed->size, 70000);
    // Checks the signature with the library and not with the tool's verify command, so a mistake
    // that sign and verify shared inside the tool would show.
    EXPECT_TRUE(verify(readBytes(manifest), fromStrictBase64(readBytes(manifest + ".sig").trimmed()),
        fromStrictBase64(publicKey.toLatin1())));

    EXPECT_EQ(runTool({"verify", "--public-key", publicKey, manifest, program}).code, 0);
    // Another key, a changed byte in the program or in the description: refused.
    EXPECT_EQ(runTool({"verify", "--public-key", generateKeyPair().publicKey.toBase64(), manifest, program}).code, 1);
    QByteArray bytes = readBytes(program);
    // One bit changes and the size stays the same, so the hash has to catch it. The same xor
    // further down restores the byte, which leaves the description as the only thing wrong in the
    // last run.
    bytes[1000] = char(bytes[1000] ^ 1);
    writeBytes(program, bytes);
    const ToolRun changedProgram = runTool({"verify", "--public-key", publicKey, manifest, program});
    EXPECT_EQ(changedProgram.code, 1);
    EXPECT_TRUE(changedProgram.err.contains("checksum mismatch")) << changedProgram.err.toStdString();
    bytes[1000] = char(bytes[1000] ^ 1);
    writeBytes(program, bytes);
    QByteArray text = readBytes(manifest);
    text.replace("1.0.3", "1.0.4");
    writeBytes(manifest, text);
    const ToolRun changedManifest = runTool({"verify", "--public-key", publicKey, manifest, program});
    EXPECT_EQ(changedManifest.code, 1);
    EXPECT_TRUE(changedManifest.err.contains("bad signature"));

    // The secret key never appears in what the tool prints.
    for (const ToolRun &run : {keygen, again, signing, changedProgram, changedManifest})
        EXPECT_FALSE((run.out + run.err).contains(QString::fromLatin1(secret)));
}

TEST(SignTool, RefusesWhatCannotBeInstalled)
{
    QTemporaryDir dir;
    const QString keyFile = dir.filePath("k");
    ASSERT_EQ(runTool({"keygen", keyFile}).code, 0);
    writeBytes(dir.filePath("varnok"), "program");
    writeBytes(dir.filePath("Updater.exe"), "updater");
    EXPECT_EQ(
        runTool({"sign", "--key", keyFile, "--kind", "windows", "--version", "Varnok v 1.0.3", dir.filePath("varnok")})
            .code,
        1); // the windows kind installs through Updater.exe
    EXPECT_EQ(runTool({"sign", "--key", keyFile, "--kind", "windows", "--version", "Varnok v 1.0.3",
                          dir.filePath("Updater.exe")})
                  .code,
        0);
    // The kind becomes part of the output file's name, so a path in it is refused. Code 2 stands
    // for arguments that can't be used, as with the unknown command below, and code 1 for a
    // request that was understood but failed.
    EXPECT_EQ(
        runTool({"sign", "--key", keyFile, "--kind", "../x", "--version", "Varnok v 1.0.3", dir.filePath("varnok")})
            .code,
        2);
    EXPECT_EQ(runTool({"sign", "--key", dir.filePath("varnok"), "--kind", "linux-x86_64", "--version", "Varnok v 1.0.3",
                          dir.filePath("varnok")})
                  .code,
        1); // not a key file
    EXPECT_EQ(runTool({"sign", "--key", keyFile, "--kind", "linux-x86_64", "--version", "Varnok v 1.0.3",
                          dir.filePath("missing")})
                  .code,
        1);
    EXPECT_EQ(runTool({"frobnicate"}).code, 2);
    // The runs for linux-x86_64 all failed, and a failed run must not leave a description behind.
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("Update_linux-x86_64.txt")));
}
