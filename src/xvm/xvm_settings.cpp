#include "xvm/xvm_settings.h"

#include "core/app_context.h"
#include "core/server_link.h"
#include "library/install_engine.h"
#include "library/library_state.h"
#include "support/error.h"
#include "support/prompter.h"
#include "support/safe_path.h"
#include "support/text_file.h"
#include "support/win_path.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

namespace xvm {

// The XVM files that click actions change. A load evaluates up to 180 settings, most of them
// on the same few files: inside a batch each file is read once and written once, at the end.
// Outside a batch every change is written at once.
class XvmTargetFiles
{
public:
    void beginBatch() { m_batch = true; }

    // Writes every file the batch touched; returns the errors.
    QStringList endBatch()
    {
        QStringList errors;
        for (auto it = m_files.cbegin(); it != m_files.cend(); ++it) {
            try {
                it.value().save(it.key());
            } catch (const support::Error &e) {
                errors.append(e.text());
            }
        }
        m_files.clear();
        m_batch = false;
        return errors;
    }

    bool inBatch() const { return m_batch; }

    // The file's lines as the earlier actions left them. Throws support::Error when it cannot
    // be read; a missing file is nothing to read.
    support::TextFile &open(const QString &path)
    {
        if (m_batch) {
            if (auto it = m_files.find(path); it != m_files.end())
                return it.value();
        }
        if (!QFileInfo(path).isFile())
            throw support::Error(QStringLiteral("Cannot open file \"%1\"").arg(QDir::toNativeSeparators(path)));
        support::TextFile file = support::TextFile::read(path);
        if (!m_batch) {
            m_single = std::move(file);
            return m_single;
        }
        return m_files.insert(path, std::move(file)).value();
    }

    // The file open() returned is written (at once, or at the end of the batch).
    void written(const QString &path)
    {
        if (!m_batch)
            m_single.save(path);
    }

private:
    bool m_batch = false;
    QHash<QString, support::TextFile> m_files;
    support::TextFile m_single;
};

namespace {

// The index of the first line that starts with text, in any letter case; -1 when none does or
// the text is empty.
qsizetype firstLineStartingWith(const QStringList &lines, const QString &text)
{
    if (text.isEmpty())
        return -1;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (lines.at(i).startsWith(text, Qt::CaseInsensitive))
            return i;
    }
    return -1;
}

QString progressText(int step)
{
    return QStringLiteral("Update XVM settings from Server %1 / 10").arg(step);
}

} // namespace

XvmSettings::XvmSettings(
    core::AppContext &context, library::LibraryState &state, library::InstallView &mainWindow, QObject *parent)
    : QObject(parent)
    , m_context(context)
    , m_state(state)
    , m_main(mainWindow)
    , m_targets(std::make_unique<XvmTargetFiles>())
{
    m_positions.fill(-1);
}

XvmSettings::~XvmSettings() = default;

QStringList XvmSettings::configNames() const
{
    return XvmConfigNames(m_context.builtin);
}

const std::optional<XvmOptionRecord> &XvmSettings::record(int group) const
{
    static const std::optional<XvmOptionRecord> none;
    const std::optional<XvmSettingsFile> &page = m_pages.at(pageOf(group) - 1);
    return page ? page->record(recordOf(group)) : none;
}

QString XvmSettings::dataPath(const QString &relative) const
{
    return support::resolveCaseInsensitive(m_context.DataDir, relative);
}

void XvmSettings::progress(const QString &step)
{
    if (m_view)
        m_view->showProgress(step);
}

bool XvmSettings::connectMain()
{
    return m_context.connections.main().isConnected() || core::ConnectMain(m_context, net::FallbackVariant::FV);
}

// ---- loading ----

