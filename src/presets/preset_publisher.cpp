/*
 * Carries out the operator's preset actions against the FTP server, moving text files between the
 * local Admin folder and the server root. A preset has no single record: it is a line in eap.eap
 * plus files whose names are built from the preset name, such as Alpha.eal for its mods and
 * 12Alpha.opt3 for the choices of mod 12. Actions on a preset check its name first, then make sure
 * the connection is open, then transfer. The upload helpers let errors pass, and the public calls
 * around them turn these into a message and a false result.
 */
#include "presets/preset_publisher.h"

#include "core/app_context.h"
#include "core/server_link.h"
#include "library/mod_record.h"
#include "net/server_folder_sizes.h"
#include "net/server_write.h"
#include "presets/presets.h"
#include "support/error.h"
#include "support/prompter.h"
#include "support/text_file.h"
#include "support/threads.h"
#include "support/win_path.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace presets {

namespace {

const QString ListFile = QStringLiteral("eap.eap");

} // namespace

PresetPublisher::PresetPublisher(core::AppContext &context, net::ConnectionId connection)
    : m_context(context)
    , m_connection(connection)
{ }

// The main connection is connected through the fallback chain on the UI thread; the worker that
// holds another one has opened it already.
bool PresetPublisher::connectMain()
{
    // An open connection is used as it is, so several actions in a row share one login.
    if (ftp().isConnected())
        return true;
    // ConnectMain reports through its result, OpenAtServerRoot by throwing; callers see a plain
    // bool in both cases.
    if (m_connection == net::ConnectionId::Main)
        return core::ConnectMain(m_context, net::FallbackVariant::FV);
    try {
        core::OpenAtServerRoot(m_context, m_connection);
    } catch (const support::Error &e) {
        return failed(e.text());
    }
    return true;
}

net::FtpConnection &PresetPublisher::ftp()
{
    return m_context.connections.connection(m_connection);
}

// Can be called from a worker, as the prompter is used on the UI thread. Capturing by reference
// relies on runOnUiThread returning only after the lambda has run.
void PresetPublisher::message(const QString &text, bool error)
{
    support::runOnUiThread([&] {
        m_context.prompter.message(text, error ? support::Prompter::Kind::Error : support::Prompter::Kind::Information);
    });
}

// The UI thread writes the answer into a local variable of the waiting caller. Anything but the
// Yes button counts as no.
bool PresetPublisher::ask(const QString &text)
{
    bool yes = false;
    support::runOnUiThread([&] {
        yes = m_context.prompter.askWithButtons(text, support::Prompter::Kind::Confirmation,
                  support::Prompter::YesButton | support::Prompter::NoButton, QString(), {})
            == support::Prompter::Yes;
    });
    return yes;
}

void PresetPublisher::log(const QString &line)
{
    m_context.log.LogLine(line);
}

// Uses makePathCaseInsensitive and not just a lookup, because callers write into Admin and need
// the folder to be there.
QString PresetPublisher::adminPath(const QString &name) const
{
    return support::makePathCaseInsensitive(m_context.DataDir, QStringLiteral("Admin")) + QLatin1Char('/') + name;
}

// True means refused, with the message already shown, so callers only have to return. They ask
// before connecting, and a refused name never becomes part of a server file name.
bool PresetPublisher::refuseName(const QString &name)
{
    if (isPresetName(name))
        return false;
    message(QStringLiteral("This preset name cannot be used: ") + name);
    return true;
}

// The server receives what was written to the local copy. An error while writing leaves the
// server's file untouched.
void PresetPublisher::saveAndUpload(const QString &adminFile, const QStringList &lines, const QString &serverName)
{
    const QString local = adminPath(adminFile);
    support::TextFile::write(local, lines, support::TextEncoding::Ansi);
    put(local, serverName);
}

void PresetPublisher::put(const QString &localPath, const QString &serverName)
{
    net::putAtomically(ftp(), localPath, serverName, [this](const QString &line) { log(line); });
}

// The constant false lets a caller show the problem and leave in one return statement.
bool PresetPublisher::failed(const QString &problem)
{
    message(problem, true);
    return false;
}

void PresetPublisher::done()
{
    message(QStringLiteral("OK"));
}

// An empty result stands for a failure as well as for an empty list. The download replaces the
// copy in Admin, and the names are read back from there.
QStringList PresetPublisher::loadList()
{
    if (!connectMain())
        return {};
    try {
        const QString local = adminPath(ListFile);
        ftp().get(ListFile, local, net::Download::text());
        return support::TextFile::read(local).lines;
    } catch (const support::Error &e) {
        failed(e.text());
        return {};
    }
}

