/*
 * Carries out the keygen, sign and verify commands of a command line program. runSignTool parses
 * the options, checks that a command came with the right arguments and hands over to the function
 * that does the work. Signing reads the seed from the key file, puts the size and hash of the file
 * into a manifest text, signs that text and writes both beside the file. It then runs the check
 * that the verify command uses on what it has just written. Results go to out and problems to err,
 * so out can be redirected on its own.
 */
#include "update/sign_tool.h"

#include "update/manifest.h"
#include "update/signing.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTextStream>

namespace update {

namespace {

const char *const Usage = "usage: varnok-sign keygen KEYFILE\n"
                          "       varnok-sign sign --key KEYFILE --kind KIND --version VERSION FILE\n"
                          "       varnok-sign verify --public-key KEY MANIFEST FILE\n"
                          "       varnok-sign index DIR --key KEYFILE\n"
                          "       varnok-sign verify-index DIR [--public-key KEY]\n"
                          "KIND is windows, linux-<arch> or linux-<arch>-appimage (for example linux-x86_64).\n";

int keygen(const QString &keyFile, QTextStream &out, QTextStream &err)
{
    // The secret key is created with owner-only access in one step and never replaces a key.
    QFile file(keyFile);
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        // NewOnly makes open fail when the file is already there, so this test only picks the
        // message; it does not guard the key.
        if (QFileInfo::exists(keyFile))
            err << QStringLiteral("%1 exists; a key file is never overwritten.\n").arg(keyFile);
        else
            err << QStringLiteral("Cannot create %1: %2\n").arg(keyFile, file.errorString());
        return 1;
    }
    const KeyPair pair = generateKeyPair();
    // Only the seed is stored, because the public key can be derived from it again. 32 bytes
    // become 44 base64 characters, and the newline makes 45.
    const QByteArray line = pair.seed.toBase64() + '\n';
    // write may do no more than fill the buffer of QFile, so flush is needed to bring a full disk
    // to light before success is reported.
    if (file.write(line) != line.size() || !file.flush()) {
        err << QStringLiteral("Cannot write %1: %2\n").arg(keyFile, file.errorString());
        // A partly written file has to go, or NewOnly would refuse the next attempt under the same
        // name. The message comes first because remove closes the file and may reset its error.
        file.remove();
        return 1;
    }
    file.close();
    err << QStringLiteral("Secret key written to %1. Keep it private; give players this line in varnok.ini's "
                          "[update] section:\n")
               .arg(keyFile);
    // This is the one line that goes to out; the note above goes to err, so a redirected out holds
    // just the setting.
    out << "publicKeys=" << pair.publicKey.toBase64() << '\n';
    return 0;
}

std::optional<KeyPair> readKey(const QString &keyFile, QTextStream &err)
{
    QByteArray text;
    if (!readFile(keyFile, 1024, text)) {
        err << QStringLiteral("Cannot read the key file %1.\n").arg(keyFile);
        return std::nullopt;
    }
    // trimmed takes off the newline that keygen adds, which strict decoding would reject. Text
    // that is not base64 decodes to an empty array, and like a seed of the wrong length that gives
    // a pair with an empty public key, so the one test below covers both.
    const KeyPair pair = keyPairFromSeed(fromStrictBase64(text.trimmed()));
    if (pair.publicKey.isEmpty()) {
        err << QStringLiteral("%1 is not a key file made by varnok-sign keygen.\n").arg(keyFile);
        return std::nullopt;
    }
    return pair;
}

// Compares a signed description and its file; prints what is wrong.
bool verifyFiles(
    const QString &manifestFile, const QString &file, const QList<QByteArray> &keys, QTextStream &out, QTextStream &err)
{
    QByteArray manifest;
    QByteArray signature;
    if (!readFile(manifestFile, MaxManifestBytes, manifest)
        || !readFile(manifestFile + QStringLiteral(".sig"), MaxSignatureFileBytes, signature)) {
        err << QStringLiteral("FAILED: cannot read %1 and %1.sig (or one is too large)\n").arg(manifestFile);
        return false;
    }
    // The name, size and hash in the description are used only after readSignedManifest has
    // accepted it with its signature.
    const ManifestCheck check = readSignedManifest(manifest, signature, keys);
    if (!check.manifest) {
        err << QStringLiteral("FAILED: ") << check.refusal << '\n';
        return false;
    }
    // Only the last part of the path counts: a description of a.zip fits /tmp/a.zip but not
    // /tmp/b.zip, even when both hold the same bytes.
    if (check.manifest->fileName != QFileInfo(file).fileName()) {
        err << QStringLiteral("FAILED: the description names %1, not %2\n")
                   .arg(check.manifest->fileName, QFileInfo(file).fileName());
        return false;
    }
    if (!fileMatches(file, *check.manifest)) {
        err << QStringLiteral("FAILED: ") << Refusal::ChecksumMismatch << '\n';
        return false;
    }
    out << QStringLiteral("OK: %1, %2, %3 bytes\n")
               .arg(check.manifest->version, check.manifest->fileName)
               .arg(check.manifest->size);
    return true;
}

// Returns 2 for an unknown kind, 1 for a failure and 0 once the written files have passed
// verifyFiles. The steps that can refuse the input come before the first write, so a refusal
// leaves an earlier manifest as it was.
int signUpdate(const QString &keyFile, const QString &kind, const QString &version, const QString &file,
    QTextStream &out, QTextStream &err)
{
    // linux-x86_64 and linux-x86_64-appimage match; linux- without an architecture and windows-x64
    // do not. The kind goes into the manifest's file name, and the architecture part lets no slash
    // or dot through.
    static const QRegularExpression kinds(QStringLiteral("^(windows|linux-[A-Za-z0-9_]+(-appimage)?)$"));
    if (!kinds.match(kind).hasMatch()) {
        err << QStringLiteral("Unknown kind \"%1\".\n").arg(kind) << Usage;
        return 2;
    }
    const std::optional<KeyPair> key = readKey(keyFile, err);
    if (!key)
        return 1;
    const QFileInfo info(file);
    Manifest manifest;
    manifest.version = version;
    manifest.fileName = info.fileName();
    manifest.size = info.size();
    manifest.sha256 = sha256OfFile(file);
    // isFile turns away a directory, and an empty hash means the file could not be opened or read
    // to its end. A readable file of zero bytes still has a 32-byte hash, so it passes here.
    if (!info.isFile() || manifest.sha256.isEmpty()) {
        err << QStringLiteral("Cannot read %1.\n").arg(file);
        return 1;
    }
    if (kind == WindowsKind && manifest.fileName != WindowsUpdaterName) {
        err << QStringLiteral("The windows kind installs through %1; sign that file.\n").arg(WindowsUpdaterName);
        return 1;
    }
    const QByteArray text = formatManifest(manifest);
    // Parsing the new text again finds values that the format cannot carry before anything is
    // signed or written.
    if (!parseManifest(text)) {
        err << QStringLiteral("The version must be one line and the file must not be empty.\n");
        return 1;
    }
    const QString manifestFile = info.absoluteDir().filePath(manifestFileName(kind));
    // The signature covers exactly the bytes in text, so the file must hold them unchanged; even
    // converted line endings would break it. The 64 signature bytes become 88 base64 characters,
    // and the line end makes 90. If the manifest cannot be written, the .sig is not tried.
    if (!writeFile(manifestFile, text)
        || !writeFile(manifestFile + QStringLiteral(".sig"), sign(text, key->seed).toBase64() + "\r\n")) {
        err << QStringLiteral("Cannot write %1 or its .sig.\n").arg(manifestFile);
        return 1;
    }
    // Read back as a player would, so a bad disk or a changed file shows here and not on the server.
    if (!verifyFiles(manifestFile, file, {key->publicKey}, out, err))
        return 1;
    out << QStringLiteral("Wrote %1 and %1.sig; put them and %2 into the server folder.\n")
               .arg(manifestFile, manifest.fileName);
    return 0;
}

} // namespace

