/*
 * Lets a publisher edit one mod's option definition, its replacement files and its option
 * pictures. The calls build on each other: open() takes the mod, show() loads or creates the
 * template, then selectOption() and selectAlternative() choose the block that save() and the file
 * and picture actions work on. A call made too early returns an empty or false result. Edits live
 * in m_definition until save() writes the whole file. Server changes first need connectMain() and
 * then run through writeOnServer(), which also updates the signed index.
 */
#include "options/option_editor.h"

#include "core/app_context.h"
#include "core/server_link.h"
#include "core/server_worker.h"
#include "library/mod_record.h"
#include "net/server_write.h"
#include "support/error.h"
#include "support/prompter.h"
#include "support/win_path.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <exception>

namespace options {

namespace {

// A whole number within [0, count), else nullopt.
std::optional<int> position(const QString &text, int count)
{
    bool ok = false;
    const int value = text.toInt(&ok);
    if (!ok || value < 0 || value >= count)
        return std::nullopt;
    return value;
}

} // namespace

// Rows count from 0 here, while the line functions count modifications from 1. An action outside 0
// to 2, such as "7", becomes 0, but an input kind of "7" becomes nullopt, so the window can tell
// it from a real choice. Preselection accepts 0 to 10, hence the count of AlternativeCount + 1.
EditorBlock EditorFields(const OptionDefinition &definition, int o, int k)
{
    const OptionBlock block = definition.block(o, k);
    EditorBlock fields;
    fields.title = block.title;
    fields.inputKind = position(block.inputKind, InputKindCount);
    fields.name = block.name;
    for (int m = 0; m < ModificationCount; ++m) {
        const OptionModification &modification = block.modifications.at(m);
        fields.rows.at(m) = {position(modification.action, ActionCount).value_or(0), modification.newValue,
            modification.target, modification.lineNumber};
    }
    fields.preselection = position(block.preselection, AlternativeCount + 1);
    return fields;
}

// A number left at nullopt is saved as its default, "1" for the input kind and "0" for the
// preselection, so the unreadable text from the loaded file is not kept.
OptionBlock SavedBlock(const EditorBlock &fields)
{
    OptionBlock block;
    block.title = fields.title;
    block.inputKind = QString::number(fields.inputKind.value_or(1));
    block.name = fields.name;
    for (int m = 0; m < ModificationCount; ++m) {
        const EditorRow &row = fields.rows.at(m);
        block.modifications.at(m) = {QString::number(row.action), row.newValue, row.target, row.lineNumber};
    }
    block.preselection = QString::number(fields.preselection.value_or(0));
    return block;
}

OptionEditor::OptionEditor(core::AppContext &context)
    : m_context(context)
{ }

// The two refusals return before a member changes, so the mod edited until then stays in place.
// After them the state is cleared before the folders are made.
bool OptionEditor::open(const EditedMod &mod)
{
    if (!library::isModNumber(mod.modNumber)) {
        m_context.prompter.message(QStringLiteral("No ID"));
        return false;
    }
    // Without a published folder BreConfig would land in the program's working folder.
    const QString folder = QDir::cleanPath(QDir::fromNativeSeparators(mod.modsFolder.trimmed()));
    // cleanPath() turns a path such as "./" into ".", so that form is tested beside the empty one.
    if (folder.isEmpty() || folder == QLatin1String(".") || !QFileInfo(folder).isAbsolute()) {
        m_context.prompter.message(QStringLiteral("NO mods / res_mods Folder!"));
        return false;
    }
    m_mod = mod;
    m_mod.modsFolder = folder;
    // Blocks save() and selectOption() until show() has loaded the new mod's definition.
    m_opened = false;
    // Another mod's choice must never be saved into this one.
    m_option = 0;
    m_alternative = 0;
    m_definition = OptionDefinition();
    try {
        support::makePathCaseInsensitive(workingRoot(), QStringLiteral("BreConfig/F2R"));
        support::makePathCaseInsensitive(workingRoot(), QStringLiteral("BreConfig/S2R"));
    } catch (const support::Error &e) {
        m_context.prompter.message(e.text(), support::Prompter::Kind::Error);
        return false;
    }
    return true;
}

// The parent of the published folder: D:/work/mods gives D:/work. This relies on open() having
// cleaned the path, because with a trailing slash absolutePath() would return the mods folder
// itself.
QString OptionEditor::workingRoot() const
{
    return QFileInfo(m_mod.modsFolder).absolutePath();
}

// Creates the folder when needed, which can fail with support::Error, so callers of this and of
// templatePath() stay inside their try blocks.
QString OptionEditor::templatesFolder() const
{
    return support::makePathCaseInsensitive(m_context.DataDir, QStringLiteral("Admin/Templates"));
}

QString OptionEditor::templatePath() const
{
    return templatesFolder() + QLatin1Char('/') + m_mod.modNumber + QStringLiteral(".opt3");
}

QString OptionEditor::pictureName() const
{
    return OptionPictureName(m_mod.modNumber, m_option, m_alternative);
}

std::optional<OptionEditor::Shown> OptionEditor::show()
{
    if (m_mod.modNumber.isEmpty()) // open() has not taken a mod
        return std::nullopt;
    try {
        const QString path = templatePath();
        if (QFileInfo::exists(path)) {
            // Reads the file afresh on each call, so changes held only in memory are dropped.
            m_definition = OptionDefinition::load(path);
        } else {
            m_definition = OptionDefinition::create();
            m_definition.setLine(0, EnabledState);
            m_definition.save(path);
        }
    } catch (const support::Error &e) {
        m_context.prompter.message(e.text(), support::Prompter::Kind::Error);
        return std::nullopt;
    }
    m_opened = true;
    return Shown {m_definition.enabled(),
        QStringLiteral("YOU EDIT: ") + m_mod.modNumber + QStringLiteral(".opt3    /    ") + m_mod.modName};
}

QString OptionEditor::selectOption(int o)
{
    // Before a mod is open there is no file to write and no folder for replacement files.
    if (!opened() || o < 1 || o > OptionCount)
        return {};
    m_option = o;
    // The old alternative belonged to the previous option; keeping it would let save() write the
    // fields still on screen into the new option's block.
    m_alternative = 0;
    return m_definition.block(o, 1).title;
}

EditorBlock OptionEditor::selectAlternative(int k)
{
    // A nonzero m_option implies a loaded definition, since open() clears it and selectOption()
    // sets it only once opened. In the same way a nonzero m_alternative implies an option, which
    // is why the methods below test just that.
    if (m_option == 0 || k < 1 || k > AlternativeCount)
        return {};
    m_alternative = k;
    return EditorFields(m_definition, m_option, k);
}

QString OptionEditor::picturePath() const
{
    if (m_alternative == 0)
        return {};
    const QString path
        = support::resolveCaseInsensitive(m_context.DataDir, QStringLiteral("Admin/TemplatesIMG/") + pictureName());
    return QFileInfo(path).isFile() ? path : QString();
}

bool OptionEditor::save(bool enabled, const EditorBlock &fields)
{
    if (!opened())
        return false;
    try {
        m_definition.setLine(0, enabled ? EnabledState : DisabledState);
        // Without a chosen alternative the fields are ignored and just the state line changes. The
        // block enters m_definition before the write, so after a failed write it is still there
        // and goes out with the next successful save.
        if (m_option != 0 && m_alternative != 0)
            m_definition.setBlock(m_option, m_alternative, SavedBlock(fields));
        m_definition.save(templatePath());
    } catch (const support::Error &e) {
        m_context.prompter.message(e.text(), support::Prompter::Kind::Error);
        return false;
    }
    m_context.prompter.message(QStringLiteral(" OK saved "));
    return true;
}

std::optional<QString> OptionEditor::pickReplacementFile(int m)
{
    if (m_alternative == 0 || m < 1 || m > ModificationCount)
        return std::nullopt;
    const QString picked = m_context.prompter.openFile(QStringLiteral("Replacement file"), QString());
    if (picked.isEmpty())
        return std::nullopt;
    const QString fileName = QFileInfo(picked).fileName();
    try {
        // Checked first, so that a file that cannot be read does not cost the one in place.
        QFile source(picked);
        if (!source.open(QIODevice::ReadOnly))
            throw support::Error(picked + QStringLiteral(": ") + source.errorString());
        source.close();
        support::makePathCaseInsensitive(workingRoot(), QStringLiteral("BreConfig/S2R"));
        const QString relative = QDir::fromNativeSeparators(ReplacementFolder(m_option, m_alternative, m));
        const QString existing = support::resolveCaseInsensitive(workingRoot(), relative);
        // The early return also requires the picked file to be the folder's sole entry, hidden
        // ones included. With other files beside it the swap below runs and leaves only the picked
        // one.
        const QFileInfo inPlace(existing + QLatin1Char('/') + fileName);
        // The field's file picked again: nothing changes.
        if (inPlace.isFile() && inPlace.canonicalFilePath() == QFileInfo(picked).canonicalFilePath()
            && QDir(existing).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).size() == 1)
            return ReplacementFileValue(m_option, m_alternative, m, fileName);
        // The new file comes in beside the folder first: the pick may be a file inside it.
        const QString staging = existing + QStringLiteral(".varnok-new");
        // A staging folder left by an interrupted attempt would carry its old files into the new
        // folder.
        if (QFileInfo(staging).isDir() && !QDir(staging).removeRecursively())
            throw support::Error(QStringLiteral("Cannot remove ") + staging);
        if (!QDir().mkpath(staging))
            throw support::Error(QStringLiteral("Cannot create ") + staging);
        support::copyFileReplacing(picked, staging + QLatin1Char('/') + fileName);
        // The old folder goes only after the copy is complete, so a failed copy leaves it
        // untouched. It must be gone before the rename, which needs the name free.
        if (QFileInfo(existing).isDir() && !QDir(existing).removeRecursively())
            throw support::Error(QStringLiteral("Cannot remove ") + existing);
        if (!QDir().rename(staging, existing))
            throw support::Error(QStringLiteral("Cannot rename %1 to %2").arg(staging, existing));
    } catch (const support::Error &e) {
        m_context.prompter.message(e.text(), support::Prompter::Kind::Error);
        return picked;
    }
    return ReplacementFileValue(m_option, m_alternative, m, fileName);
}

