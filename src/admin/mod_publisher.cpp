/*
 * Reserves mod numbers, publishes and deletes mods on the FTP server, and handles their sound
 * previews and saved upload templates. The public methods check their input and hand a lambda to
 * start; the lambda does the server work and returns a Report, which emits the result signal where
 * there is one. Edits of the catalogue, the counter, the server log and the reset list are made
 * under a net::ServerLock. The local lists in Admin/MultiUse feed the shared-file check of later
 * uploads, so a list is removed when its number is given up, its upload fails or its mod is
 * deleted.
 */
#include "admin/mod_publisher.h"

#include "admin/mod_package.h"
#include "core/app_context.h"
#include "core/server_link.h"
#include "core/server_settings.h"
#include "library/mod_record.h"
#include "net/ftp_connection.h"
#include "options/option_definition.h"
#include "support/confined_removal.h"
#include "support/error.h"
#include "support/prompter.h"
#include "support/text_file.h"
#include "support/threads.h"
#include "support/win_path.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>

#include <memory>

namespace admin {

using support::Error;

namespace {

const QString CatalogueName = QStringLiteral("Modlist_Server.txt");
const QString ConfigResetListName = QStringLiteral("ConfigUpdateNew.txt");

QString fileName(const QString &modNumber, const QString &suffix)
{
    return modNumber + suffix;
}

// The system's date and time, as the catalogue and info files carry it. A comma would split
// the catalogue line.
QString uploadStamp()
{
    return QLocale::system().toString(QDateTime::currentDateTime(), QLocale::ShortFormat).remove(QLatin1Char(','));
}

// The key stamp of a reset line: date and time written together.
QString resetStamp()
{
    const QDateTime now = QDateTime::currentDateTime();
    QString stamp = QLocale::system().toString(now.date(), QLocale::ShortFormat)
        + now.time().toString(QStringLiteral("HH:mm:ss"));
    return stamp.remove(QLatin1Char(','));
}

// Reads a number leniently: blanks around it are ignored, and text that is no number, a negative
// value or one too large for 64 bits gives 0. Zero thus stands for "no number" and drops out of a
// maximum by itself.
qint64 numberValue(const QString &text)
{
    bool ok = false;
    const qint64 value = text.trimmed().toLongLong(&ok);
    return ok && value > 0 ? value : 0;
}

// The result is ignored because the file may well be absent, and this cleanup must not stop the
// action around it.
void removeFileQuietly(const QString &path)
{
    QFile::remove(path);
}

} // namespace

// Drops the characters instead of replacing them, so "Mod: v1.2, new!" becomes "Mod v12 new". The
// comma matters most: it separates the fields of a catalogue line, and one left in the name would
// shift the number and all that follows.
QString CleanModName(const QString &name)
{
    QString cleaned = name;
    for (const QChar c : QStringLiteral("'!?_,;+.:\""))
        cleaned.remove(c);
    return cleaned.trimmed();
}

// Returns the first refusal in the order of the checks, or an empty string when the form may be
// published. The form is tidied in place on the way, so the caller must go on with this same
// object. After an empty result optional holds a value, which publish relies on when it
// dereferences it.
QString CheckPublishForm(PublishForm &form)
{
    form.modName = CleanModName(form.modName);
    form.developerLink.remove(QLatin1Char(' '));
    form.videoLink.remove(QLatin1Char(' '));
    if (!form.logCategory)
        return QStringLiteral("NO Server Log Category!");
    if (*form.logCategory != LogCategory::None && form.logText.trimmed().isEmpty())
        return QStringLiteral("No Server Log Text!");
    if (form.pictures[0].isEmpty())
        return QStringLiteral("NO Picture! Min 1 Picture");
    if (form.modsFolder.trimmed().isEmpty())
        return QStringLiteral("NO mods / res_mods Folder!");
    // A missing developer is filled in rather than refused; the text then goes into the info file
    // and the template.
    if (form.developer.trimmed().isEmpty())
        form.developer = QStringLiteral("unknow");
    if (form.category.isEmpty())
        return QStringLiteral("NO Categorie selected");
    if (!form.optional)
        return QStringLiteral("Normal or Optional Mod?");
    // A name that cleaning empties would make a catalogue line without a name.
    if (form.modName.isEmpty())
        return QStringLiteral("NO Mod Name!");
    if (!library::isModNumber(form.modNumber))
        return QStringLiteral("No ID");
    return {};
}

// The fields are joined without quoting, so none of them may hold a comma; CleanModName and
// uploadStamp remove theirs. A normal mod 135 named Sight in category Aim gives "Sight,135,Aim,",
// then the stamp, then ",Optional=NEIN".
QString CatalogueLine(
    const QString &modName, const QString &modNumber, const QString &category, const QString &stamp, bool optional)
{
    return QStringList {
        modName, modNumber, category, stamp, optional ? QStringLiteral("Optional=JA") : QStringLiteral("Optional=NEIN")}
        .join(QLatin1Char(','));
}

namespace {

// Positions of the catalogue lines of a mod number, in file order.
QList<qsizetype> linesOfNumber(const QStringList &lines, const QString &modNumber)
{
    QList<qsizetype> found;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        // Lines that do not parse as a mod record are passed over, so a change never removes them.
        // The numbers are compared as text.
        const std::optional<library::ModRecord> record = library::ModRecord::parse(lines.at(i));
        if (record && record->ModNumber == modNumber)
            found.append(i);
    }
    return found;
}

} // namespace

