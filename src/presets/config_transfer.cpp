/*
 * Packs the player's XVM choices, option choices and last install list from the data folder into
 * one archive, and unpacks such an archive over them again. Export collects pairs of local path
 * and entry name and hands them to the archive writer. Import stages and checks the archive,
 * removes the old parts if asked, commits the new ones, then turns the list into the ready and
 * fetch queues of the shared LibraryState and starts the install engine. The order matters: the
 * queues are built from the files on disk after the commit.
 */
#include "presets/config_transfer.h"

#include "core/app_context.h"
#include "library/install_engine.h"
#include "library/library_state.h"
#include "library/mod_record.h"
#include "presets/presets.h"
#include "support/archive.h"
#include "support/confined_removal.h"
#include "support/error.h"
#include "support/prompter.h"
#include "support/safe_path.h"
#include "support/text_file.h"
#include "support/win_path.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>

namespace presets {

const QString XvmChoicesFolder = QStringLiteral("NewXVMconfig");
const QString OptionChoicesFolder = QStringLiteral("MyConfig");
const QString LastUserInstallFile = QStringLiteral("LastUserInstall.txt");

namespace {

const QString ConfigFilter = QStringLiteral("Varnok Config|*.VNC");

bool sameName(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

} // namespace

// The first path part decides: MyConfig/12.opt3 passes, ZIP/12.zip does not. A name that safeParts
// rejects, or that has no parts at all, is refused before that.
bool isConfigEntry(const QString &entryName)
{
    const std::optional<QStringList> parts = support::safeParts(entryName);
    if (!parts || parts->isEmpty())
        return false;
    const QString &first = parts->first();
    // A name of one part may be the list or one of the bare folders. With more parts only the
    // folders qualify, so LastUserInstall.txt/x is refused.
    if (parts->size() == 1)
        return sameName(first, LastUserInstallFile) || sameName(first, XvmChoicesFolder)
            || sameName(first, OptionChoicesFolder);
    return sameName(first, XvmChoicesFolder) || sameName(first, OptionChoicesFolder);
}

ConfigTransfer::ConfigTransfer(core::AppContext &context, library::LibraryState &state,
    library::InstallView &mainWindow, library::InstallEngine &installEngine, Presets &presets,
    ConfigTransferHooks hooks)
    : m_context(context)
    , m_state(state)
    , m_main(mainWindow)
    , m_install(installEngine)
    , m_presets(presets)
    , m_hooks(std::move(hooks))
{ }

QString ConfigTransfer::dataPath(const QString &relative) const
{
    return support::resolveCaseInsensitive(m_context.DataDir, relative);
}

bool ConfigTransfer::ExportConfig()
{
    core::AppContext &c = m_context;
    QString target = c.prompter.saveFile(QStringLiteral("Export actual config!"), ConfigFilter);
    if (target.isEmpty())
        return false;
    // Only a name without a suffix is completed: "my" becomes "my.VNC", while "my.zip" stays as
    // picked.
    if (QFileInfo(target).suffix().isEmpty())
        target += QStringLiteral(".VNC");

    // The entry name starts with the constant's spelling, whatever the folder is called on disk: a
    // file in myconfig is still stored as MyConfig/12.opt3.
    QList<std::pair<QString, QString>> entries;
    for (const QString &folder : {XvmChoicesFolder, OptionChoicesFolder}) {
        const QString local = dataPath(folder);
        QDirIterator files(local, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            const QString file = files.next();
            entries.append({file, folder + QLatin1Char('/') + QDir(local).relativeFilePath(file)});
        }
    }
    // A missing list does not stop the export; the choices alone still make a usable archive.
    const QString lastInstall = dataPath(LastUserInstallFile);
    if (QFileInfo(lastInstall).isFile())
        entries.append({lastInstall, LastUserInstallFile});
    else
        c.prompter.message(QStringLiteral("NO LastUserInstall LIST found. Saving only XVM / MyConfig"));

    if (entries.isEmpty()) {
        c.prompter.message(QStringLiteral("Nothing to export: no XVM or mod choices saved yet."));
        return false;
    }
    try {
        support::createArchive(target, entries);
    } catch (const support::Error &e) {
        c.prompter.message(e.text(), support::Prompter::Kind::Error);
        return false;
    }
    c.prompter.message(QStringLiteral("OK Export finish!"));
    return true;
}

bool ConfigTransfer::ImportConfig(bool deleteFirst)
{
    core::AppContext &c = m_context;
    // An import changes the queues and files an install works with, so a running install or a
    // refusal by the activities ends it before the picker opens.
    if (m_state.InstallRunning || c.activities.refuse(c.prompter))
        return false;
    const QString source = c.prompter.openFile(QStringLiteral("Import / Install Config!"), ConfigFilter);
    if (source.isEmpty())
        return false;

    // The whole file is checked before anything is deleted: a damaged or foreign file, or one
    // that would write anything besides the choices and the list, changes nothing.
    std::optional<support::StagedExtraction> extraction;
    // The optional keeps the staged extraction alive beyond this block: it is built here,
    // committed in the next block and released before the list is read.
    try {
        extraction.emplace(source, c.DataDir, isConfigEntry);
    } catch (const support::Error &e) {
        c.log.LogLine(QStringLiteral("ERROR: Config not imported: ") + source + QStringLiteral(": ") + e.text());
        c.prompter.message(QStringLiteral("This is no usable Varnok Config, nothing was changed: ") + e.text(),
            support::Prompter::Kind::Error);
        return false;
    }
    try {
        // The removal has to precede the commit, or it would delete the files just unpacked.
        if (deleteFirst) {
            for (const QString &part : {XvmChoicesFolder, OptionChoicesFolder, LastUserInstallFile})
                support::removeConfined({c.DataDir, part});
        }
        support::makePathCaseInsensitive(c.DataDir, XvmChoicesFolder);
        support::makePathCaseInsensitive(c.DataDir, OptionChoicesFolder);
        extraction->commit();
    } catch (const support::Error &e) {
        c.log.LogLine(QStringLiteral("ERROR: Config import: ") + e.text());
        c.prompter.message(e.text(), support::Prompter::Kind::Error);
        return false;
    }
    extraction.reset();

    const auto showBusy = [this](bool shown) {
        if (m_hooks.showBusy)
            m_hooks.showBusy(shown);
    };
    showBusy(true);
    bool started = false;
    const QString lastInstall = dataPath(LastUserInstallFile);
    if (!QFileInfo(lastInstall).isFile()) {
        c.prompter.message(QStringLiteral("No User Config found"));
    } else {
        QStringList lines;
        // An unreadable list leaves lines empty, so it takes the same way as an empty one: nothing
        // is queued and no install starts.
        try {
            lines = support::TextFile::read(lastInstall).lines;
        } catch (const support::Error &e) {
            c.log.LogLine(QStringLiteral("ERROR: ") + e.text());
        }
        const QStringList queued = queueLastInstall(lines);
        // The test is on the listed mods, not on the queues: a mod that was already waiting in
        // ReadyList still counts and starts the install.
        if (queued.isEmpty()) {
            c.log.LogLine(QStringLiteral("INFO: Last User Config is empty"));
        } else {
            started = m_install.InstallSelected();
            if (!started)
                m_main.setMainWindowEnabled(true); // the option application disabled it for the install
        }
    }
    showBusy(false);
    return started;
}

// Each listed mod gets its choices applied (the player's, else the mod's own defaults) and is
// queued: ready when its archive is in the library, else to be fetched. Returns the queued mods.
QStringList ConfigTransfer::queueLastInstall(const QStringList &lines)
{
    core::AppContext &c = m_context;
    QStringList queued;
    for (const QString &n : lines) {
        if (!library::isModNumber(n)) {
            if (!n.isEmpty())
                c.log.LogLine(QStringLiteral("ERROR: Not a mod number in LastUserInstall.txt, skipped: ") + n);
            continue;
        }
        if (queued.contains(n))
            continue;
        const QString archive = dataPath(QStringLiteral("ZIP/") + n + QStringLiteral(".zip"));
        const QString playerChoices = dataPath(OptionChoicesFolder + QLatin1Char('/') + n + QStringLiteral(".opt3"));
        const QString modDefaults = dataPath(QStringLiteral("Files/") + n + QStringLiteral(".opt3"));
        // The mod's defaults lie in the folder that ApplyOptionChoices deletes, so they can be
        // applied only once the copy has been extracted again. The -1 says that no archive size is
        // known to compare with.
        if (QFileInfo(playerChoices).isFile())
            m_presets.ApplyOptionChoices(n, playerChoices, QFileInfo(archive).isFile(), -1);
        else if (QFileInfo(modDefaults).isFile())
            m_presets.ApplyOptionChoices(n, modDefaults, QFileInfo(archive).isFile(), -1);
        queued.append(n);
        // Whether the archive exists is asked anew for the choice of queue, since applying the
        // choices may have run a library refresh in between.
        if (m_state.ReadyList.contains(n) || m_state.FetchList.contains(n))
            continue;
        (QFileInfo(archive).isFile() ? m_state.ReadyList : m_state.FetchList).append(n);
    }
    return queued;
}

} // namespace presets