// The list changes on a fresh copy of the server's, under the operators' lock.
bool PresetPublisher::changeList(QStringList &list, const std::function<void(QStringList &)> &change)
{
    // The lock object lives until the end of this block and so covers fetching, changing and
    // writing back. Without it two operators could start from the same list, and the later upload
    // would drop the other's name. The caller's list is assigned only when the update has
    // succeeded.
    try {
        net::ServerLock lock(ftp(), [this](const QString &line) { log(line); });
        list = net::updateServerFile(
            ftp(), ListFile, adminPath(ListFile), change, [this](const QString &line) { log(line); });
    } catch (const support::Error &e) {
        return failed(e.text());
    }
    return true;
}

bool PresetPublisher::addPreset(QStringList &list, const QString &name)
{
    if (refuseName(name))
        return false;
    // This check uses the caller's list, which may be out of date. The second one, inside the
    // change, sees the server's lines: a name added there meanwhile is not doubled, and the call
    // still succeeds.
    if (list.contains(name)) {
        message(QStringLiteral("This preset is listed already: ") + name);
        return false;
    }
    if (!connectMain())
        return false;
    return changeList(list, [name](QStringList &lines) {
        if (!lines.contains(name))
            lines.append(name);
    });
}

bool PresetPublisher::removePreset(QStringList &list, const QString &name, const QStringList &modNumbers)
{
    if (refuseName(name) || !connectMain())
        return false;
    // The choice files follow from the mod numbers passed in: preset Alpha with mods 12 and 30
    // gives Alpha.eal, Alpha.xvm, 12Alpha.opt3 and 30Alpha.opt3. The file of a mod that is left
    // out stays on the server.
    QStringList files = {name + QStringLiteral(".eal"), name + QStringLiteral(".xvm")};
    for (const QString &n : modNumbers) {
        if (library::isModNumber(n))
            files.append(n + name + QStringLiteral(".opt3"));
    }
    // Each file has its own try block, so one that is missing keeps neither the others nor the
    // list entry from being removed.
    for (const QString &file : std::as_const(files)) {
        try {
            net::removeFile(ftp(), file);
        } catch (const support::Error &) {
            // Not every preset has every file.
        }
    }
    return changeList(list, [name](QStringList &lines) { lines.removeAll(name); });
}

PresetPublisher::Preset PresetPublisher::selectPreset(const QString &name)
{
    Preset preset;
    if (!isPresetName(name) || !connectMain())
        return preset;
    net::FtpConnection &ftp = this->ftp();
    try {
        // One fixed local file serves whichever preset is selected; each selection overwrites it.
        const QString modList = adminPath(QStringLiteral("eal.eal"));
        ftp.get(name + QStringLiteral(".eal"), modList, net::Download::text());
        preset.modNumbers = support::TextFile::read(modList).lines;
        const QString description = name + QStringLiteral(".des");
        // A description is optional: without a size above zero the field stays empty. The mod list
        // above is fetched without such a test, so its failure ends in the catch block.
        if (const qint64 size = ftp.size(description); size > 0) {
            ftp.get(description, adminPath(description), net::Download::text(size));
            preset.description = support::TextFile::read(adminPath(description)).lines;
        }
    } catch (const support::Error &e) {
        // The error is logged but not shown. Clearing the numbers matters when the description
        // fails after the mod list was read: a half loaded preset must not pass for a complete
        // one.
        log(QStringLiteral("ERROR: ") + e.text());
        preset.modNumbers.clear();
    }
    return preset;
}

bool PresetPublisher::saveModList(const QString &name, const QStringList &modNumbers)
{
    if (refuseName(name) || !connectMain())
        return false;
    try {
        saveAndUpload(name + QStringLiteral(".eal"), modNumbers, name + QStringLiteral(".eal"));
    } catch (const support::Error &e) {
        return failed(e.text());
    }
    done();
    return true;
}

QStringList PresetPublisher::loadActiveMods(const QString &name)
{
    QStringList numbers;
    // The marker files name the installed mods: 12.inf stands for mod 12. They are sorted as text,
    // so 100 comes before 20.
    const QFileInfoList markers = QDir(support::resolveCaseInsensitive(m_context.DataDir, QStringLiteral("INF_ACTIVE")))
                                      .entryInfoList({QStringLiteral("*.inf")}, QDir::Files, QDir::Name);
    for (const QFileInfo &marker : markers) {
        if (library::isModNumber(marker.completeBaseName()))
            numbers.append(marker.completeBaseName());
    }
    // The numbers are returned whether or not the upload succeeded.
    saveModList(name, numbers);
    return numbers;
}

bool PresetPublisher::uploadAllChoices(const QString &name)
{
    if (refuseName(name) || !connectMain())
        return false;
    const QFileInfoList files = QDir(support::resolveCaseInsensitive(m_context.DataDir, QStringLiteral("MyConfig")))
                                    .entryInfoList({QStringLiteral("*.opt3")}, QDir::Files, QDir::Name);
    // The first failed upload ends the loop; files sent before it stay on the server.
    try {
        for (const QFileInfo &file : files) {
            // Preset copies (<n><name>.opt3) lie here as well: only the player's own go.
            const QString n = file.completeBaseName();
            if (library::isModNumber(n))
                put(file.filePath(), n + name + QStringLiteral(".opt3"));
        }
    } catch (const support::Error &e) {
        return failed(e.text());
    }
    done();
    return true;
}

