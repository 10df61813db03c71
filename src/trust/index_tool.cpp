/*
 * Runs the two index commands of the signing tool. runIndexTool picks the command and checks its
 * options, then calls makeIndex to write and sign an index or verifyTree to check one. makeIndex
 * ends by running verifyTree on what it wrote, so both commands share the same check and its
 * messages. Results go to out, failures to err.
 */
#include "trust/index_tool.h"

#include "trust/catalogue_index.h"
#include "update/signing.h"

#include <QCommandLineParser>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>

#include <algorithm>

namespace trust {

namespace {

// Checks DIR against its index; prints every difference.
bool verifyTree(const QString &dir, const QList<QByteArray> &keys, QTextStream &out, QTextStream &err)
{
    QByteArray text;
    QByteArray signature;
    if (!update::readFile(QDir(dir).filePath(IndexFileName), MaxIndexBytes, text)) {
        err << QStringLiteral("FAILED: cannot read %1 (or it is too large)\n").arg(QDir(dir).filePath(IndexFileName));
        return false;
    }
    std::optional<CatalogueIndex> index;
    // Without keys just the form of the index and the tree are checked, and the OK line says so.
    if (!keys.isEmpty()) {
        // The result of this read is not tested here: a signature that stays empty is refused by
        // checkSignedIndex as unsigned.
        update::readFile(QDir(dir).filePath(IndexSignatureFileName), MaxIndexSignatureBytes, signature);
        // A lastSerial of 0 turns the age check off, as no serial is below it.
        IndexCheck check = checkSignedIndex(text, signature, keys, 0);
        if (!check.index) {
            err << QStringLiteral("FAILED: ") << check.refusal << '\n';
            return false;
        }
        index = std::move(check.index);
    } else {
        index = parseIndex(text);
        if (!index) {
            err << QStringLiteral("FAILED: ") << Refusal::Malformed << '\n';
            return false;
        }
    }
    const QStringList differences = compareTree(dir, *index);
    for (const QString &line : differences)
        err << QStringLiteral("FAILED: ") << line << '\n';
    if (!differences.isEmpty())
        return false;
    out << QStringLiteral("OK: serial %1, %2 files%3\n")
               .arg(index->serial)
               .arg(index->entries.size())
               .arg(keys.isEmpty() ? QStringLiteral(", signature not checked (no --public-key)") : QString());
    return true;
}

int makeIndex(const QString &dir, const QString &keyFile, QTextStream &out, QTextStream &err)
{
    QString problem;
    // The key is read before the tree is hashed, so a wrong key file fails at once and leaves the
    // old index untouched.
    const std::optional<QByteArray> seed = readSigningKey(keyFile, &problem);
    if (!seed) {
        err << problem << '\n';
        return 1;
    }
    const update::KeyPair key = update::keyPairFromSeed(*seed);
    if (!QFileInfo(dir).isDir()) {
        err << QStringLiteral("%1 is no folder.\n").arg(dir);
        return 1;
    }
    QStringList problems;
    CatalogueIndex index = indexOfTree(dir, &problems);
    // Left-out files do not stop the writing, but verifyTree meets them again through compareTree,
    // and the command then returns 1 with the new files already in place.
    for (const QString &problem : problems)
        err << problem << '\n';
    QByteArray previous;
    const QString indexFile = QDir(dir).filePath(IndexFileName);
    quint64 previousSerial = 0;
    // An old index that is absent or does not parse leaves previousSerial at 0, and the new serial
    // then comes from the clock.
    if (update::readFile(indexFile, MaxIndexBytes, previous)) {
        if (const std::optional<CatalogueIndex> old = parseIndex(previous))
            previousSerial = old->serial;
    }
    index.serial = nextSerial(previousSerial);
    index.made = QDateTime::currentDateTimeUtc();
    // Drops the milliseconds, which the written form does not carry, so made equals what
    // parseIndex reads back.
    index.made.setTime(QTime(index.made.time().hour(), index.made.time().minute(), index.made.time().second()));
    const QByteArray text = formatIndex(index);
    // The index first, its signature last: a reader between the two sees a mismatch, never a
    // signature that vouches for the wrong file.
    if (!update::writeFile(indexFile, text)
        || !update::writeFile(QDir(dir).filePath(IndexSignatureFileName), signIndex(text, key.seed))) {
        err << QStringLiteral("Cannot write %1 or its .sig.\n").arg(indexFile);
        return 1;
    }
    // Reads both files back from disk and checks them with the public half of the same key, so a
    // bad write shows before anything is uploaded.
    if (!verifyTree(dir, {key.publicKey}, out, err))
        return 1;
    out << QStringLiteral("Wrote %1 and %1.sig; upload them with the tree, the signature last.\n").arg(indexFile);
    out << QStringLiteral("Players verify with this line in varnok.ini's [catalogue] section:\npublicKeys=")
        << key.publicKey.toBase64() << '\n';
    return 0;
}

} // namespace

std::optional<QByteArray> readSigningKey(const QString &keyFile, QString *problem)
{
    QByteArray text;
    if (!update::readFile(keyFile, 1024, text)) {
        if (problem)
            *problem = QStringLiteral("Cannot read the key file %1.").arg(keyFile);
        return std::nullopt;
    }
    // trimmed() allows the line end of a text file; the strict decoding and the size test refuse
    // other content.
    const QByteArray seed = update::fromStrictBase64(text.trimmed());
    if (seed.size() != update::SeedBytes) {
        if (problem)
            *problem = QStringLiteral("%1 is not a key file made by varnok-sign keygen.").arg(keyFile);
        return std::nullopt;
    }
    return seed;
}

quint64 nextSerial(quint64 previous)
{
    // With the clock at 1800000000, previous 5 gives 1800000000, while previous 1800000000 gives
    // 1800000001. The serial thus grows even for two runs within a second or with a clock that is
    // behind.
    return std::max(previous + 1, quint64(QDateTime::currentSecsSinceEpoch()));
}

int runIndexTool(const QStringList &arguments, QTextStream &out, QTextStream &err)
{
    // value() gives an empty string when there is no command, which ends in -1 as well.
    const QString command = arguments.value(1);
    if (command != QLatin1String("index") && command != QLatin1String("verify-index"))
        return -1;
    QCommandLineParser parser;
    const QCommandLineOption keyOption(QStringLiteral("key"), QString(), QStringLiteral("KEYFILE"));
    const QCommandLineOption publicKeyOption(QStringLiteral("public-key"), QString(), QStringLiteral("KEY"));
    parser.addOptions({keyOption, publicKeyOption});
    const char *const usage = "usage: varnok-sign index DIR --key KEYFILE\n"
                              "       varnok-sign verify-index DIR [--public-key KEY]\n";
    // parse() reports errors through its result, where process() would end the program itself.
    if (!parser.parse(arguments)) {
        err << parser.errorText() << '\n' << usage;
        return 2;
    }
    // The program name is not among these, so args[0] is the command and args[1] is DIR.
    const QStringList args = parser.positionalArguments();
    if (command == QLatin1String("index") && args.size() == 2 && parser.isSet(keyOption)
        && !parser.isSet(publicKeyOption))
        return makeIndex(args[1], parser.value(keyOption), out, err);
    if (command == QLatin1String("verify-index") && args.size() == 2 && !parser.isSet(keyOption)) {
        QList<QByteArray> keys;
        if (parser.isSet(publicKeyOption)) {
            QStringList problems;
            keys = catalogueKeys(parser.value(publicKeyOption), &problems);
            for (const QString &problem : problems)
                err << problem << '\n';
            // Stops here because verifyTree takes an empty list as a wish to skip the signature,
            // which is not what a caller who gave a key asked for.
            if (keys.isEmpty())
                return 2;
        }
        return verifyTree(args[1], keys, out, err) ? 0 : 1;
    }
    // Reached by a wrong number of arguments, a missing --key, or an option that belongs to the
    // other command.
    err << usage;
    return 2;
}

} // namespace trust