// Builds the edit that updateServerFile applies to the catalogue: a non-empty newLine replaces the
// mod's line, an empty one deletes it. Both forms are written so that a second run on a list
// already changed leaves it alone.
net::ServerFileChange CatalogueChange(const QString &modNumber, const QString &newLine)
{
    if (!newLine.isEmpty()) {
        return [modNumber, newLine](QStringList &lines) {
            const QList<qsizetype> found = linesOfNumber(lines, modNumber);
            if (!found.isEmpty() && lines.at(found.last()) == newLine)
                return;
            // Where a number stands twice, its last line gives way and the earlier one stays. The
            // new line goes to the end, so publishing a mod again moves it to the bottom of the
            // catalogue.
            if (!found.isEmpty())
                lines.removeAt(found.last());
            lines.append(newLine);
        };
    }
    // Holds the number of matching lines seen on the first run. It is shared storage because the
    // returned function may be copied, and the copies must all see the same count.
    auto before = std::make_shared<std::optional<qsizetype>>();
    return [modNumber, before](QStringList &lines) {
        const QList<qsizetype> found = linesOfNumber(lines, modNumber);
        if (!*before)
            *before = found.size();
        // With two lines at first the count is 2 and the last one goes. A second run on the
        // shortened list finds 1, which is less than 2, and removes nothing; a run on a list that
        // still holds both removes one again.
        if (!found.isEmpty() && found.size() >= **before)
            lines.removeAt(found.last());
    };
}

// Gives 0 for an empty catalogue or one without a usable number, so that a reservation then
// depends on the counter alone.
qint64 HighestModNumber(const QStringList &catalogueLines)
{
    qint64 highest = 0;
    for (const QString &line : catalogueLines) {
        if (const std::optional<library::ModRecord> record = library::ModRecord::parse(line))
            highest = std::max(highest, numberValue(record->ModNumber));
    }
    return highest;
}

ModPublisher::ModPublisher(core::AppContext &context, QObject *parent)
    : ConsoleAction(context, parent)
{ }

ModPublisher::~ModPublisher()
{
    // The lambdas given to start capture this, so a running one must end before the members are
    // destroyed.
    waitUntilIdle();
}

namespace {

// The admin working folder DataDir/Admin and its sub-folders, made when missing.
QString adminPath(const core::AppContext &context, const QString &relative = {})
{
    const QString admin = support::makePathCaseInsensitive(context.DataDir, QStringLiteral("Admin"));
    return relative.isEmpty() ? admin : support::makePathCaseInsensitive(admin, relative);
}

} // namespace

// Signals raised in the middle of server work go through here, so that the page's slots run on the
// UI thread.
void ModPublisher::onUi(const std::function<void()> &fn)
{
    support::runOnUiThread(fn);
}

void ModPublisher::step(const QString &name)
{
    onUi([this, name] { emit stepStarted(name); });
}