bool PresetPublisher::uploadChoiceFile(const QString &name, const QString &modNumber, const QString &file)
{
    if (refuseName(name))
        return false;
    // Number and preset name together form the server's file name, 12Alpha.opt3 for mod 12 and
    // preset Alpha, so both are checked before connecting.
    if (!library::isModNumber(modNumber)) {
        message(QStringLiteral("Not a mod number: ") + modNumber);
        return false;
    }
    if (!connectMain())
        return false;
    try {
        put(file, modNumber + name + QStringLiteral(".opt3"));
    } catch (const support::Error &e) {
        return failed(e.text());
    }
    done();
    return true;
}

bool PresetPublisher::uploadXvmChoices(const QString &name, const QString &config)
{
    if (refuseName(name) || !connectMain())
        return false;
    const QString choices = support::resolveCaseInsensitive(
        m_context.DataDir, QStringLiteral("NewXVMconfig/") + config + QStringLiteral(".gxc"));
    // config serves as a file name here and has to meet the same rule as a preset name. One with
    // folder parts is answered like a missing file.
    if (!isPresetName(config) || !QFileInfo(choices).isFile())
        return failed(QStringLiteral("No stored XVM choices for ") + config);
    try {
        put(choices, name + QStringLiteral(".xvm"));
    } catch (const support::Error &e) {
        return failed(e.text());
    }
    done();
    return true;
}

bool PresetPublisher::deleteXvmChoices(const QString &name)
{
    if (refuseName(name) || !connectMain())
        return false;
    // A support error counts as nothing to delete, so the call ends with OK either way.
    try {
        net::removeFile(ftp(), name + QStringLiteral(".xvm"));
    } catch (const support::Error &) {
        // Nothing to delete.
    }
    done();
    return true;
}

bool PresetPublisher::saveDescription(
    const QString &name, const QStringList &lines, const std::optional<QStringList> &loaded)
{
    if (refuseName(name) || !connectMain())
        return false;
    const QString file = name + QStringLiteral(".des");
    try {
        // The lock is held over the comparison, the question and the upload, so the text the
        // operator was asked about is still the one being replaced.
        net::ServerLock lock(ftp(), [this](const QString &line) { log(line); });
        // Without loaded there is nothing to compare, and the server's text is replaced without a
        // question.
        if (loaded) {
            QStringList current;
            if (const qint64 size = ftp().size(file); size > 0) {
                // The extra suffix keeps this download apart from the Admin copy of the same
                // description, which saveAndUpload writes.
                const QString copy = adminPath(file + QStringLiteral(".server"));
                ftp().get(file, copy, net::Download::text(size));
                current = support::TextFile::read(copy).lines;
                QFile::remove(copy);
            }
            // Example: A was loaded and C is to be saved. If the server holds B, the operator is
            // asked; if it still holds A, or already C, there is no question. A missing file
            // compares as an empty text.
            if (current != *loaded && current != lines
                && !ask(file
                    + QStringLiteral(" was changed on the server since it was loaded here. "
                                     "Replace it with this text?")))
                return false;
        }
        saveAndUpload(file, lines, file);
    } catch (const support::Error &e) {
        return failed(e.text());
    }
    done();
    return true;
}

QStringList PresetPublisher::checkMissingMods(const QStringList &modNumbers)
{
    QStringList result;
    if (!connectMain())
        return result;
    qint64 total = 0;
    int scanned = 0;
    try {
        net::ServerFolderSizes server(ftp());
        for (const QString &n : modNumbers) {
            if (!library::isModNumber(n))
                continue;
            ++scanned;
            const qint64 size = server.size(n + QStringLiteral(".zip"));
            // A size that is neither Absent nor above zero adds no line and no bytes, but the mod
            // still counts as scanned.
            if (size == net::ServerFolderSizes::Absent)
                result.append(QStringLiteral("Missing Mod (.zip)  ") + n);
            else if (size > 0)
                total += size;
        }
    } catch (const support::Error &e) {
        // After an error the result holds the missing mods found so far, without the closing
        // totals.
        failed(e.text());
        return result;
    }
    // Megabytes are decimal and rounded down: 2500000 bytes are shown as 2.
    result << QStringLiteral("Scan finished") << QStringLiteral("fullsize MB: ") + QString::number(total / 1000000)
           << QStringLiteral("Scanned mods: ") + QString::number(scanned);
    return result;
}

// Read as UTF-8 to match saveNotice, unlike the lists in the same folder that are written as ANSI.
// A file that cannot be opened gives an empty notice.
QString PresetPublisher::loadNotice() const
{
    QFile file(adminPath(QStringLiteral("AdminInfoMemo.txt")));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

void PresetPublisher::saveNotice(const QString &text) const
{
    QFile file(adminPath(QStringLiteral("AdminInfoMemo.txt")));
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(text.toUtf8());
}

} // namespace presets
