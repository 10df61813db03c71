/*
 * Carries a player's option choices through to files on disk. Preparing rebuilds a mod's library
 * copy from its archive and fills the choice lists, the window changes the selections, and saving
 * edits the copy and writes the choice file. Save, the update path and the preset path end in the
 * same store step, which reads the mod's own definition again and takes just the selected
 * positions from memory. CurrentMod, the queues and the choice lists are shared state, so a
 * preparation or a fill has to come before a store. Helper errors travel as support::Error; some
 * are logged so that the next modification can go on, others end the whole store.
 */
#include "options/option_engine.h"

#include "core/app_context.h"
#include "core/server_link.h"
#include "library/catalogue.h"
#include "library/install_engine.h"
#include "library/installed_state.h"
#include "library/library_state.h"
#include "library/preview_update.h"
#include "support/error.h"
#include "support/prompter.h"
#include "support/safe_path.h"
#include "support/text_file.h"
#include "support/win_path.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace options {

namespace {

// Both paths are relative to DataDir and take the mod number. The first is the definition as
// delivered, the second the same form with the player's selections written into it.
const QString DefinitionFile = QStringLiteral("Files/%1.opt3");
const QString ChoiceFile = QStringLiteral("MyConfig/%1.opt3");

// The replacement file as the editor stores it: "\BreConfig\F2R\..." (relative to the mod's
// library folder, which the engine puts in front).
QString replacementSource(const QString &value)
{
    // Only one leading separator goes: "\BreConfig\F2R\1\2\1\a.xml" becomes
    // "BreConfig\F2R\1\2\1\a.xml". replaceFile runs its path check on this result, so the
    // stripping has to come first.
    if (value.startsWith(QLatin1Char('\\')) || value.startsWith(QLatin1Char('/')))
        return value.mid(1);
    return value;
}

// Characters 0 to 32 at both ends of the whole text go, blank lines and indentation included.
QString trimControl(const QString &text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    // Both loops stop when the indexes meet, so a text of nothing but blanks gives an empty
    // string. For example " \r\n  a b\r\n" becomes "a b": the space between the letters stays.
    while (begin < end && text.at(begin).unicode() <= 32)
        ++begin;
    while (end > begin && text.at(end - 1).unicode() <= 32)
        --end;
    return text.mid(begin, end - begin);
}

// Copies in chunks of 1 MiB, so a large file is not held in memory. QSaveFile collects the data
// beside the target and puts it in place on commit; a throw before that leaves an existing target
// as it was. The target's folder must exist already.
void copyOver(const QString &source, const QString &target)
{
    QFile in(source);
    if (!QFileInfo(source).isFile() || !in.open(QIODevice::ReadOnly))
        throw support::Error(QStringLiteral("Cannot open %1").arg(source));
    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly))
        throw support::Error(QStringLiteral("Cannot write %1").arg(target));
    while (!in.atEnd()) {
        const QByteArray chunk = in.read(1 << 20);
        // An empty chunk alone does not mean failure, so the device's error state decides. Without
        // this check a failing read could loop or commit a shortened file.
        if (chunk.isEmpty() && in.error() != QFileDevice::NoError)
            throw support::Error(QStringLiteral("Cannot read %1").arg(source));
        if (out.write(chunk) != chunk.size())
            throw support::Error(QStringLiteral("Cannot write %1").arg(target));
    }
    if (!out.commit())
        throw support::Error(QStringLiteral("Cannot write %1").arg(target));
}

} // namespace

// The context, state and views are kept as references and must outlive the engine. The options
// window is set later through setView, which is why its uses test m_view first.
OptionEngine::OptionEngine(core::AppContext &context, library::LibraryState &state, library::InstallView &mainWindow,
    library::LibraryDownloadView &downloads, OptionHooks hooks, QObject *parent)
    : QObject(parent)
    , m_context(context)
    , m_state(state)
    , m_main(mainWindow)
    , m_downloads(downloads)
    , m_hooks(std::move(hooks))
{ }

QString OptionEngine::dataPath(const QString &relative) const
{
    return support::resolveCaseInsensitive(m_context.DataDir, relative);
}

// The result depends on a valid number: an empty one would name the "Files" folder that holds the
// copies of all mods. PrepareModOptions deletes this folder recursively, so its isModNumber test
// must stay ahead of that.
QString OptionEngine::libraryFolder(const QString &modNumber) const
{
    return dataPath(QStringLiteral("Files/") + modNumber);
}