// Drops the local list of the number being given up, then reserves a new number. The answer comes
// through numberReserved, with an empty string when the server work failed or could not start; a
// call while busy emits nothing.
void ModPublisher::ReserveModNumber(const QString &previousNumber)
{
    // An action still runs (an upload under the previous number): nothing changes.
    if (busy())
        return;
    // BuildPackageFileLists takes each list in this folder except the mod's own for another mod's.
    // A list left under the old number would make the same files look shared once the mod has its
    // new number.
    if (library::isModNumber(previousNumber))
        removeFileQuietly(adminPath(m_context, QStringLiteral("MultiUse")) + QLatin1Char('/')
            + fileName(previousNumber, QStringLiteral(".inf")));
    const bool started = start(QStringLiteral("ReserveModNumber"), [this](net::FtpConnection &ftp) {
        QString reserved;
        try {
            openServer();
            reserved = QString::number(reserveNumber(ftp));
        } catch (const Error &e) {
            m_context.log.LogLine(QStringLiteral("ERROR: No mod number reserved: ") + e.text());
            message(QStringLiteral("No mod number reserved: ") + e.text());
        }
        return Report([this, reserved] {
            // Keeps the settings in memory in step with the server's counter; the size check
            // covers settings that are not loaded or too short.
            if (!reserved.isEmpty() && m_context.ServerSettings.size() > core::ModNumberCounterLine)
                m_context.ServerSettings[core::ModNumberCounterLine] = reserved;
            emit numberReserved(reserved);
        });
    });
    if (!started)
        emit numberReserved(QString());
}

// Under the operators' lock: the next number after both the counter and every number the
// catalogue holds (a counter that fell behind must not hand out a number in use), written back
// as the counter, which never goes down.
qint64 ModPublisher::reserveNumber(net::FtpConnection &ftp)
{
    // The lock spans both the catalogue download and the counter update. Released in between, it
    // would let two operators work out the same number.
    net::ServerLock lock(ftp, writeLog(), m_lockTiming);
    const QString catalogueCopy = adminPath(m_context) + QLatin1Char('/') + CatalogueName;
    // Asked first: a catalogue cut short would hide the highest numbers in use.
    ftp.get(CatalogueName, catalogueCopy, net::Download::text(ftp.size(CatalogueName)));
    const qint64 highest = HighestModNumber(support::TextFile::read(catalogueCopy).lines);
    qint64 reserved = 0;
    raiseCounter(ftp, [&](qint64 counter) {
        // With counter 120 and highest number 134 the result is 135. It is fixed on the first
        // call: should the edit run again on a file that already says 135, the same 135 comes back
        // and the counter stays, instead of moving on to 136.
        if (reserved == 0)
            reserved = std::max(counter, highest) + 1;
        return reserved;
    });
    return reserved;
}

// Sets the counter line of the server's Setting_Server.txt to at least what next gives for
// the counter it holds, and the lines alsoLines names to their values.
void ModPublisher::raiseCounter(net::FtpConnection &ftp, const std::function<qint64(qint64 counter)> &next,
    const QList<std::pair<int, QString>> &alsoLines)
{
    // Callers must hold the server lock, because the new value depends on the counter read during
    // this update.
    const QString copy = adminPath(m_context) + QLatin1Char('/') + QLatin1String(core::ServerSettingsFileName);
    net::updateServerFile(
        ftp, QLatin1String(core::ServerSettingsFileName), copy,
        [&next, &alsoLines](QStringList &lines) {
            // Checked before any line is altered, so a file too short to hold the counter is
            // refused as a whole.
            if (lines.size() <= core::ModNumberCounterLine)
                throw Error(QStringLiteral("Setting_Server.txt has no mod number counter"));
            // A line past the end of the file is skipped; the file is not lengthened for it.
            for (const auto &[line, value] : alsoLines) {
                if (line < lines.size())
                    lines[line] = value;
            }
            // A counter that does not read as a positive number counts as 0, so any positive
            // number from next replaces it.
            const qint64 counter = numberValue(lines.at(core::ModNumberCounterLine));
            const qint64 wanted = next(counter);
            if (wanted > counter)
                lines[core::ModNumberCounterLine] = QString::number(wanted);
        },
        writeLog());
}