bool XvmSettings::LoadXvmSettings(const QString &config, CatalogueSource source)
{
    m_config = config;
    m_complete = false;
    m_categories = {};
    m_pages = {};
    m_positions.fill(-1);
    m_pictureGroup = 0;
    m_refusedTargets.clear();
    if (m_view) {
        m_view->setSaveEnabled(false);
        m_view->loadStarted(config);
    }
    if (!XvmSetInstalled(m_context.GameDir, config)) {
        m_messageShown = true;
        if (m_view)
            m_view->showMessagePanel(true);
        return false;
    }
    m_messageShown = false;

    QString problem;
    try {
        support::makePathCaseInsensitive(m_context.DataDir, QStringLiteral("IMG/XVM"));
    } catch (const support::Error &e) {
        m_context.log.LogLine(QStringLiteral("ERROR: ") + e.text()); // pictures will be missing
    }
    progress(progressText(1));
    m_main.setMainWindowEnabled(false);
    if (!fetchCatalogue(config, source, problem) && problem.isEmpty())
        return false; // the server offers no settings for this set; the window has closed

    m_main.setMainWindowEnabled(true);
    m_main.setSmallProgress(0);
    progress(progressText(5));

    // Notices that leave the load complete: captions missing, stored choices unusable.
    QStringList notices;
    if (!m_categories.lines.isEmpty() && !m_categories.complete())
        notices << QStringLiteral("The XVM category file %1 is incomplete.").arg(categoryFileName(config));
    QString choiceProblem;
    const std::optional<XvmChoices> stored = storedChoices(choiceProblem);
    m_targets->beginBatch();
    for (int p = 1; p <= PageCount; ++p) {
        evaluatePage(p, stored ? &*stored : nullptr);
        if (p % 2 == 0)
            progress(progressText(5 + p / 2));
    }
    for (const QString &error : m_targets->endBatch())
        m_context.log.LogLine(QStringLiteral("ERROR: ") + error);
    if (m_pictureGroup > 0 && record(m_pictureGroup))
        showPictures(*record(m_pictureGroup));

    m_complete = problem.isEmpty();
    if (m_view) {
        m_view->loadFinished();
        m_view->setSaveEnabled(m_complete);
    }
    // The install button stays with whoever holds it while a synchronisation or install runs.
    if (!m_state.SyncRunning && !m_state.InstallRunning)
        m_main.setInstallButtonEnabled(true);
    // One message for everything that went wrong, so the player is not clicking through several.
    notices.prepend(problem);
    notices.append(choiceProblem);
    notices.removeAll(QString());
    for (const QString &text : std::as_const(notices))
        m_context.log.LogLine(QStringLiteral("ERROR: ") + text);
    if (!notices.isEmpty())
        m_context.prompter.message(notices.join(QLatin1Char('\n')));
    return m_complete;
}