// Does not throw, so a caller that reports through it can return normally and the remaining
// modifications still run.
void OptionEngine::showError(const QString &logLine)
{
    m_context.log.LogLine(logLine);
    m_context.log.requestShow();
}

// ---- preparation ----

// The stored choices show the player's last selection; they also carry the flag.
std::optional<OptionDefinition> OptionEngine::shownDefinition(const QString &modNumber) const
{
    try {
        // Existence decides which file is read. A choice file that exists but does not load gives
        // nullopt; the mod's definition is not tried after it.
        const QString choices = dataPath(ChoiceFile.arg(modNumber));
        return OptionDefinition::load(QFileInfo(choices).isFile() ? choices : dataPath(DefinitionFile.arg(modNumber)));
    } catch (const support::Error &) {
        return std::nullopt;
    }
}

// The order matters: the definition is read, the copy rebuilt, the server refresh started, the XVM
// rules applied, and only then are the choices shown. The working indicator and the main window
// are set back on the way out, either by finish or by applyXvmRules.
Preparation OptionEngine::PrepareModOptions()
{
    core::AppContext &c = m_context;
    const QString n = m_state.CurrentMod;
    const auto finish = [this](Preparation result) {
        m_main.showWorkingIndicator(false);
        // A refresh started further down may still be running when this is called; the main window
        // then stays disabled here.
        if (m_state.backgroundIdle())
            m_main.setMainWindowEnabled(true);
        return result;
    };
    if (!library::isModNumber(n))
        return finish(Preparation::Prepared);

    const std::optional<OptionDefinition> stored = shownDefinition(n);
    if (!stored && c.flags.AdminMode)
        c.log.LogLine(QStringLiteral("INFO: Booth OPT3 Filess not found! ") + n);
    const OptionDefinition definition = stored.value_or(OptionDefinition());
    // Tests the mod's own definition even when stored choices were loaded: storeChoices reads that
    // file, so choices without it could not be applied.
    if (!QFileInfo(dataPath(DefinitionFile.arg(n))).isFile())
        return finish(Preparation::Prepared);

    m_main.setMainWindowEnabled(false);
    const QString flag = definition.xvmFlag();
    const bool xvmPackage = flag == OpenXvmFlag;
    // Choosing always starts from the unchanged mod: the copy is extracted afresh, except for
    // XVM itself, whose configuration the player keeps editing in place.
    const QString archive = dataPath(QStringLiteral("ZIP/%1.zip").arg(n));
    if (!xvmPackage) {
        // The whole folder goes before extraction, so files that an earlier choice added do not
        // survive into the new copy. A broken archive is logged and the preparation continues with
        // what was extracted.
        QDir(libraryFolder(n)).removeRecursively();
        if (QFileInfo(archive).isFile()) {
            try {
                library::ExtractModArchive(archive, c.DataDir, n);
            } catch (const support::Error &) {
                c.log.LogLine(QStringLiteral("ADMIN INFO: Broken Zip file detected from UniOptions PreExtract"));
            }
        }
    }
    if (!QFileInfo(archive).isFile() && c.flags.AdminMode) {
        c.log.requestShow();
        c.log.LogLine(
            QStringLiteral("ADMIN INFO: RE-Extract MF (filenot found): ") + n + QStringLiteral("  REDOWNLOAD NOW"));
    }
    // Started after the extraction, so that the two do not write to the folder at the same time.
    // XVM is left out for the same reason as above: its edited configuration must not be
    // overwritten.
    if (!xvmPackage)
        library::RefreshLibraryCopy(c, m_state, m_downloads, [this] { emit refreshFinished(); });

    // Returns without finish because applyXvmRules has already shown the message, unticked the
    // entry and enabled the window. It also stands before the enabled test, so a definition that
    // carries a flag but no options still has its rule applied.
    if (!applyXvmRules(n, flag))
        return Preparation::Refused;

    if (!definition.enabled())
        return finish(Preparation::Prepared);
    // The lists are filled even without a view, so selectChoice and SaveOptionChoices work on them
    // in that case too.
    m_choices = FillChoices(definition);
    if (m_view)
        m_view->showOptions(m_choices);
    return finish(Preparation::Shown);
}