// Takes the form by value because CheckPublishForm changes it, and the lambda then carries its own
// copy. False means that nothing was started; after true the outcome arrives through
// uploadFinished.
bool ModPublisher::Upload(PublishForm form, bool quiet)
{
    if (busy())
        return false;
    emit stepStarted(QStringLiteral("Step 1"));
    m_context.log.LogLine(QStringLiteral("ADMIN INFO: Image1S at begin upload: ") + form.pictures[0]);
    // The multi-use list is saved before the form is checked, so the operator's entries are kept
    // even when the form is refused.
    try {
        support::TextFile::write(
            adminPath(m_context) + QStringLiteral("/deff.txt"), form.multiUseList, support::TextEncoding::Ansi);
    } catch (const Error &e) {
        m_context.prompter.message(e.text(), support::Prompter::Kind::Error);
        return false;
    }
    if (const QString refusal = CheckPublishForm(form); !refusal.isEmpty()) {
        m_context.prompter.message(refusal);
        return false;
    }
    return start(QStringLiteral("PublishMod"), [this, form, quiet](net::FtpConnection &ftp) {
        const QString modNumber = form.modNumber;
        const QString multiUseList
            = adminPath(m_context, QStringLiteral("MultiUse")) + QLatin1Char('/') + fileName(modNumber, ".inf");
        const QString uploadFolder = adminPath(m_context) + QStringLiteral("/Upload");
        bool uploaded = false;
        try {
            publish(ftp, form, uploadFolder);
            uploaded = true;
        } catch (const Error &e) {
            // The package step may have written this list already. Left behind, it would make a
            // mod that was not published count in the shared-file check of others.
            removeFileQuietly(multiUseList);
            m_context.log.LogLine(
                QStringLiteral("ERROR: Upload of mod ") + modNumber + QStringLiteral(": ") + e.text());
            message(QStringLiteral("Exception Error"));
        }
        // The working folder goes after success and failure alike. Trouble in removing it is only
        // logged and does not turn a finished upload into a failed one.
        try {
            support::removeConfined({adminPath(m_context), QStringLiteral("Upload")});
        } catch (const Error &e) {
            m_context.log.LogLine(QStringLiteral("ERROR: ") + e.text());
        }
        // quiet leaves out just this success message; the error message above and the undefined
        // multi-use messages still appear.
        if (uploaded && !quiet)
            message(QStringLiteral("OK, Uploaded"));
        return Report([this, uploaded, modNumber] { emit uploadFinished(uploaded, modNumber); });
    });
}