// Steps 3 to 6 of a load: the category file and the pages' settings files. False with an empty
// problem when the server has no category file (the window has closed); false with a problem
// when a connection or transfer failed, after which the pages that arrived are still shown.
bool XvmSettings::fetchCatalogue(const QString &config, CatalogueSource source, QString &problem)
{
    const bool fromServer = source == CatalogueSource::Server;
    if (fromServer && !connectMain()) {
        problem = QStringLiteral("XVM settings could not be loaded: no connection to the server.");
        return false;
    }
    net::FtpConnection &ftp = m_context.connections.main();
    // Brings a catalogue file to its local copy; false when the server has none (or, with the
    // local copies, when there is none).
    const auto fetch = [&ftp, fromServer](const QString &serverName, const QString &localCopy) {
        if (!fromServer)
            return QFileInfo(localCopy).size() > 0;
        const qint64 size = ftp.size(serverName);
        if (size < 1)
            return false;
        ftp.get(serverName, localCopy, net::Download::text(size));
        return true;
    };
    int page = 0;
    try {
        const QString categories = categoryFileName(config);
        const QString categoryCopy = dataPath(categories);
        if (!fetch(categories, categoryCopy)) {
            m_main.showWorkingIndicator(false);
            m_context.prompter.message(QStringLiteral("NO XVM Options available"));
            if (m_view)
                m_view->closeWindow();
            m_main.setMainWindowEnabled(true);
            return false;
        }
        m_categories.lines = support::TextFile::read(categoryCopy).lines;
        if (m_view) {
            // Lines 9 to 33: the columns of pages 1 to 8 and the first column of page 9.
            for (int p = 1; p <= PageCount; ++p) {
                for (int c = 1; c <= (p == PageCount ? 1 : ColumnsPerPage); ++c)
                    m_view->setColumnHeading(p, c, m_categories.columnCaption(p, c));
            }
        }

        for (page = 1; page <= PageCount; ++page) {
            const QString localCopy = dataPath(localSettingsName(config, page));
            if (fetch(serverSettingsName(config, page), localCopy)) {
                m_pages[page - 1] = XvmSettingsFile::parse(support::TextFile::read(localCopy).lines);
                if (m_view)
                    m_view->setPageTab(page, m_categories.pageCaption(page), true);
            } else {
                QFile::remove(localCopy);
                if (m_view)
                    m_view->setPageTab(page, QString(), false);
            }
            if (page == 3 || page == 5 || page == 7)
                progress(progressText(page / 2 + 1));
        }
    } catch (const support::Error &e) {
        // The pages not fetched stay hidden; their local copies stay for the next load.
        if (m_view) {
            for (int p = std::max(page, 1); p <= PageCount; ++p)
                m_view->setPageTab(p, QString(), false);
        }
        m_pages[std::max(page, 1) - 1].reset();
        problem = QStringLiteral("XVM settings could not be loaded completely: ") + e.text();
        return false;
    }
    return problem.isEmpty();
}

std::optional<XvmChoices> XvmSettings::storedChoices(QString &problem) const
{
    const QString preset = dataPath(QStringLiteral("NewXVMconfig/Preset.xvm"));
    const QString own = dataPath(QStringLiteral("NewXVMconfig/") + m_config + QStringLiteral(".gxc"));
    const QString path = QFileInfo(preset).isFile() ? preset : own;
    if (!QFileInfo(path).isFile())
        return std::nullopt;
    try {
        XvmChoices choices = XvmChoices::parse(support::TextFile::read(path).lines);
        if (choices.damaged)
            problem = QStringLiteral("The stored XVM choices in %1 are damaged; settings without a stored choice "
                                     "keep what the XVM files say.")
                          .arg(QDir::toNativeSeparators(path));
        return choices;
    } catch (const support::Error &e) {
        problem = e.text();
        return std::nullopt;
    }
}

// Step 8 for one page: fill its groups, select what the XVM files hold, grow the window, apply
// the stored choices.
void XvmSettings::evaluatePage(int page, const XvmChoices *stored)
{
    const std::optional<XvmSettingsFile> &file = m_pages.at(page - 1);
    if (!file)
        return;
    bool shortFileLogged = false;
    for (int i = 1; i <= RecordsPerPage; ++i) {
        const std::optional<XvmOptionRecord> &r = file->record(i);
        const int n = groupNumber(page, i);
        if (!r || r->truncated) {
            if (!shortFileLogged)
                m_context.log.LogLine(QStringLiteral("ERROR: EXC1"));
            shortFileLogged = true;
            if (!r)
                continue;
        }
        if (r->fake())
            continue;
        if (m_view)
            m_view->fillGroup(n, r->caption, r->offeredNames(), !r->caption.isEmpty());

        const std::optional<QString> path = targetPath(*r);
        if (!path || !QFileInfo(*path).isFile())
            continue; // a setting of a file this set does not have
        try {
            const QStringList &lines = m_targets->open(*path).lines;
            const qsizetype found = firstLineStartingWith(lines, r->searchText);
            if (found < 0)
                continue;
            const QList<int> offered = r->offeredSlots();
            int selected = -1;
            for (int k = 0; k < offered.size(); ++k) {
                if (lines.at(found) == r->lines[offered.at(k)])
                    selected = k;
            }
            if (selected >= 0)
                setPosition(n, selected);
        } catch (const support::Error &) {
            m_context.log.LogLine(QStringLiteral("ERROR: EXC2"));
        }
    }
    if (m_view)
        m_view->fitPage(page);
    if (!stored)
        return;
    for (int i = 1; i <= RecordsPerPage; ++i) {
        const std::optional<XvmOptionRecord> &r = file->record(i);
        const int n = groupNumber(page, i);
        if (r && !r->fake() && stored->positions.at(n - 1))
            setPosition(n, storedPosition(*stored->positions.at(n - 1), int(r->offeredSlots().size())));
    }
}