// False when the mod cannot work with the installed XVM: refused with its message.
bool OptionEngine::applyXvmRules(const QString &modNumber, const QString &flag)
{
    core::AppContext &c = m_context;
    if (flag == OpenXvmFlag) {
        m_state.OpenXvmAfterInstall = true;
        uninstallIncompatibleWithXvm();
        return true;
    }
    // Reset for a mod that is not XVM itself, so the value left by a previously prepared mod does
    // not carry over. A mod flagged as incompatible is refused only when XVM is found in the game
    // folder.
    m_state.OpenXvmAfterInstall = false;
    if (flag != NotXvmCompatibleFlag || !XvmInstalled(c.GameDir))
        return true;
    c.prompter.message(c.uiTexts[core::UiTexts::NotXvmCompatible]);
    m_main.setEntryChecked(modNumber, false);
    m_main.setMainWindowEnabled(true);
    m_main.showWorkingIndicator(false);
    return false;
}

// Installing XVM removes the installed mods that cannot work with it.
void OptionEngine::uninstallIncompatibleWithXvm()
{
    core::AppContext &c = m_context;
    const QStringList definitions
        = QDir(dataPath(QStringLiteral("Files"))).entryList({QStringLiteral("*.opt3")}, QDir::Files, QDir::Name);
    for (const QString &file : definitions) {
        // Cuts the five characters of ".opt3": "123.opt3" gives "123". Files whose remaining name
        // is not a mod number are skipped, as are mods without an INF_ACTIVE entry, which marks a
        // mod as installed here.
        const QString m = file.chopped(5);
        if (!library::isModNumber(m) || !QFileInfo::exists(dataPath(QStringLiteral("INF_ACTIVE/%1.inf").arg(m))))
            continue;
        // The try block lies inside the loop, so one unreadable definition or failed removal is
        // logged and the next mods are still handled. The entry is unticked only after its files
        // were removed without an error.
        try {
            if (OptionDefinition::load(dataPath(QStringLiteral("Files/") + file)).xvmFlag() != NotXvmCompatibleFlag)
                continue;
            library::UninstallModFiles(c.DataDir, c.GameDir, m);
            m_main.setEntryChecked(m, false);
        } catch (const support::Error &e) {
            c.log.LogLine(QStringLiteral("ERROR: ") + e.text());
        }
    }
}

Preparation OptionEngine::OpenModOptions()
{
    core::AppContext &c = m_context;
    const QString n = m_state.CurrentMod;
    // The synchronisation may replace this mod's archive and files meanwhile.
    if (!m_state.backgroundIdle()) {
        c.prompter.message(QStringLiteral(
            "Other Files are allready downloading in Background...try again few seconds/minutes later."));
        return Preparation::Refused;
    }
    // A definition that only carries an XVM flag has nothing to choose: no window would show to
    // install the mod again, so it stays installed as it is.
    const std::optional<OptionDefinition> definition = shownDefinition(n);
    // This must come before the uninstall below: once the files have left the game folder, only a
    // SAVE in the options window brings them back.
    if (!library::isModNumber(n) || !definition || !definition->enabled())
        return Preparation::Prepared;
    try {
        library::UninstallModFiles(c.DataDir, c.GameDir, n);
    } catch (const support::Error &e) {
        c.log.LogLine(QStringLiteral("ERROR: ") + e.text());
    }
    const Preparation result = PrepareModOptions();
    // Only a SAVE consumes the flag; a mod without a window would leave it for another install.
    if (result == Preparation::Shown)
        m_state.QuietInstall = true;
    return result;
}

// ---- the options window ----

void OptionEngine::selectChoice(int o, int position)
{
    if (o < 1 || o > OptionCount)
        return;
    // Options count from 1 and positions from 0: selectChoice(3, 0) sets m_choices[2] to the first
    // alternative. A position outside the list becomes -1, which storeChoices treats as no choice
    // and skips.
    m_choices[o - 1].selected = position >= 0 && position < AlternativeCount ? position : -1;
}

QString OptionEngine::OptionPicture(int o, int position)
{
    const QString n = m_state.CurrentMod;
    if (!library::isModNumber(n) || o < 1 || o > OptionCount || position < 0 || position >= AlternativeCount)
        return {};
    // Picture names count alternatives from 1, so position 0 asks for alternative 1.
    const QString name = OptionPictureName(n, o, position + 1);
    try {
        const QString local = dataPath(QStringLiteral("IMG/") + name);
        if (QFileInfo(local).isFile())
            return local;
        net::FtpConnection &ftp = m_context.connections.main();
        // Without a connection the size is taken as -1, which leads to the same empty result as a
        // picture the server does not have or holds with no content. The download below is given
        // this size.
        const qint64 size = ftp.isConnected() ? ftp.size(name) : -1;
        if (size <= 0)
            return {};
        support::makePathCaseInsensitive(m_context.DataDir, QStringLiteral("IMG"));
        ftp.get(name, local, net::Download::file(size));
        return QFileInfo(local).isFile() ? local : QString();
    } catch (const support::Error &) {
        return {}; // the previous picture stays
    }
}