int runSignTool(const QStringList &arguments, QTextStream &out, QTextStream &err)
{
    QCommandLineParser parser;
    const QCommandLineOption keyOption(QStringLiteral("key"), QString(), QStringLiteral("KEYFILE"));
    const QCommandLineOption kindOption(QStringLiteral("kind"), QString(), QStringLiteral("KIND"));
    const QCommandLineOption versionOption(QStringLiteral("version"), QString(), QStringLiteral("VERSION"));
    const QCommandLineOption publicKeyOption(QStringLiteral("public-key"), QString(), QStringLiteral("KEY"));
    parser.addOptions({keyOption, kindOption, versionOption, publicKeyOption});
    // parse reports an error to its caller, where process would end the program, so the exit code
    // stays in this function's hands.
    if (!parser.parse(arguments)) {
        err << parser.errorText() << '\n' << Usage;
        return 2;
    }
    const QStringList args = parser.positionalArguments();
    // value(0) gives an empty string when there is no command, where args[0] would be out of
    // range. The sizes tested below count the command too, so 2 means the command and one file.
    const QString command = args.value(0);
    if (command == QLatin1String("keygen") && args.size() == 2)
        return keygen(args[1], out, err);
    if (command == QLatin1String("sign") && args.size() == 2 && parser.isSet(keyOption) && parser.isSet(kindOption)
        && parser.isSet(versionOption))
        return signUpdate(
            parser.value(keyOption), parser.value(kindOption), parser.value(versionOption), args[1], out, err);
    if (command == QLatin1String("verify") && args.size() == 3 && parser.isSet(publicKeyOption)) {
        QStringList problems;
        const QList<QByteArray> keys = parsePublicKeys(parser.value(publicKeyOption), &problems);
        // A problem with one key is printed but does not end the check as long as another key is
        // left in the list.
        for (const QString &problem : problems)
            err << problem << '\n';
        if (keys.isEmpty())
            return 2;
        return verifyFiles(args[1], args[2], keys, out, err) ? 0 : 1;
    }
    // An unknown command, a wrong number of arguments and a missing option all end here.
    err << Usage;
    return 2;
}

} // namespace update
