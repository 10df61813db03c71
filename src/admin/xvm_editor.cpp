/*
 * Edits the pages of XVM options kept as text files on the server, where each option is a block of
 * xvm::RecordLines lines. Load brings the page for m_set and m_page into m_text, ChooseOption
 * picks a block, ApplyChanges alters the text in memory only, and Upload sends it back. Deleting,
 * faking or moving an option goes through changeAndReload, which uploads at once and reads the
 * page again. Server work runs in jobs begun with start, and their Reports update the editor's
 * state. m_slots remembers what is to happen to the chosen option's two pictures.
 */
#include "admin/xvm_editor.h"

#include "core/app_context.h"
#include "net/ftp_connection.h"
#include "net/server_write.h"
#include "support/error.h"
#include "support/prompter.h"
#include "support/safe_path.h"
#include "support/win_path.h"

#include <QFile>
#include <QFileInfo>

namespace admin {

using support::Error;

namespace {

const QString NoSetMessage = QStringLiteral("XVM Config not selected?");
const QString OldSettingsName = QStringLiteral("xvmsettings.txt");
const std::array<QString, 2> PreviewNames = {QStringLiteral("DL1PIC.jpg"), QStringLiteral("DL2PIC.jpg")};
constexpr int PageNameLines = 35; // fewer lines than this get 35 empty lines appended

QString pageDigit(int page)
{
    // Page 1 carries no digit: for a set "abc" the working copy is tempxvmabc.txt on page 1 and
    // tempxvm2abc.txt on page 2.
    return page == 1 ? QString() : QString::number(page);
}

} // namespace

QString CheckXvmOptionForm(const XvmOptionForm &form)
{
    if (form.inputKind.isEmpty())
        return QStringLiteral("Missing: Edit or Radiogroup ?");
    if (form.target.isEmpty())
        return QStringLiteral("Missing: File to Edit ?");
    if (form.searchText.isEmpty())
        return QStringLiteral("Missing: Text to Edit ?");
    if (form.caption.isEmpty())
        return QStringLiteral("Missing: Name of Option ?");
    if (form.configSet.isEmpty())
        return QStringLiteral("Missing: XVM CONFIG ?");
    // A replacement equal to the search text would change nothing, so one such line refuses the
    // whole form.
    for (const QString &line : form.lines)
        if (line == form.searchText)
            return QStringLiteral("Not Possible: Text to edit is SAME = Text to replace");
    return {};
}

void FillFakePlaceholders(XvmOptionForm &form)
{
    form.inputKind = XvmInputKind;
    form.target = QStringLiteral("FAKEFILE");
    form.searchText = QStringLiteral("FAKENAME");
    form.names[0] = QStringLiteral("FAKEAA");
    form.lines[0] = QStringLiteral("FAKEBB");
    form.names[1] = QStringLiteral("FAKECC");
    form.lines[1] = QStringLiteral("FAKEDD");
}

QString PictureFileName(const QString &localFile)
{
    // Both separators are searched and the later one wins: "C:\pics/a.jpg" gives "a.jpg". Without
    // any separator both searches return -1, the cut starts at 0 and the whole string is kept.
    const qsizetype cut = std::max(localFile.lastIndexOf(QLatin1Char('/')), localFile.lastIndexOf(QLatin1Char('\\')));
    return localFile.mid(cut + 1);
}

QStringList XvmOptionCaptions(const QStringList &lines)
{
    QStringList captions;
    // Integer division leaves out an incomplete block at the end. ChooseOption limits its index by
    // this list, so a chosen option has all its lines in the text.
    for (qsizetype i = 0; i < lines.size() / xvm::RecordLines; ++i)
        captions.append(lines.at(i * xvm::RecordLines));
    return captions;
}

XvmEditor::XvmEditor(core::AppContext &context, QObject *parent)
    : ConsoleAction(context, parent)
{ }

XvmEditor::~XvmEditor()
{
    // Jobs hold this, so the object must not go away while one is running.
    waitUntilIdle();
}

void XvmEditor::chooseSet(const QString &set)
{
    m_set = set;
    emit stateChanged();
}

void XvmEditor::choosePage(int page)
{
    // Anything outside 1 to PageCount becomes 0, which means no page, and Load then does nothing.
    m_page = page >= 1 && page <= xvm::PageCount ? page : 0;
    // m_text still belongs to the page loaded before; uploading it now would write it over the
    // newly chosen page. A finished load allows uploading again.
    m_uploadAllowed = false;
    emit stateChanged();
}

QString XvmEditor::serverPageName() const
{
    return xvm::serverSettingsName(m_set, m_page);
}

// Resolved only: the worker makes the Admin folder (a failure there ends the action).
QString XvmEditor::workingCopy() const
{
    return support::resolveCaseInsensitive(
        m_context.DataDir, QStringLiteral("Admin/tempxvm") + pageDigit(m_page) + m_set + QStringLiteral(".txt"));
}

QString XvmEditor::categoryName() const
{
    return xvm::categoryFileName(m_set);
}

// The set names a server file and a local one.
bool XvmEditor::refuseWithoutSet()
{
    if (m_set.isEmpty()) {
        m_context.prompter.message(NoSetMessage);
        return true;
    }
    if (!support::isPlainFileName(m_set)) {
        m_context.prompter.message(QStringLiteral("Not usable as a file name: ") + m_set);
        return true;
    }
    return false;
}

XvmEditor::PageFiles XvmEditor::pageFiles() const
{
    // Names and encoding are taken together when an action starts, so a job keeps working on the
    // page it was started for even if another set or page is chosen meanwhile.
    return {serverPageName(), workingCopy(), m_encoding};
}

XvmEditor::LoadedPage XvmEditor::loadPage(net::FtpConnection &ftp, const PageFiles &files)
{
    AdminFolder(m_context);
    LoadedPage page;
    page.name = files.server;
    const QString &name = files.server;
    const QString &copy = files.copy;
    const qint64 size = ftp.size(name);
    if (size > 0) {
        ftp.get(name, copy, net::Download::text(size));
        page.file = support::TextFile::read(copy);
        page.found = true;
    } else {
        // With nothing on the server, a copy from an earlier load must not pass for the current
        // page. The result then has found false and no lines.
        QFile::remove(copy);
    }
    return page;
}

void XvmEditor::showLoaded(const LoadedPage &page)
{
    const QString name = page.name;
    if (!page.found)
        m_context.prompter.message(QStringLiteral("NO XVM Setting File found on Server... "));
    m_text = page.file.lines;
    // Kept so that a later upload writes the page in the encoding it was read in.
    m_encoding = page.file.encoding;
    if (page.found && m_text.size() < xvm::RecordLines)
        m_context.prompter.message(QStringLiteral("%1 holds no complete option (%2 lines, one option has %3).")
                                       .arg(name)
                                       .arg(m_text.size())
                                       .arg(xvm::RecordLines));
    // The new text may hold other options at the old positions, so the choice and the picture
    // states are dropped with it.
    m_chosen = -1;
    m_slots = {};
    // Allowed even when no file was found: the text is then empty, and options can be added and
    // uploaded as a new page.
    m_editAllowed = true;
    m_uploadAllowed = true;
    emit loaded(optionCaptions());
    emit stateChanged();
}

void XvmEditor::Load()
{
    if (busy() || m_page == 0 || refuseWithoutSet())
        return;
    start(QStringLiteral("LoadXvmSettings"), [this, files = pageFiles()](net::FtpConnection &ftp) {
        openServer();
        const LoadedPage page = loadPage(ftp, files);
        return Report([this, page] { showLoaded(page); });
    });
}

void XvmEditor::ChooseOption(int index)
{
    if (busy() || index < 0 || index >= optionCaptions().size())
        return;
    m_chosen = index;
    const XvmOptionForm record = xvm::XvmOptionRecord::fromLines(m_text, qsizetype(index) * xvm::RecordLines);
    m_slots = {XvmPictureSlot {XvmPictureSlot::State::Unchanged, record.picture1},
        XvmPictureSlot {XvmPictureSlot::State::Unchanged, record.picture2}};
    emit optionChosen(record);
    // Empties both picture boxes first, so the last option's pictures do not stay beside this one
    // if the download fails or finds nothing.
    for (int slot = 0; slot < 2; ++slot)
        emit pictureShown(slot, QString());
    emit stateChanged();

    const std::array<QString, 2> names = {record.picture1, record.picture2};
    start(QStringLiteral("XvmOptionPictures"), [this, names](net::FtpConnection &ftp) {
        std::array<QString, 2> shown;
        // The handler is outside the loop: an error with the first picture also ends the try for
        // the second, while a picture already fetched is still shown.
        try {
            openServer();
            for (int slot = 0; slot < 2; ++slot) {
                // A name from the server that is no plain file name counts as missing.
                if (!support::isPlainFileName(names[slot]))
                    continue;
                const qint64 size = ftp.size(names[slot]);
                if (size <= 0)
                    continue;
                const QString preview = AdminFile(m_context, PreviewNames[slot]);
                ftp.get(names[slot], preview, net::Download::file(size));
                shown[slot] = preview;
            }
        } catch (const Error &e) {
            // A picture that cannot be fetched leaves its box empty.
            logLine(QStringLiteral("ADMIN INFO: XVM option picture: ") + e.text());
        }
        return Report([this, shown] {
            for (int slot = 0; slot < 2; ++slot)
                if (!shown[slot].isEmpty())
                    emit pictureShown(slot, shown[slot]);
        });
    });
}

void XvmEditor::CleanInput()
{
    // With no option chosen, the next ApplyChanges adds a new option instead of overwriting one.
    m_chosen = -1;
    m_slots = {};
    emit stateChanged();
}

void XvmEditor::replacePicture(int slot, const QString &localFile)
{
    // Only noted here; the file is uploaded when ApplyChanges or SetToEnd takes the form. An empty
    // file name leaves the slot as it was.
    if (slot >= 0 && slot < 2 && !localFile.isEmpty())
        m_slots[size_t(slot)] = {XvmPictureSlot::State::Replaced, localFile};
}

void XvmEditor::removePicture(int slot)
{
    if (slot >= 0 && slot < 2)
        m_slots[size_t(slot)] = {XvmPictureSlot::State::Removed, QString()};
}

// Lines 0 to 29 of the record the form gives; the replaced pictures' files join uploads,
// picture 2 first.
QStringList XvmEditor::recordFields(const XvmOptionForm &form, QStringList &uploads) const
{
    XvmOptionForm record = form;
    // Whatever non-empty kind the form holds, the record stores XvmInputKind.
    record.inputKind = form.inputKind.isEmpty() ? QString() : XvmInputKind;
    std::array<QString, 2> pictures;
    for (int slot = 1; slot >= 0; --slot) {
        const XvmPictureSlot &s = m_slots[size_t(slot)];
        switch (s.state) {
        case XvmPictureSlot::State::Unchanged:
            pictures[slot] = s.name;
            break;
        case XvmPictureSlot::State::Replaced:
            // The record stores the bare file name, the same one uploadPictures uses on the
            // server, while uploads keeps the full local path to read from.
            pictures[slot] = PictureFileName(s.name);
            uploads.append(s.name);
            break;
        case XvmPictureSlot::State::Removed:
            // The name stays empty, which takes the picture out of the record; the file on the
            // server is not touched here.
            break;
        }
    }
    record.picture1 = pictures[0];
    record.picture2 = pictures[1];
    return record.fieldLines();
}

namespace {

QStringList newRecord(const QStringList &fields)
{
    QStringList record = fields;
    // A new record gets four filler lines, "RESERVE 7" to "RESERVE 10", after its fields. Options
    // are found by position alone, so each record needs its full number of lines.
    for (int reserve = 7; reserve <= 10; ++reserve)
        record.append(QStringLiteral("RESERVE %1").arg(reserve));
    return record;
}

// A replaced picture is uploaded under its file name into ServerRoot: it must be one.
QString refusedPicture(const QStringList &uploads)
{
    for (const QString &file : uploads)
        if (!support::isPlainFileName(PictureFileName(file)))
            return QStringLiteral("Not usable as a picture name: ") + PictureFileName(file);
    return {};
}

} // namespace

std::optional<QStringList> XvmEditor::checkedRecordFields(const XvmOptionForm &form, QStringList &uploads) const
{
    QString refusal = CheckXvmOptionForm(form);
    QStringList fields;
    if (refusal.isEmpty()) {
        // The picture names are checked only after a valid form has filled uploads. On a refusal
        // uploads may already hold entries, so callers must stop when they get nullopt.
        fields = recordFields(form, uploads);
        refusal = refusedPicture(uploads);
    }
    if (!refusal.isEmpty()) {
        m_context.prompter.message(refusal);
        return std::nullopt;
    }
    return fields;
}

void XvmEditor::uploadPictures(net::FtpConnection &ftp, const QStringList &files)
{
    for (const QString &file : files)
        net::putAtomically(ftp, file, PictureFileName(file), writeLog());
}

bool XvmEditor::ApplyChanges(const XvmOptionForm &form)
{
    if (busy() || !m_editAllowed)
        return false;
    QStringList uploads;
    const std::optional<QStringList> checked = checkedRecordFields(form, uploads);
    if (!checked)
        return false;
    const QStringList &fields = *checked;
    // Taken before the job starts, because the job needs it for its message.
    const bool added = m_chosen < 0;
    // The job sends only the pictures; the changed text stays in memory until Upload or another
    // action that writes the page.
    const bool started = start(QStringLiteral("ApplyXvmOption"), [this, uploads, added](net::FtpConnection &ftp) {
        if (!uploads.isEmpty()) {
            openServer();
            uploadPictures(ftp, uploads);
        }
        message(added ? QStringLiteral("ADD NEW OPTION OK") : QStringLiteral("SAVE CHANGES OK"));
        return Report();
    });
    // m_text is changed only once the job has started, so a refused start leaves the text as it
    // was.
    if (!started)
        return false;
    if (added) {
        // m_chosen stays below zero, so applying the form again adds one more option.
        m_text.append(newRecord(fields));
        m_slots = {};
    } else {
        const qsizetype begin = qsizetype(m_chosen) * xvm::RecordLines;
        // Only the form's lines are overwritten; lines of the block beyond them keep their old
        // contents.
        for (int offset = 0; offset < fields.size(); ++offset)
            m_text[begin + offset] = fields.at(offset);
        m_slots = {XvmPictureSlot {XvmPictureSlot::State::Unchanged, fields.at(25)},
            XvmPictureSlot {XvmPictureSlot::State::Unchanged, fields.at(26)}};
    }
    return true;
}

void XvmEditor::uploadPage(net::FtpConnection &ftp, const PageFiles &files, const QStringList &text)
{
    AdminFolder(m_context);
    // The text is written to the working copy first, and that file is what gets uploaded; the
    // Admin folder has to exist by then.
    support::TextFile::write(files.copy, text, files.encoding);
    net::putAtomically(ftp, files.copy, files.server, writeLog());
    message(QStringLiteral("OK"));
}

void XvmEditor::Upload()
{
    if (busy() || !m_uploadAllowed || refuseWithoutSet())
        return;
    // The job gets its own copy of the text and does not read m_text while it runs.
    const QStringList text = m_text;
    start(QStringLiteral("UploadXvmSettings"), [this, text, files = pageFiles()](net::FtpConnection &ftp) {
        openServer();
        uploadPage(ftp, files, text);
        return Report();
    });
}

void XvmEditor::changeAndReload(const QString &name, const QStringList &text, const QStringList &pictures)
{
    const bool started = start(name, [this, text, pictures, files = pageFiles()](net::FtpConnection &ftp) {
        openServer();
        // Pictures go up before the page, so an error there ends the job before the page names a
        // picture that is missing. Loading the page again at the end shows what the server now
        // holds.
        uploadPictures(ftp, pictures);
        uploadPage(ftp, files, text);
        const LoadedPage page = loadPage(ftp, files);
        return Report([this, page] { showLoaded(page); });
    });
    if (started) {
        // Taken over only when the job started, so a refused start keeps both text and choice. The
        // Report later replaces this text with the page as read back.
        m_text = text;
        m_chosen = -1;
        emit stateChanged();
    }
}

void XvmEditor::DeleteOption()
{
    if (busy() || m_chosen < 0 || refuseWithoutSet())
        return;
    QStringList text = m_text;
    const qsizetype begin = qsizetype(m_chosen) * xvm::RecordLines;
    // The length is limited to the lines left after begin, so the removal cannot reach past the
    // end of the text.
    text.remove(begin, std::min<qsizetype>(xvm::RecordLines, text.size() - begin));
    changeAndReload(QStringLiteral("DeleteXvmOption"), text, {});
}

void XvmEditor::ReplaceWithFake()
{
    if (busy() || m_chosen < 0 || refuseWithoutSet())
        return;
    QStringList text = m_text;
    const qsizetype begin = qsizetype(m_chosen) * xvm::RecordLines;
    // Every line of the block is overwritten but none is removed, so the options after it keep
    // their positions, unlike with DeleteOption.
    for (int offset = 0; offset < xvm::RecordLines; ++offset)
        text[begin + offset] = xvm::FakeCaption;
    changeAndReload(QStringLiteral("FakeXvmOption"), text, {});
}

bool XvmEditor::SetToEnd(const XvmOptionForm &form)
{
    if (busy() || m_chosen < 0 || refuseWithoutSet())
        return false;
    // Checked before the record leaves the text, so that a refusal loses nothing.
    QStringList uploads;
    const std::optional<QStringList> fields = checkedRecordFields(form, uploads);
    if (!fields)
        return false;
    QStringList text = m_text;
    // Taking the block out before appending keeps the option from appearing twice: moving the
    // first of A, B, C gives B, C, A, with A holding the form's values.
    text.remove(qsizetype(m_chosen) * xvm::RecordLines, xvm::RecordLines);
    text.append(newRecord(*fields));
    // Cleared only after checkedRecordFields has read the picture states into the record and
    // uploads.
    m_slots = {};
    changeAndReload(QStringLiteral("MoveXvmOptionToEnd"), text, uploads);
    return true;
}

void XvmEditor::DeleteAll()
{
    // Like every entry of the option list's menu, it needs a chosen option.
    if (busy() || m_chosen < 0)
        return;
    if (m_context.prompter.askWithButtons(QStringLiteral("Sure? DELETE ALL XVM from SERVER ??"),
            support::Prompter::Kind::Confirmation, support::Prompter::YesButton | support::Prompter::NoButton, {}, {})
        != support::Prompter::Yes)
        return;
    // Tests the set without the messages of refuseWithoutSet: the deletion does not need a set,
    // only the reload after it does.
    const bool reload = m_page > 0 && !m_set.isEmpty() && support::isPlainFileName(m_set);
    const PageFiles files = reload ? pageFiles() : PageFiles();
    start(QStringLiteral("DeleteAllXvm"), [this, reload, files](net::FtpConnection &ftp) {
        openServer();
        // A size of 0 counts as present here, so an empty file is removed too.
        if (ftp.size(OldSettingsName) >= 0)
            net::removeFile(ftp, OldSettingsName);
        message(QStringLiteral("Deleted! Refresh now...."));
        if (!reload)
            return Report();
        const LoadedPage page = loadPage(ftp, files);
        return Report([this, page] { showLoaded(page); });
    });
}

void XvmEditor::LoadPageNames()
{
    if (busy() || refuseWithoutSet())
        return;
    start(QStringLiteral("LoadXvmPageNames"), [this, name = categoryName()](net::FtpConnection &ftp) {
        openServer();
        const QString copy = AdminFile(m_context, name);
        const qint64 size = ftp.size(name);
        // An empty file is treated like a missing one: a message is given, and pageNamesLoaded is
        // not emitted.
        if (size <= 0) {
            message(QStringLiteral("No page names on the server yet: ") + name);
            return Report();
        }
        ftp.get(name, copy, net::Download::text(size));
        const QStringList lines = support::TextFile::read(copy).lines;
        return Report([this, lines] { emit pageNamesLoaded(lines); });
    });
}

void XvmEditor::SavePageNames(QStringList lines)
{
    if (busy() || refuseWithoutSet())
        return;
    // The 35 lines are added, not filled up to: 10 names become 45 lines, while a list of 35 or
    // more is left as it is.
    if (lines.size() < PageNameLines)
        lines.append(QStringList(PageNameLines, QString()));
    start(QStringLiteral("SaveXvmPageNames"), [this, lines, name = categoryName()](net::FtpConnection &ftp) {
        const QString copy = AdminFile(m_context, name);
        support::TextFile::write(copy, lines, support::TextEncoding::Ansi);
        openServer();
        net::putAtomically(ftp, copy, name, writeLog());
        message(QStringLiteral("OK, uploaded"));
        return Report([this] { emit pageNamesSaved(); });
    });
}

void XvmEditor::DeleteConfig()
{
    if (busy() || refuseWithoutSet())
        return;
    // Removes the set's page name file, the one that LoadPageNames and SavePageNames use; the
    // loaded text and the choice are left alone.
    start(QStringLiteral("DeleteXvmConfig"), [this, name = categoryName()](net::FtpConnection &ftp) {
        openServer();
        if (ftp.size(name) > 0)
            net::removeFile(ftp, name);
        message(QStringLiteral("OK deleted on Server"));
        return Report();
    });
}

} // namespace admin