void OptionEngine::optionsShown()
{
    // Opens the connection that OptionPicture uses for pictures missing in IMG; it does not
    // connect by itself. optionsClosed ends the connection again.
    if (!m_context.connections.main().isConnected())
        core::ConnectMain(m_context, net::FallbackVariant::FV);
    m_main.setMainWindowEnabled(false);
}

void OptionEngine::optionsClosed()
{
    m_main.setMainWindowEnabled(true);
    m_context.connections.main().disconnect();
    if (m_hooks.bringMainWindowToFront)
        m_hooks.bringMainWindowToFront();
    // While a background job runs, the selection stays as it is, since that job may still be
    // working on the lists.
    if (m_state.backgroundIdle())
        m_downloads.setModSelectionEnabled(true);
}

// ---- SAVE ----

bool OptionEngine::SaveOptionChoices()
{
    // A refresh writes to the same library copy that the choices would change. The window stays
    // open with its speed line running, so the player can press SAVE again; a later attempt that
    // gets past this test stops the line.
    if (!m_state.backgroundIdle()) {
        m_context.prompter.message(
            QStringLiteral("Files are downloading in Background...try again few seconds/minutes later."));
        if (m_view)
            m_view->setDownloadSpeedDisplay(true);
        return false;
    }
    if (m_view)
        m_view->setDownloadSpeedDisplay(false);
    const QString n = m_state.CurrentMod;
    // On failure the options window stays open with the selections intact, and the queue and the
    // install are not touched.
    if (!storeChoices(n))
        return false;
    if (m_view)
        m_view->closeOptions();
    if (m_state.QuietInstall) {
        // storeChoices may just have moved the mod here from FetchList, so the test prevents a
        // second entry. The mod has to be in the list before startInstall runs.
        if (!m_state.ReadyList.contains(n))
            m_state.ReadyList.append(n);
        if (m_hooks.startInstall)
            m_hooks.startInstall();
    }
    return true;
}

// Applies the selected alternatives to the library copy, stores them in MyConfig/<n>.opt3 and
// moves the mod to the ready queue. An error that stops it is shown; nothing is stored then.
bool OptionEngine::storeChoices(const QString &modNumber)
{
    core::AppContext &c = m_context;
    try {
        if (!library::isModNumber(modNumber))
            throw support::Error(QStringLiteral("No mod selected"));
        // Read afresh from the mod's definition, not from MyConfig, so that texts and targets come
        // from the current definition. ApplyOptionChoice also fills the game version into this
        // object, and that text is saved with the choices.
        OptionDefinition definition = OptionDefinition::load(dataPath(DefinitionFile.arg(modNumber)));
        for (int o = 1; o <= OptionCount; ++o) {
            const int p = m_choices[o - 1].selected;
            if (p < 0 || p >= AlternativeCount)
                continue;
            // Ascending order: where two options change the same line or file, the later wins.
            ApplyOptionChoice(modNumber, definition, BlockStart(o, p + 1) + 3);
            definition.setLine(PreselectionLine(o), QString::number(p + 1));
        }
        // Saved after the loop has applied every selected option: an exception on the way leaves
        // the previous choice file as it was.
        definition.save(support::makePathCaseInsensitive(c.DataDir, QStringLiteral("MyConfig")) + QLatin1Char('/')
            + modNumber + QStringLiteral(".opt3"));
    } catch (const support::Error &e) {
        c.prompter.message(e.text(), support::Prompter::Kind::Error);
        return false;
    }
    // The library copy is in place: a mod waiting for its archive can be installed from it.
    for (qsizetype i = m_state.FetchList.size() - 1; i >= 0; --i) {
        if (m_state.FetchList.at(i) == modNumber) {
            m_state.FetchList.removeAt(i);
            m_state.ReadyList.append(modNumber);
        }
    }
    return true;
}

// ---- applying one alternative ----