// The pipeline. The package is built before the server is touched, so that a mod that cannot
// be packed changes nothing there; the catalogue, which players act on, changes only after the
// archive and every file of the mod are in place.
void ModPublisher::publish(net::FtpConnection &ftp, const PublishForm &form, const QString &uploadFolder)
{
    const QString &n = form.modNumber;
    const QString admin = adminPath(m_context);
    step(QStringLiteral("Step 2"));
    removeFileQuietly(adminPath(m_context, QStringLiteral("MultiUse")) + QLatin1Char('/') + fileName(n, ".inf"));

    step(QStringLiteral("Step 2cc"));
    // Taken once, so that the info file and the catalogue line carry the same stamp however long
    // the upload takes.
    const QString stamp = uploadStamp();

    step(QStringLiteral("Step 2d"));
    // A run that was cut short may have left its folder behind; the package starts from an empty
    // one.
    support::removeConfined({admin, QStringLiteral("Upload")});
    QDir().mkpath(uploadFolder);

    ModPackage package;
    package.modNumber = n;
    package.modsFolder = QDir::cleanPath(QDir::fromNativeSeparators(form.modsFolder.trimmed()));
    if (!form.secondModsFolder.trimmed().isEmpty())
        package.secondModsFolder = QDir::cleanPath(QDir::fromNativeSeparators(form.secondModsFolder.trimmed()));
    package.info = {form.uploader, form.developer, form.developerLink, form.videoLink, stamp};

    step(QStringLiteral("Step 11"));
    // Must come before the archive is written, since it fills in breConfigFolder and
    // optionTemplate of the package. Its result names the file Step 11i sends to the server.
    const OptionTemplateUpload options = prepareOptionTemplate(form, package);

    step(QStringLiteral("Step 12 d"));
    // A copy, because the check may add names to it. The extended list decides which files are
    // left out of INF_FILES, goes to the page and is saved as deff.txt at the end.
    QStringList multiUseList = form.multiUseList;
    // For a single-category mod the search for undeclared shared files is off, but its list is
    // still saved and names already on the multi-use list still count.
    const PackageFileLists lists = BuildPackageFileLists(
        package, adminPath(m_context, QStringLiteral("MultiUse")), multiUseList, !form.singleCategory);
    for (const QString &name : lists.undefinedMultiUse)
        message(UndefinedMultiUseMessage(name));
    if (!lists.undefinedMultiUse.isEmpty())
        onUi([this, multiUseList] { emit multiUseListChanged(multiUseList); });

    step(QStringLiteral("Step 12 z"));
    const QString archive = WritePackageArchive(package, lists, uploadFolder);

    step(QStringLiteral("Step 2a"));
    openServer();
    const net::WriteLog log = writeLog();

    step(QStringLiteral("Step 2b"));
    {
        // The number was reserved at the category choice; a kept or loaded number may lie above
        // a counter that another server copy brought back. The program and game versions are
        // those of the "SERVER Settings" page.
        QList<std::pair<int, QString>> versions;
        if (!form.programVersion.isEmpty())
            versions.append({core::ProgramVersionLine, form.programVersion});
        if (!form.gameVersion.isEmpty())
            versions.append({core::GameVersionLine, form.gameVersion});
        // Held for the counter and the versions alone; the block ends here so that the lock is not
        // kept during the long uploads.
        net::ServerLock lock(ftp, log, m_lockTiming);
        // Ignores the current counter: for mod 135 a counter of 130 becomes 135, while one of 140
        // stays, because raiseCounter never lowers it.
        const auto atLeastTheNumber = [value = numberValue(n)](qint64) { return value; };
        raiseCounter(ftp, atLeastTheNumber, versions);
    }

    step(QStringLiteral("Step 5b"));
    // WritePackageArchive has written this file from package.info, so the server's copy equals the
    // one inside the archive.
    const QString description = uploadFolder + QStringLiteral("/INF_INFO/") + fileName(n, ".inf");
    net::putAtomically(ftp, description, fileName(n, ".inf"), log);

    step(QStringLiteral("Step 10b"));
    std::array<QString, 3> picturePaths;
    for (int i = 0; i < 3; ++i) {
        const QString picked = form.pictures[i];
        // Pictures keep their slot. With slot 1 empty, mod 135 sends 135-0.jpg and 135-2.jpg, and
        // picturePaths[1] stays empty in the template.
        if (picked.isEmpty())
            continue;
        const QString name = n + QStringLiteral("-%1.jpg").arg(i);
        const QString copy = adminPath(m_context, QStringLiteral("TemplatesIMG")) + QLatin1Char('/') + name;
        // A picture from a loaded template may be this very copy, since templates store the
        // copies' paths; copying it onto itself is skipped. A copy that does not exist yet has an
        // empty canonical path and so differs from any existing picture.
        if (QFileInfo(picked).canonicalFilePath() != QFileInfo(copy).canonicalFilePath())
            support::copyFileReplacing(picked, copy);
        net::putAtomically(ftp, copy, name, log);
        picturePaths[i] = QDir::toNativeSeparators(copy);
    }

    step(QStringLiteral("Step 11i"));
    if (options.upload.isEmpty()) {
        // No options: an older definition on the server would offer options whose files this
        // package no longer carries.
        if (ftp.size(fileName(n, ".opt3")) >= 0)
            net::removeFile(ftp, fileName(n, ".opt3"));
    } else {
        net::putAtomically(ftp, options.upload, fileName(n, ".opt3"), log);
    }

    // The .inc file is optional: without a local one nothing is sent and the upload goes on.
    const QString incompatible
        = support::resolveCaseInsensitive(admin, QStringLiteral("Templates/") + fileName(n, ".inc"));
    if (QFileInfo(incompatible).isFile())
        net::putAtomically(ftp, incompatible, fileName(n, ".inc"), log);

    step(QStringLiteral("Step 13"));
    net::putAtomically(ftp, archive, fileName(n, ".zip"), log);

    step(QStringLiteral("Step 14"));
    {
        // One lock spans the catalogue, the server log and the reset list, so no other holder of
        // the lock can change them in between.
        net::ServerLock lock(ftp, log, m_lockTiming);
        net::updateServerFile(ftp, CatalogueName, admin + QLatin1Char('/') + CatalogueName,
            CatalogueChange(n, CatalogueLine(form.modName, n, form.category, stamp, *form.optional)), log);
        step(QStringLiteral("Step 14a"));
        WriteServerLog(
            ftp, admin + QLatin1Char('/') + QLatin1String(ServerLogFileName), form.logText, QDate::currentDate(), log);
        if (form.resetCommand) {
            step(QStringLiteral("Step 14d"));
            // The key is the XVM variant when one is given, otherwise the mod's own number.
            addResetLine(ftp, form.resetXvmVariant.isEmpty() ? n : form.resetXvmVariant);
        }
    }

    step(QStringLiteral("Step 15"));
    // Records the form so that LoadTemplate can fill the page again. The folders are stored as
    // entered, but the pictures point to the copies in TemplatesIMG, so they do not depend on the
    // picked originals.
    options::PublishTemplate publishTemplate;
    publishTemplate.modName = form.modName;
    publishTemplate.uploader = form.uploader;
    publishTemplate.developer = form.developer;
    publishTemplate.developerLink = form.developerLink;
    publishTemplate.videoLink = form.videoLink;
    publishTemplate.modsFolder = form.modsFolder;
    publishTemplate.secondModsFolder = form.secondModsFolder;
    publishTemplate.modNumber = n;
    publishTemplate.category = form.category;
    publishTemplate.optional = *form.optional;
    publishTemplate.previewPictures = picturePaths;
    publishTemplate.opensXvmWindow = form.opensXvmWindow;
    publishTemplate.notXvmCompatible = form.notXvmCompatible;
    const QString templatePath
        = adminPath(m_context, QStringLiteral("Templates")) + QLatin1Char('/') + fileName(n, ".amt");
    publishTemplate.save(templatePath);
    // loadTemplate fetches this server copy when the computer has no local one.
    net::putAtomically(ftp, templatePath, fileName(n, ".amt"), log);

    step(QStringLiteral("Step 16 Finish"));
    // Replaces the list Upload saved at the start, now with the names the check added. An upload
    // that fails earlier leaves the operator's own list in place.
    support::TextFile::write(admin + QStringLiteral("/deff.txt"), multiUseList, support::TextEncoding::Ansi);
}