bool OptionEditor::connectMain()
{
    return m_context.connections.main().isConnected() || core::ConnectMain(m_context, net::FallbackVariant::FV);
}

bool OptionEditor::addPicture()
{
    if (m_alternative == 0)
        return false;
    const QString picked = m_context.prompter.openFile(QStringLiteral("Option picture"), QStringLiteral("*.jpg"));
    // The picker comes first, so cancelling it opens no connection, and a failed connection leaves
    // the local picture as it was.
    if (picked.isEmpty() || !connectMain())
        return false;
    try {
        const QString copy = support::makePathCaseInsensitive(m_context.DataDir, QStringLiteral("Admin/TemplatesIMG"))
            + QLatin1Char('/') + pictureName();
        // The upload reads this local copy, not the picked file. If the upload fails, the new
        // local picture stays.
        support::copyFileReplacing(picked, copy);
        writeOnServer([&](net::FtpConnection &ftp) {
            net::putAtomically(ftp, copy, pictureName(), [this](const QString &line) { m_context.log.LogLine(line); });
        });
    } catch (const support::Error &e) {
        m_context.prompter.message(e.text(), support::Prompter::Kind::Error);
        return false;
    }
    return true;
}

bool OptionEditor::removePicture()
{
    if (m_alternative == 0 || !connectMain())
        return false;
    try {
        // The local picture goes first; when it cannot be deleted, the server is not touched. A
        // missing local picture is no error, and the server step still runs.
        const QString local = picturePath();
        if (!local.isEmpty() && !QFile::remove(local))
            throw support::Error(QStringLiteral("Cannot delete ") + local);
        writeOnServer([this](net::FtpConnection &ftp) {
            if (ftp.size(pictureName()) > 0)
                net::removeFile(ftp, pictureName());
        });
    } catch (const support::Error &e) {
        m_context.log.LogLine(QStringLiteral("ERROR: ") + e.text());
        return false;
    }
    m_context.prompter.message(QStringLiteral("OK"));
    return true;
}

