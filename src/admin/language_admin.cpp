/*
 * Maintains the program's language files on the server: lists, loads, uploads and deletes them,
 * and opens the translations sent in by users. The catalogue Langcat.txt says which languages
 * exist; RefreshLanguages must have completed once before Upload or Delete will act. Server work
 * runs in actions passed to start, and the lists and the selection change only in UI-thread code,
 * either directly or in the report an action returns. Two free functions prepare texts for the
 * editor without touching the server: one adds missing mod names, the other writes a complete
 * language template.
 */
#include "admin/language_admin.h"

#include "core/app_context.h"
#include "core/language_keys.h"
#include "core/ui_texts.h"
#include "library/mod_record.h"
#include "net/ftp_connection.h"
#include "net/server_write.h"
#include "support/error.h"
#include "support/prompter.h"
#include "support/safe_path.h"
#include "support/threads.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QSet>

namespace admin {

using support::Error;

namespace {

// A language named "English" has its interface text in "English.lang" and its mod names in
// "EnglishMODLS.lang"; a user's translation of that name is "English.user".
const QString CatalogueName = QStringLiteral("Langcat.txt");
const QString LanguageSuffix = QStringLiteral(".lang");
const QString ModNamesSuffix = QStringLiteral("MODLS.lang");
const QString UserSuffix = QStringLiteral(".user");
const QString UserFolder = QStringLiteral("UserLanguages");

} // namespace

// Adds the catalogue's display names that the mod name text lacks, each followed by an empty line,
// and leaves the existing lines as they are. With "A" present and a catalogue of A, B, B, only one
// B is appended.
QStringList AppendMissedModNames(
    const QStringList &modNameLines, const QStringList &catalogueLines, const QStringList &singleCategories)
{
    QStringList lines = modNameLines;
    // Holds every line of the text, not just the names, so a display name equal to any line counts
    // as present.
    QSet<QString> present(lines.begin(), lines.end());
    const QSet<QString> single(singleCategories.begin(), singleCategories.end());
    for (const QString &line : catalogueLines) {
        const std::optional<library::ModRecord> record = library::ModRecord::parse(line);
        // Lines that do not parse as a record are passed over, as are mods of the categories given
        // as single.
        if (!record || present.contains(record->DisplayName) || single.contains(record->Category))
            continue;
        lines << record->DisplayName << QString();
        // Recorded at once, so a later catalogue line with the same display name is not added
        // again.
        present.insert(record->DisplayName);
    }
    return lines;
}

namespace {

// The keys of the template after the category block, in their order.
const char *const TemplateKeys[] = {"//MultiPathLabel", "//ClosingVarnok", "//MultiPathButton", "//MultiPathOptions",
    "//PlayReplayWindowsCaption", "//PlayReplay", "//extendedLog", "//Donationinlast3month", "//RestartVNtoSeeEffect",
    "//JobsButton", "//PlayServerorLocal", "//NoServerReplayfound", "//mainformButtonReplay", "//notxvmcompatible",
    "//removemultipath", "//UNINSTALL", "//WaitforUninstall", "//Locked", "//UninstallButton", "//restartvarnok",
    "//UninstallFinish", "//WrongWoTPath", "//SelectWotPathManuall", "//AutoSelectWoTPathInfoMessage",
    "//UploadUserSkinText", "//CleaningTABtitle", "//FONtTABtitle", "//LogTABtitle", "//SetDefaultButton",
    "//SelectALLButton", "//LoadPreset", "//MainPresetButton", "//UpdatePreviePictureSTARTUP",
    "//StartWoTLauncherwithVNSTARTUP", "//UpdateDB1xperDay", "//RemoveVNPromoMods", "//SaveWindowsPosandSize",
    "//MainEnterVNButton", "//MainEnterSkinBrowser", "//MainEnterPreset", "//XVMbutton", "//CategoryVisibleText",
    "//BugReportLine1", "//BugReportLine2", "//BugReportLine3", "//BugReportNameorEmail", "//BugReportCategory",
    "//BugReportDescription", "//InstallButton", "//StartButton", "//Comments", "//BugReport", "//Donate",
    "//CleaningButton", "//DownloadContent", "//DownloadAllPreviewPicturesNOW", "//UpdateMessageFinish",
    "//InstallMessageFinish", "//StartCleaning", "//OpenXVMSettings", "//SelectaOption", "//NotFound", "//UploaderName",
    "//NotCompatibleMod", "//UploadDate", "//Developer", "//DeveloperSource", "//SettingsFormTitle",
    "//SettingTabTitle", "//WotDirectory", "//AutoDetect", "//MostUsedModsbyStartup", "//ShowLogbyStartup",
    "//EditFontCategorys", "//EditFontModlist", "//modsfolder", "//resmodsfolder", "//deleteXVMlog", "//userconfigs",
    "//deletecaches", "//deletePYTlog", "//screenshots", "//replays", "//dlcontentreset", "//prevpictures",
    "//deleteskin", "//CleaningSettingsINFO", "//SettingsSaveButton", "//SettingsCancelButton", "//LanguageTabTitle",
    "//LanguageDownload", "//SelectLanguage", "//DeleteQuestion", "//NothingSelected", "//cleaningend",
    "//xvmnotfoundmessage",
    // The buttons' tooltips, after the program's original keys so that older language files still
    // line up.
    "//TipEnterVarnok", "//TipLoadPreset", "//TipSkinManager", "//TipRaceMode", "//TipInstall", "//TipStartGame",
    "//TipModOptions", "//TipSettings", "//TipCleaning", "//TipXvm", "//TipReplay", "//TipJobs", "//TipBugReport",
    "//TipDonate", "//TipDiscord", "//TipSyncAllPaths"};

// Entries followed by no empty line.
const QSet<QString> &keysWithoutGap()
{
    static const QSet<QString> keys = {"//MainEnterVNButton", "//MainEnterSkinBrowser", "//MainEnterPreset",
        "//XVMbutton", "//CategoryVisibleText", "//BugReportLine1", "//BugReportLine2", "//BugReportLine3",
        "//BugReportNameorEmail", "//BugReportCategory", "//BugReportDescription", "//UpdateMessageFinish"};
    return keys;
}

// An upper limit only; with fewer categories the block is shorter.
constexpr int TemplateCategories = 30;

} // namespace

// Writes a language file from what the program shows at the moment: first the category block, then
// the keys of TemplateKeys in order, each with its values below it. Values come from the fixed
// table when the key is listed there, otherwise from the key's own targets.
QStringList LanguageTemplate(
    const core::LanguageTargets &targets, const core::UiTexts &texts, const LanguageTemplateTexts &in)
{
    using core::UiTexts;
    QStringList lines;
    // Keys count from 1 and the list from 0, so //MainCat1 takes the first category. Both limits
    // are needed to stay within the list and within the block.
    for (int k = 1; k <= TemplateCategories && k <= in.categories.size(); ++k)
        lines << QStringLiteral("//MainCat%1").arg(k) << in.categories.at(k - 1);
    lines << QStringLiteral("//MainCat") << in.categoryCaption << QString();

    // A value that cannot be read becomes an empty line instead of being dropped, so the lines
    // after it keep their place under the key.
    const auto readOne = [&targets](const QString &key, int valueIndex = 0) {
        return targets.read(key, valueIndex).value_or(QString());
    };
    // Values the key's own targets cannot give.
    const QHash<QString, QStringList> fixed = {
        // All four values the format reads, so that reading the template back keeps the
        // close question's buttons.
        {QStringLiteral("//ClosingVarnok"),
            {texts[UiTexts::ClosingQuestion], texts[UiTexts::ClosingYes], texts[UiTexts::ClosingNo],
                texts[UiTexts::ClosingCancel]}},
        {QStringLiteral("//MainPresetButton"), {readOne(QStringLiteral("//MainEnterVNButton"))}},
        {QStringLiteral("//CategoryVisibleText"),
            readOne(QStringLiteral("//CategoryVisibleText")).split(QLatin1Char('\n'))},
        {QStringLiteral("//DownloadContent"), {texts[UiTexts::DownloadContent]}},
        {QStringLiteral("//UpdateMessageFinish"), {in.updateLabel}},
        {QStringLiteral("//OpenXVMSettings"), {QStringLiteral("XVM")}},
        {QStringLiteral("//UploaderName"), {texts[UiTexts::Uploader]}},
        {QStringLiteral("//UploadDate"), {texts[UiTexts::UploadDate]}},
        {QStringLiteral("//Developer"), {texts[UiTexts::Developer]}},
        {QStringLiteral("//DeveloperSource"), {texts[UiTexts::Source]}},
    };
    for (const char *name : TemplateKeys) {
        const QString key = QString::fromLatin1(name);
        lines << key;
        // The whole list is written, one line per value: //ClosingVarnok gets four lines, and
        // //CategoryVisibleText one for each part of its multi-line text. Splitting an empty text
        // still gives one empty line.
        if (const auto it = fixed.constFind(key); it != fixed.constEnd()) {
            lines << *it;
        } else {
            // A key the program does not know still gets one value line, so no key stands without
            // a value below it.
            const core::LanguageKey *known = core::findLanguageKey(key);
            for (int v = 0; v < (known ? known->valueCount : 1); ++v)
                lines << readOne(key, v);
        }
        if (!keysWithoutGap().contains(key))
            lines << QString();
    }
    return lines;
}

LanguageAdmin::LanguageAdmin(core::AppContext &context, QObject *parent)
    : ConsoleAction(context, parent)
{ }

LanguageAdmin::~LanguageAdmin()
{
    // Waits while the object is still a complete LanguageAdmin, because a running action calls its
    // methods and changes its lists.
    waitUntilIdle();
}

QString LanguageAdmin::languageFolder() const
{
    // The folder name is appended directly, so DataDir must end with a separator. Creating a
    // folder that already exists does no harm, which lets callers ask for the path each time they
    // need it.
    const QString folder = m_context.DataDir + QStringLiteral("Language");
    QDir().mkpath(folder);
    return folder + QLatin1Char('/');
}

// Sorts out the catalogue's lines: empty ones are dropped, plain file names are kept in their
// order, and the rest are reported in one message. The check matters because a name is later
// joined into local and server paths, where a separator would lead to another folder. It is called
// from the actions, so message is used instead of the prompter directly.
QStringList LanguageAdmin::languageNames(const QStringList &lines)
{
    QStringList names;
    QStringList refused;
    for (const QString &line : lines) {
        if (line.isEmpty())
            continue;
        (support::isPlainFileName(line) ? names : refused).append(line);
    }
    if (!refused.isEmpty())
        message(QStringLiteral("Langcat.txt names languages that cannot be file names, left out: ")
            + refused.join(QStringLiteral(", ")));
    return names;
}

// Replaces the list and the selection together, before either signal goes out, so a listener never
// sees an index that belongs to the old list. An empty select, or a name that is not in the list,
// leaves nothing selected (-1).
void LanguageAdmin::setLanguages(const QStringList &names, const QString &select)
{
    m_languages = names;
    m_selected = select.isEmpty() ? -1 : int(names.indexOf(select));
    emit languagesChanged();
    emit stateChanged();
}

void LanguageAdmin::RefreshLanguages()
{
    if (busy())
        return;
    start(QStringLiteral("RefreshLanguages"), [this](net::FtpConnection &ftp) {
        openServer();
        const QString copy = languageFolder() + CatalogueName;
        // Unset means the server has no catalogue, and the list shown stays as it is; a set but
        // empty list clears it.
        std::optional<QStringList> names;
        if (const qint64 size = ftp.size(CatalogueName); size > 0) {
            ftp.get(CatalogueName, copy, net::Download::text(size));
            names = languageNames(support::TextFile::read(copy).lines);
        } else {
            message(QStringLiteral("No Language Cat List found... will be created if you upload first language"));
        }
        return Report([this, names] {
            // Set even when there is no catalogue yet, since the first upload has to be possible
            // in order to create it. An action that fails returns no report, so Upload and Delete
            // stay closed until a refresh succeeds.
            m_refreshed = true;
            if (names)
                setLanguages(*names, {});
            emit stateChanged();
        });
    });
}

void LanguageAdmin::deselect()
{
    // Without a selection nothing changes, so no signal is sent.
    if (m_selected < 0)
        return;
    m_selected = -1;
    emit stateChanged();
}

void LanguageAdmin::ChooseLanguage(int index)
{
    if (busy() || index < 0 || index >= m_languages.size())
        return;
    m_selected = index;
    // Taken by value before the question, so the download concerns the language that was clicked
    // whatever happens to the index or the list later.
    const QString name = m_languages.at(index);
    emit stateChanged();
    const int answer = m_context.prompter.askWithButtons(
        QStringLiteral("If you click Yes... it load the language FROM SERVER into texteditor"),
        support::Prompter::Kind::Confirmation, support::Prompter::YesButton | support::Prompter::NoButton, {}, {});
    // Sent for either answer: a No keeps the selection and passes the name on, and only the
    // download is left out.
    emit nameChosen(name);
    if (answer != support::Prompter::Yes)
        return;
    start(QStringLiteral("LoadLanguage"), [this, name](net::FtpConnection &ftp) {
        openServer();
        const QString folder = languageFolder();
        const QString languageFile = name + LanguageSuffix;
        // The interface text is fetched without a test of its size, whereas the mod names are
        // optional and fetched only when their size is above 0.
        ftp.get(languageFile, folder + languageFile, net::Download::text(ftp.size(languageFile)));
        const QString modNamesFile = name + ModNamesSuffix;
        std::optional<QStringList> modNames;
        if (const qint64 size = ftp.size(modNamesFile); size > 0) {
            ftp.get(modNamesFile, folder + modNamesFile, net::Download::text(size));
            modNames = support::TextFile::read(folder + modNamesFile).lines;
        } else {
            // Removes the copy of an earlier download, so that the folder does not keep mod names
            // the server no longer has.
            QFile::remove(folder + modNamesFile);
        }
        // Read here on the worker, before the report is built. If the download or the reading
        // fails, no report runs and the mod names in use stay unchanged.
        const QStringList guiText = support::TextFile::read(folder + languageFile).lines;
        return Report([this, guiText, modNames] {
            // Without a mod name file the names in use are kept, while the editor receives an
            // empty list.
            if (modNames)
                m_context.language.replaceModNames(*modNames);
            emit languageLoaded(guiText, modNames.value_or(QStringList()));
        });
    });
}

// Adds the name to, or removes it from, a fresh copy of the server's Langcat.txt, under the
// operators' lock, so that what another administrator changed meanwhile stays. Returns the
// names the server lists afterwards.
QStringList LanguageAdmin::changeCatalogue(net::FtpConnection &ftp, const QString &name, bool add)
{
    // Held until the function returns, so reading, changing and writing back the catalogue form
    // one step for the operators who use the lock.
    net::ServerLock lock(ftp, writeLog());
    const QStringList lines = net::updateServerFile(
        ftp, CatalogueName, languageFolder() + CatalogueName,
        [name, add](QStringList &lines) {
            // Adding a name that is listed already changes nothing, so uploading a language again
            // does not list it twice. Removing takes out every occurrence.
            if (add && !lines.contains(name))
                lines.append(name);
            if (!add)
                lines.removeAll(name);
        },
        writeLog());
    return languageNames(lines);
}

// Checks the name, settles which list entry is meant and shows it at once, then writes the texts
// locally and sends them from there. True means only that the action was started; success or
// failure is known when it ends.
bool LanguageAdmin::Upload(const QString &name, const QStringList &guiText, const QStringList &modNames)
{
    if (busy() || !m_refreshed)
        return false;
    if (name.isEmpty()) {
        m_context.prompter.message(QStringLiteral("No Language Name!"));
        return false;
    }
    if (!support::isPlainFileName(name)) {
        m_context.prompter.message(QStringLiteral("Not usable as a language name: ") + name);
        return false;
    }
    // A selected language supplies the entry; the typed name is used only when nothing is
    // selected.
    QString entry = selectedLanguage();
    if (entry.isEmpty()) {
        // A typed name that is listed already is that entry, not a second one.
        entry = name;
        if (!m_languages.contains(name))
            m_languages.append(name);
        // Shows and selects the entry before the upload is done. The report replaces this list
        // with the one the server really holds.
        setLanguages(m_languages, name);
    }
    // An empty editor may deliver no lines or a single empty one. Both count as no mod names, and
    // the server's mod name file is then left untouched.
    const bool withModNames = !(modNames.isEmpty() || (modNames.size() == 1 && modNames.first().isEmpty()));
    // Captures copies of the texts and names, because the action runs on after Upload has returned
    // and its parameters are gone.
    return start(QStringLiteral("UploadLanguage"), [=, this](net::FtpConnection &ftp) {
        openServer();
        const QString text = AdminFile(m_context, name + QStringLiteral(".txt"));
        support::TextFile::write(text, guiText, support::TextEncoding::Utf16LE);
        net::putAtomically(ftp, text, name + LanguageSuffix, writeLog());
        if (withModNames) {
            const QString file = languageFolder() + entry + ModNamesSuffix;
            support::TextFile::write(file, modNames, support::TextEncoding::Utf16LE);
            net::putAtomically(ftp, file, entry + ModNamesSuffix, writeLog());
        }
        // Comes after the files on purpose: if a transfer fails, the catalogue is not changed and
        // does not announce a new language whose files are missing.
        const QStringList listed = changeCatalogue(ftp, entry, true);
        message(QStringLiteral("OK, uploaded !"));
        // The list comes from the server's catalogue, so names other administrators added in the
        // meantime appear as well, with the uploaded entry selected.
        return Report([this, listed, entry] { setLanguages(listed, entry); });
    });
}

void LanguageAdmin::Delete()
{
    if (busy() || !m_refreshed)
        return;
    if (m_selected < 0) {
        m_context.prompter.message(QStringLiteral("nothing selected"));
        return;
    }
    const QString name = selectedLanguage();
    // Prepared while m_selected still points at the entry; setLanguages resets the selection
    // later.
    QStringList remaining = m_languages;
    remaining.removeAt(m_selected);
    const bool started = start(QStringLiteral("DeleteLanguage"), [this, name](net::FtpConnection &ftp) {
        openServer();
        // The catalogue goes first. Should the removal of the file fail afterwards, an unlisted
        // file is left behind, not a listed language that cannot be loaded.
        const QStringList listed = changeCatalogue(ftp, name, false);
        // Tests for 0 or more, unlike the downloads, so that an empty language file is removed
        // too.
        if (ftp.size(name + LanguageSuffix) >= 0)
            net::removeFile(ftp, name + LanguageSuffix);
        message(QStringLiteral("OK Deleted"));
        return Report([this, listed] {
            setLanguages(listed, {});
            // The empty name tells listeners that no language is chosen any more.
            emit nameChosen(QString());
        });
    });
    // The entry disappears from the list right away, but only if the action was accepted; a
    // refused start leaves list and selection alone.
    if (started)
        setLanguages(remaining, {});
}

void LanguageAdmin::RefreshUserLanguages()
{
    if (busy())
        return;
    // An absolute folder: the connection stays in ServerRoot for whatever comes next.
    const QString folder = m_context.ServerRoot + QLatin1Char('/') + UserFolder;
    start(QStringLiteral("RefreshUserLanguages"), [this, folder](net::FtpConnection &ftp) {
        openServer();
        // Called only to create the local language folder; the path it returns is not needed here.
        languageFolder();
        QStringList names;
        for (const net::FtpEntry &entry : ftp.list(folder)) {
            if (entry.isDirectory || !entry.name.endsWith(UserSuffix))
                continue;
            // "German.user" is listed as "German"; OpenUserLanguage puts the suffix back on.
            const QString name = entry.name.chopped(UserSuffix.size());
            // Names that are not plain file names are left out without a message, because they
            // become part of a local path when opened.
            if (support::isPlainFileName(name))
                names.append(name);
        }
        return Report([this, names] {
            // Replaced as a whole on the UI thread, where OpenUserLanguage uses its index into
            // this list.
            m_userLanguages = names;
            emit userLanguagesChanged();
        });
    });
}

void LanguageAdmin::OpenUserLanguage(int index)
{
    if (busy() || index < 0 || index >= m_userLanguages.size())
        return;
    // The names in this list passed the file name check when they were read, so the file lands
    // directly in DataDir.
    const QString file = m_userLanguages.at(index) + UserSuffix;
    const QString remote = m_context.ServerRoot + QLatin1Char('/') + UserFolder + QLatin1Char('/') + file;
    start(QStringLiteral("OpenUserLanguage"), [this, file, remote](net::FtpConnection &ftp) {
        openServer();
        const QString local = m_context.DataDir + file;
        ftp.get(remote, local, net::Download::text(ftp.size(remote)));
        // Opened from the report, so the download is complete by then; if it fails, nothing is
        // opened.
        return Report([this, local] { m_context.platform.shell->open(local); });
    });
}

} // namespace admin