void OptionEngine::ApplyOptionChoice(const QString &modNumber, OptionDefinition &definition, int first)
{
    core::AppContext &c = m_context;
    // Must come before any line is read, since targets and values may contain the placeholder. The
    // definition itself is changed, so later calls for other options find it already replaced.
    definition.replaceGameVersion(c.GameVersionDir);
    const QString lib = libraryFolder(modNumber);

    // Modification 1's target folder may be new to the mod.
    const QString firstTarget
        = QFileInfo(definition.line(first + 2).replace(QLatin1Char('\\'), QLatin1Char('/'))).path();
    if (firstTarget != QLatin1String(".") && support::isSafeRelative(firstTarget)) {
        try {
            support::makePathCaseInsensitive(lib, firstTarget);
        } catch (const support::Error &) {
            // The modification reports it.
        }
    }

    // Read once for the seven modifications and handed on by reference, so each added target
    // builds on the ones before. The encoding goes along, so the list is written back as it was
    // read.
    const QString listPath = dataPath(QStringLiteral("INF_FILES/%1.inf").arg(modNumber));
    support::TextFile installList;
    if (QFileInfo::exists(listPath)) {
        try {
            installList = support::TextFile::read(listPath);
        } catch (const support::Error &) {
            // Starts empty, as for a mod without list.
        }
    }

    for (int m = 1; m <= ModificationCount; ++m) {
        const int a = first + 4 * (m - 1);
        const OptionModification modification {
            definition.line(a), definition.line(a + 1), definition.line(a + 2), definition.line(a + 3)};
        switch (modification.kind()) {
        case ModificationAction::ReplaceFile:
            replaceFile(modNumber, m, modification, installList.lines, installList.encoding);
            break;
        case ModificationAction::ReplaceLine:
            replaceLine(modNumber, m, modification);
            break;
        case ModificationAction::None:
            break;
        }
    }
}

void OptionEngine::replaceFile(const QString &modNumber, int m, const OptionModification &modification,
    QStringList &installList, support::TextEncoding listEncoding)
{
    const QString &n = modNumber;
    const QString failure = m == 1 ? QStringLiteral("ERROR: Options F-R: ") + n + modification.newValue
            + QStringLiteral("   to: ") + n + modification.target
                                   : QStringLiteral("ERROR: Options F-R 2-7: ") + n + QLatin1Char('\\')
            + modification.newValue + QStringLiteral("   to: ") + n + QLatin1Char('\\') + modification.target
            + QStringLiteral("  SELECTED ID :") + n;
    const QString source = replacementSource(modification.newValue);
    // Both paths are checked before any disk access. A refusal is logged and the next modification
    // goes on.
    if (!support::isSafeRelative(source) || !support::isSafeRelative(modification.target)) {
        showError(failure);
        return;
    }
    try {
        const QString lib = libraryFolder(n);
        // The copy comes before the list entry: when it throws, the list neither gains the target
        // in memory nor is written.
        copyOver(
            support::resolveCaseInsensitive(lib, source), support::resolveCaseInsensitive(lib, modification.target));
        // The install engine copies what the list names, and uninstalling removes it again.
        if (m > 1 || !installList.contains(modification.target, Qt::CaseInsensitive)) {
            installList.append(modification.target);
            support::TextFile::write(dataPath(QStringLiteral("INF_FILES/%1.inf").arg(n)), installList, listEncoding);
        }
    } catch (const support::Error &) {
        showError(failure);
    }
}