// ---- choices ----

void XvmSettings::setPosition(int group, int position)
{
    if (m_positions.at(group - 1) == position)
        return;
    m_positions[group - 1] = position;
    if (m_view)
        m_view->setGroupPosition(group, position);
    ApplyXvmChoice(group);
}

void XvmSettings::choose(int group, int position)
{
    if (group < 1 || group > GroupCount)
        return;
    m_positions[group - 1] = position;
    ApplyXvmChoice(group);
}

std::optional<QString> XvmSettings::targetPath(const XvmOptionRecord &record) const
{
    if (!support::isSafeRelative(record.target))
        return std::nullopt;
    return support::resolveCaseInsensitive(setFolder(m_context.GameDir, m_config), record.target);
}

void XvmSettings::ApplyXvmChoice(int group)
{
    // Fetching a picture may wait in the connection's fallback, where the hover timer runs: a
    // setting reached meanwhile is applied after this one, never in the middle of it (the open
    // target file is one at a time).
    if (m_applyingGroup > 0) {
        m_pendingGroup = group;
        return;
    }
    for (int next = group; next > 0;) {
        m_applyingGroup = next;
        m_pendingGroup = 0;
        applyChoice(next);
        next = m_pendingGroup;
    }
    m_applyingGroup = 0;
}

void XvmSettings::applyChoice(int group)
{
    if (group < 1 || group > GroupCount)
        return;
    if (m_view)
        m_view->markGroupApplied(group);
    const std::optional<XvmOptionRecord> &r = record(group);
    if (!r)
        return;
    const std::optional<QString> path = targetPath(*r);
    const QString shownPath = path ? QDir::toNativeSeparators(*path) : r->target;
    support::TextFile *file = nullptr;
    try {
        if (!path)
            throw support::Error(QStringLiteral("Cannot open file \"%1\"").arg(shownPath));
        file = &m_targets->open(*path);
    } catch (const support::Error &e) {
        // The load's evaluation passes over such settings. Resting the pointer on a setting
        // applies it again and again: each refused file is logged once per opening of the
        // window, and only the first one stops the player with a box.
        if (!m_targets->inBatch() && !m_refusedTargets.contains(shownPath)) {
            m_refusedTargets.insert(shownPath);
            m_context.log.LogLine(QStringLiteral("ERROR: ") + e.text());
            if (m_refusedTargets.size() == 1)
                m_context.prompter.message(e.text());
        }
        return;
    }

    if (m_targets->inBatch())
        m_pictureGroup = group; // only the last one's pictures would be seen
    else
        showPictures(*r);

    const int position = m_positions.at(group - 1);
    const QList<int> offered = r->offeredSlots();
    const int slot = position >= 0 && position < offered.size() ? offered.at(position) : -1;
    QStringList &lines = file->lines;
    if (const qsizetype second = firstLineStartingWith(lines, r->secondSearchText); second >= 0) {
        if (slot == 0)
            lines[second] = r->secondLine1;
        else if (slot == 1)
            lines[second] = r->secondLine2;
    }
    if (const qsizetype main = firstLineStartingWith(lines, r->searchText); main >= 0 && slot >= 0)
        lines[main] = r->lines[slot];
    try {
        m_targets->written(*path);
    } catch (const support::Error &e) {
        m_context.log.LogLine(QStringLiteral("ERROR: ") + e.text());
        m_context.prompter.message(e.text());
    }
}

