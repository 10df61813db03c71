/*
 * Stands in for the real dialogs by recording each request in calls and answering from queues
 * filled beforehand. Questions, path pickers and the font picker draw on separate queues, so order
 * matters only within one queue. An empty queue acts as a user who cancels, so nothing blocks.
 */
#include "support/scripted_prompter.h"

#include <stdexcept>

namespace support {

QStringList ScriptedPrompter::texts() const
{
    // One entry per call in call order, pickers included, so indexes match those of calls.
    QStringList result;
    for (const Call &call : calls)
        result.append(call.text);
    return result;
}

void ScriptedPrompter::message(const QString &text, Kind kind, const QString &caption)
{
    calls.append({.type = CallType::Message, .text = text, .caption = caption, .kind = kind});
}

int ScriptedPrompter::askWithButtons(
    const QString &text, Kind kind, int buttons, const QString &caption, const QStringList &buttonCaptions)
{
    calls.append({.type = CallType::AskWithButtons,
        .text = text,
        .caption = caption,
        .kind = kind,
        .buttons = buttons,
        .buttonCaptions = buttonCaptions});
    if (m_answers.isEmpty())
        return Cancel;
    const int answer = m_answers.dequeue();
    // Results and button masks number differently: Yes is 6 but YesButton is 0x4. Abort, Retry and
    // Ignore map to 0 and therefore throw below.
    const int button = answer == Yes ? YesButton : answer == No ? NoButton : answer == Ok ? OkButton : 0;
    // Cancel passes under any mask because closing a dialog also returns it. With Yes and No shown
    // (0xC), a scripted Ok gives 0xC & 0x1 = 0 and throws; the answer is already used up by then.
    if (answer != Cancel && !(buttons & button))
        throw std::logic_error("scripted answer names a button the question does not show");
    return answer;
}

QString ScriptedPrompter::openFile(const QString &caption, const QString &filter)
{
    calls.append({.type = CallType::OpenFile, .caption = caption, .filter = filter});
    return nextPick();
}

QString ScriptedPrompter::saveFile(const QString &caption, const QString &filter)
{
    calls.append({.type = CallType::SaveFile, .caption = caption, .filter = filter});
    return nextPick();
}

QString ScriptedPrompter::openFileIn(const QString &caption, const QString &filter, const QString &startFolder)
{
    calls.append({.type = CallType::OpenFile, .caption = caption, .filter = filter, .startFolder = startFolder});
    return nextPick();
}

QString ScriptedPrompter::saveFileAs(const QString &caption, const QString &filter, const QString &proposed)
{
    // The proposed name or path is kept in startFolder.
    calls.append({.type = CallType::SaveFile, .caption = caption, .filter = filter, .startFolder = proposed});
    return nextPick();
}

QString ScriptedPrompter::chooseFolder(const QString &caption, const QString &startFolder)
{
    calls.append({.type = CallType::ChooseFolder, .caption = caption, .startFolder = startFolder});
    return nextPick();
}

QString ScriptedPrompter::nextPick()
{
    // All five path pickers share this queue, so picks must be queued in the order the dialogs
    // open, whatever their type.
    return m_picks.isEmpty() ? QString() : m_picks.dequeue();
}

std::optional<FontChoice> ScriptedPrompter::chooseFont(const FontChoice &initial)
{
    // Only the family is recorded, as text, so it also shows up in texts().
    calls.append({.type = CallType::ChooseFont, .text = initial.family});
    if (m_fonts.isEmpty())
        return std::nullopt;
    return m_fonts.dequeue();
}

} // namespace support