void OptionEngine::replaceLine(const QString &modNumber, int m, const OptionModification &modification)
{
    const QString &newValue = modification.newValue;
    // Serves the messages only. The file that is opened is resolved without regard to case and may
    // be spelled differently on disk.
    const QString shownPath
        = m_context.DataDir + QStringLiteral("Files/") + modNumber + QLatin1Char('/') + modification.target;
    const QString cannotOpen = m == 1
        ? QStringLiteral("ERROR: Options S-R: ") + newValue + QStringLiteral("open: ") + shownPath
        : QStringLiteral("ERROR: Options S-R 2-7: CANT OPEN FILE: ") + shownPath;
    if (!support::isSafeRelative(modification.target)) {
        showError(cannotOpen);
        return;
    }
    QString file;
    support::TextFile text;
    try {
        file = support::resolveCaseInsensitive(libraryFolder(modNumber), modification.target);
        text = support::TextFile::read(file);
    } catch (const support::Error &) {
        showError(cannotOpen);
        return;
    }

    bool whole = false;
    // Blanks around the number are accepted, so " 12 " gives 12, while "12a" or an empty field
    // fails. In modification 1 that is logged and skipped; in the later ones the exception reaches
    // storeChoices and ends the whole store.
    const int number = modification.lineNumber.trimmed().toInt(&whole, 10);
    if (!whole) {
        if (m > 1)
            throw support::Error(
                QStringLiteral("'%1' is not a valid line number (%2)").arg(modification.lineNumber, shownPath));
        // Nothing is written: a line that cannot be named is never guessed.
        showError(QStringLiteral("ERROR: Options S-R: ") + newValue + QStringLiteral("NR:") + modification.lineNumber);
        return;
    }
    QStringList &lines = text.lines;
    // An empty value replaces no line, but the file is still trimmed and written back below.
    if (!newValue.isEmpty()) {
        // Line numbers count from 1: number 5 is index 4 and needs a file of at least five lines.
        // The numbers 0 and below give a negative index and are handled like a line past the end.
        const int index = number - 1;
        if (index >= 0 && index < lines.size()) {
            lines[index] = newValue;
        } else if (m > 1) {
            throw support::Error(QStringLiteral("Line %1 is beyond the end of %2 (%3 lines)")
                                     .arg(number)
                                     .arg(shownPath)
                                     .arg(lines.size()));
        } else {
            m_context.log.LogLine(
                QStringLiteral("ERROR: Options S-R: ") + newValue + QStringLiteral("EDITSTRING SET:") + newValue);
        }
    }

    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    QStringList trimmed = trimControl(lines.join(QStringLiteral("\r\n"))).split(QStringLiteral("\r\n"));
    if (!trimmed.isEmpty() && trimmed.last().isEmpty())
        trimmed.removeLast();
    try {
        // Written as Ansi whatever encoding the file was read in.
        support::TextFile::write(file, trimmed, support::TextEncoding::Ansi);
    } catch (const support::Error &) {
        // The split is the reverse of the line number's: a failed write in modification 1 ends the
        // store, in the later ones it is logged and the next modification runs.
        if (m == 1)
            throw;
        showError(QStringLiteral("ERROR: Options S-R 2-7: CANT SAVE FILE: ") + shownPath);
    }
}

// ---- after a mod update ----

void OptionEngine::ReapplyOptionChoices()
{
    core::AppContext &c = m_context;
    const QString n = m_state.CurrentMod;
    const bool connected = core::ConnectMain(c, net::FallbackVariant::FV);
    // Closes only a connection that ConnectMain reported as made. The returns below all call it
    // first.
    const auto disconnect = [&] {
        if (connected)
            c.connections.main().disconnect();
    };
    if (!library::isModNumber(n) || !QFileInfo(dataPath(DefinitionFile.arg(n))).isFile()) {
        disconnect();
        return;
    }

    m_main.setMainWindowEnabled(false);
    OptionDefinition stored;
    try {
        const QString choices = dataPath(ChoiceFile.arg(n));
        stored = OptionDefinition::load(QFileInfo(choices).isFile() ? choices : dataPath(DefinitionFile.arg(n)));
    } catch (const support::Error &) {
        c.log.LogLine(QStringLiteral("ERROR: Booth OPT3 Filess not found!"));
        c.log.requestShow();
    }
    // A refusal has already enabled the main window, so only the connection is left to close.
    if (!applyXvmRules(n, stored.xvmFlag())) {
        disconnect();
        return;
    }
    // The result is not needed: storeChoices has shown any error itself, and the window and the
    // connection are set back either way.
    fillAndStore(n, stored);
    m_main.setMainWindowEnabled(true);
    disconnect();
}

bool OptionEngine::ApplyChoiceFile(const QString &choiceFile)
{
    OptionDefinition stored;
    try {
        // The path is used as given, not placed below DataDir. A file that does not load leaves
        // the current choices unchanged.
        stored = OptionDefinition::load(choiceFile);
    } catch (const support::Error &e) {
        showError(QStringLiteral("ERROR: ") + e.text());
        return false;
    }
    return fillAndStore(m_state.CurrentMod, stored);
}

// The stored item positions select the alternatives of the mod's definition.
bool OptionEngine::fillAndStore(const QString &modNumber, const OptionDefinition &stored)
{
    // Overwrites the lists that choices() returns. Only the positions are carried over, because
    // storeChoices reads the mod's definition again: if an update reorders an option's
    // alternatives, the one now at the stored position is applied.
    m_choices = FillChoices(stored);
    return storeChoices(modNumber);
}

} // namespace options