// ---- pictures ----

// The local copy of a picture in IMG/XVM, fetched from the server when missing; empty when it
// is nowhere or its name would lead elsewhere.
QString XvmSettings::picture(const QString &name)
{
    if (support::safeParts(name) != QStringList {name}) // a plain file name, also on the server
        return {};
    try {
        const QString local = dataPath(QStringLiteral("IMG/XVM/") + name);
        if (QFileInfo(local).isFile())
            return local;
        if (!connectMain())
            return {};
        net::FtpConnection &ftp = m_context.connections.main();
        const qint64 size = ftp.size(name);
        if (size <= 0)
            return {};
        support::makePathCaseInsensitive(m_context.DataDir, QStringLiteral("IMG/XVM"));
        ftp.get(name, local, net::Download::file(size));
        return QFileInfo(local).isFile() ? local : QString();
    } catch (const support::Error &) {
        return {};
    }
}

void XvmSettings::showPictures(const XvmOptionRecord &record)
{
    const QString upper = picture(record.picture1);
    const QString lower = upper.isEmpty() ? QString() : picture(record.picture2);
    if (m_view)
        m_view->showPictures(upper, lower);
}

// ---- opening, saving, closing ----

void XvmSettings::SaveAndClose()
{
    if (m_view)
        m_view->showProgress(QStringLiteral("Saving XVM config.... Please wait...."));
    if (!m_messageShown && m_complete) {
        try {
            support::makePathCaseInsensitive(m_context.DataDir, QStringLiteral("NewXVMconfig"));
            support::TextFile::write(dataPath(QStringLiteral("NewXVMconfig/") + m_config + QStringLiteral(".gxc")),
                XvmChoices::lines(m_positions), support::TextEncoding::Ansi);
        } catch (const support::Error &e) {
            m_context.log.LogLine(QStringLiteral("ERROR: ") + e.text());
            m_context.prompter.message(e.text());
        }
    }
    if (m_view) {
        m_view->hideProgress(QStringLiteral("Saving XVM config: OK"));
        m_view->closeWindow();
    }
}

void XvmSettings::windowClosed()
{
    if (m_context.connections.main().isConnected())
        m_context.connections.main().disconnect();
    m_main.setMainWindowEnabled(true);
    if (!m_state.SyncRunning && !m_state.InstallRunning)
        m_main.setInstallButtonEnabled(true);
}

void XvmSettings::OpenXvmSettings()
{
    if (QFile::remove(dataPath(QStringLiteral("NewXVMconfig/Preset.xvm"))) && m_context.flags.AdminMode)
        m_context.log.LogLine(QStringLiteral("ADMIN INFO: Deleted: Preset.XVM Config"));
    m_main.setInstallButtonEnabled(false);
    m_messageShown = true;
    if (m_view) {
        m_view->showMessagePanel(true);
        m_view->showWindow();
    }
    for (const QString &config : configNames()) {
        if (!XvmSetInstalled(m_context.GameDir, config))
            continue;
        if (m_view)
            m_view->showMessagePanel(false);
        LoadXvmSettings(config);
        if (m_context.connections.main().isConnected())
            m_context.connections.main().disconnect();
    }
}

void XvmSettings::ApplyPresetXvmChoices()
{
    if (!m_state.PresetXvmPending)
        return;
    // Preset.xvm holds the positions of one set: they go to the first one installed.
    for (const QString &config : configNames()) {
        if (!XvmSetInstalled(m_context.GameDir, config))
            continue;
        if (m_view)
            m_view->showMessagePanel(false);
        LoadXvmSettings(config);
        break;
    }
    m_state.PresetXvmPending = false;
}

} // namespace xvm