// The options definition the package carries and the server gets: the mod's own with "with
// Options"; without, only a definition that carries an XVM marker, made afresh.
ModPublisher::OptionTemplateUpload ModPublisher::prepareOptionTemplate(const PublishForm &form, ModPackage &package)
{
    const QString &n = form.modNumber;
    const QString path
        = support::resolveCaseInsensitive(adminPath(m_context), QStringLiteral("Templates/") + fileName(n, ".opt3"));
    if (!QFileInfo(path).isFile())
        return {};
    OptionTemplateUpload result;
    // An unset choice counts as "without Options".
    if (form.withOptions.value_or(false)) {
        options::OptionDefinition definition = options::OptionDefinition::load(path);
        if (form.notXvmCompatible)
            definition.setLine(options::XvmFlagLine, options::NotXvmCompatibleFlag);
        definition.save(path);
        // The replacement files are looked for beside the mods folder: D:/Mod/mods gives
        // D:/Mod/BreConfig. The path must not end in a slash, or absolutePath would name the mods
        // folder itself; publish has cleaned it with cleanPath.
        const QString breConfig = support::resolveCaseInsensitive(
            QFileInfo(package.modsFolder).absolutePath(), QStringLiteral("BreConfig"));
        if (QFileInfo(breConfig).isDir())
            package.breConfigFolder = breConfig;
        package.optionTemplate = path;
        result.upload = path;
        return result;
    }
    // The definition has one line for the marker, so "not compatible" wins when both are set.
    QString flag;
    if (form.notXvmCompatible)
        flag = options::NotXvmCompatibleFlag;
    else if (form.opensXvmWindow)
        flag = options::OpenXvmFlag;
    // No marker is wanted: the empty result makes Step 11i remove a definition that is still on
    // the server.
    if (flag.isEmpty())
        return {};
    // Saving this under the same path replaces the local definition, so the options it held before
    // are no longer in it.
    options::OptionDefinition definition = options::OptionDefinition::create(options::FlagOnlyLineCount);
    definition.setLine(options::XvmFlagLine, flag);
    definition.save(path);
    package.optionTemplate = path;
    result.upload = path;
    return result;
}