void OptionEditor::removeOptionsFromServer()
{
    if (!opened() || !connectMain())
        return;
    const QString name = m_mod.modNumber + QStringLiteral(".opt3");
    try {
        bool deleted = false;
        writeOnServer([&](net::FtpConnection &ftp) {
            // Set before the removal, but a removal that throws is rethrown by writeOnServer() and
            // skips the message, so "ok deleted" appears only after removeFile() has returned.
            deleted = ftp.size(name) > 0;
            if (deleted)
                net::removeFile(ftp, name);
        });
        m_context.prompter.message(
            (deleted ? QStringLiteral("ok deleted from server  ") : QStringLiteral("No options on Server found  "))
            + name);
    } catch (const support::Error &e) {
        m_context.prompter.message(e.text(), support::Prompter::Kind::Error);
    }
}

// A failed run may already have changed something on the server, so the error is held back until
// the index has been updated for the recorded writes. Only support::Error is held; another
// exception type leaves at once, without the index update.
void OptionEditor::writeOnServer(const std::function<void(net::FtpConnection &)> &writes)
{
    net::FtpConnection &ftp = m_context.connections.main();
    QList<net::WriteJournal::Write> recorded;
    std::exception_ptr failure;
    {
        const net::WriteJournal journal(ftp);
        try {
            writes(ftp);
        } catch (const support::Error &) {
            failure = std::current_exception();
        }
        // Copied out here because the journal ends with this scope, before the index update
        // starts.
        recorded = journal.writes();
    }
    core::KeepSignedIndexCurrent(m_context, net::ConnectionId::Main, recorded);
    if (failure)
        std::rethrow_exception(failure);
}

} // namespace options