// A reset line for players' saved choices of key; the list starts with "XXX,Blank".
void ModPublisher::addResetLine(net::FtpConnection &ftp, const QString &key)
{
    // Built once, outside the lambda, so that a second run of the edit looks for the same line and
    // does not add it again. For mod 135 it reads "135," followed by the date and time. The caller
    // must hold the server lock.
    const QString line = key + QLatin1Char(',') + resetStamp();
    net::updateServerFile(
        ftp, ConfigResetListName, adminPath(m_context) + QLatin1Char('/') + ConfigResetListName,
        [line](QStringList &lines) {
            if (lines.isEmpty())
                lines.append(QStringLiteral("XXX,Blank"));
            if (!lines.contains(line))
                lines.append(line);
        },
        writeLog());
}

// Works in the reverse order of publish: the catalogue line goes first, so that players are no
// longer offered the mod while its files disappear. The outcome comes through deleteFinished, also
// when the action could not start; an invalid number is answered with a message alone.
void ModPublisher::DeleteMod(const QString &modNumber, LogCategory logCategory, const QString &logText)
{
    if (!library::isModNumber(modNumber)) {
        m_context.prompter.message(QStringLiteral("No ID"));
        return;
    }
    removeFileQuietly(
        adminPath(m_context, QStringLiteral("MultiUse")) + QLatin1Char('/') + fileName(modNumber, ".inf"));
    const bool started
        = start(QStringLiteral("DeleteMod"), [this, modNumber, logCategory, logText](net::FtpConnection &ftp) {
              bool deleted = false;
              try {
                  openServer();
                  const net::WriteLog log = writeLog();
                  const QString admin = adminPath(m_context);
                  {
                      net::ServerLock lock(ftp, log, m_lockTiming);
                      net::updateServerFile(ftp, CatalogueName, admin + QLatin1Char('/') + CatalogueName,
                          CatalogueChange(modNumber, {}), log);
                  }
                  for (const QString &suffix : {QStringLiteral("-0.jpg"), QStringLiteral("-1.jpg"),
                           QStringLiteral("-2.jpg"), QStringLiteral(".zip"), QStringLiteral(".opt3")}) {
                      // A negative size means that the file is absent. Not every mod has three
                      // pictures or options, so a missing file is passed over instead of ending
                      // the deletion.
                      if (ftp.size(modNumber + suffix) >= 0)
                          net::removeFile(ftp, modNumber + suffix);
                  }
                  try {
                      net::removeFile(ftp, fileName(modNumber, ".mp3"));
                  } catch (const Error &) {
                      // Most mods have no sound preview.
                  }
                  // With category None no entry is written; otherwise the lock is taken anew, as
                  // it was not held while the files were removed.
                  if (logCategory != LogCategory::None) {
                      net::ServerLock lock(ftp, log, m_lockTiming);
                      WriteServerLog(ftp, admin + QLatin1Char('/') + QLatin1String(ServerLogFileName), logText,
                          QDate::currentDate(), log);
                  }
                  deleted = true;
              } catch (const Error &e) {
                  m_context.log.LogLine(
                      QStringLiteral("ERROR: Deleting mod ") + modNumber + QStringLiteral(": ") + e.text());
                  message(e.text());
              }
              if (deleted)
                  message(QStringLiteral("OK, Deleted"));
              return Report([this, deleted, modNumber] { emit deleteFinished(deleted, modNumber); });
          });
    if (!started)
        emit deleteFinished(false, modNumber);
}

void ModPublisher::ReplaceSound(const QString &modNumber, const QString &file)
{
    // The number becomes part of a server file name, so it is checked before any work starts.
    if (!library::isModNumber(modNumber)) {
        m_context.prompter.message(QStringLiteral("No ID"));
        return;
    }
    if (file.isEmpty())
        return;
    start(QStringLiteral("ReplaceSound"), [this, modNumber, file](net::FtpConnection &ftp) {
        try {
            openServer();
            // The file is stored under the mod's number whatever its own name was, so a new sound
            // takes the place of the old one.
            net::putAtomically(ftp, file, fileName(modNumber, ".mp3"), writeLog());
            message(QStringLiteral("OK... uploaded as: ") + fileName(modNumber, ".mp3"));
        } catch (const Error &e) {
            message(e.text());
        }
        return Report();
    });
}

void ModPublisher::DeleteSound(const QString &modNumber)
{
    if (!library::isModNumber(modNumber)) {
        m_context.prompter.message(QStringLiteral("No ID"));
        return;
    }
    start(QStringLiteral("DeleteSound"), [this, modNumber](net::FtpConnection &ftp) {
        try {
            openServer();
            net::removeFile(ftp, fileName(modNumber, ".mp3"));
        } catch (const Error &) {
            // Nothing to delete is as good as deleted.
        }
        message(QStringLiteral("OK"));
        return Report();
    });
}

// Each way out emits templateLoaded, with no value when the number is invalid, the action cannot
// start or the loading fails, so a page waiting for it gets an answer.
void ModPublisher::LoadTemplate(const QString &modNumber)
{
    if (!library::isModNumber(modNumber)) {
        m_context.prompter.message(QStringLiteral("No ID"));
        emit templateLoaded(modNumber, std::nullopt);
        return;
    }
    const bool started = start(QStringLiteral("LoadTemplate"), [this, modNumber](net::FtpConnection &ftp) {
        std::optional<LoadedTemplate> loaded;
        try {
            loaded = loadTemplate(ftp, modNumber);
        } catch (const Error &e) {
            m_context.log.LogLine(
                QStringLiteral("ERROR: Template of mod ") + modNumber + QStringLiteral(": ") + e.text());
            message(e.text());
        }
        return Report([this, modNumber, loaded] { emit templateLoaded(modNumber, loaded); });
    });
    if (!started)
        emit templateLoaded(modNumber, std::nullopt);
}

// Prefers the local .amt file and asks the server for it just when there is none. Without a
// template there is no result; a missing .inc or deff.txt merely leaves its list unset.
std::optional<LoadedTemplate> ModPublisher::loadTemplate(net::FtpConnection &ftp, const QString &modNumber)
{
    const QString templates = adminPath(m_context, QStringLiteral("Templates"));
    const QString amt = support::resolveCaseInsensitive(templates, fileName(modNumber, ".amt"));
    // Notes that the download has opened the server already, so the sound check below need not do
    // it again.
    bool connected = false;
    if (!QFileInfo(amt).isFile()) {
        message(QStringLiteral("Template not found, trying downloading from Server..."));
        try {
            openServer();
            connected = true;
            // Asked before the download: a negative size tells a missing template from a failed
            // transfer, and otherwise the size is handed on to the download.
            const qint64 size = ftp.size(fileName(modNumber, ".amt"));
            if (size < 0) {
                message(QStringLiteral("Template File doesnt exists on Sevrer!!!"));
                return std::nullopt;
            }
            ftp.get(fileName(modNumber, ".amt"), amt, net::Download::text(size));
        } catch (const Error &e) {
            m_context.log.LogLine(QStringLiteral("ERROR: ") + e.text());
            message(QStringLiteral("Template DOWNLOAD ERROR!!!"));
            return std::nullopt;
        }
        message(QStringLiteral("Download OK, try again."));
    }
    LoadedTemplate loaded;
    loaded.uploadTemplate = options::PublishTemplate::load(amt);
    const QString inc = support::resolveCaseInsensitive(templates, fileName(modNumber, ".inc"));
    if (QFileInfo(inc).isFile())
        loaded.incompatibleMods = support::TextFile::read(inc).lines;
    const QString deff = support::resolveCaseInsensitive(adminPath(m_context), QStringLiteral("deff.txt"));
    if (QFileInfo(deff).isFile())
        loaded.multiUseList = support::TextFile::read(deff).lines;
    // Decided by whether the local definition file exists, not by anything stored in the template.
    loaded.withOptions = QFileInfo(support::resolveCaseInsensitive(templates, fileName(modNumber, ".opt3"))).isFile();
    try {
        if (!connected)
            openServer();
        // An empty sound file counts as none, just like a missing one.
        loaded.soundAvailable = ftp.size(fileName(modNumber, ".mp3")) > 0;
    } catch (const Error &e) {
        // The template is what the page needs; the sound note can wait for the next loading.
        m_context.log.LogLine(QStringLiteral("ERROR: ") + e.text());
    }
    return loaded;
}

} // namespace admin
