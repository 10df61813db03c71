#pragma once

#include "support/prompter.h"

#include <QList>
#include <QQueue>

namespace support {

// The prompter for tests: records every call and answers from queued scripted answers.
// With nothing queued a question is answered Cancel and a picker returns an empty text (no
// font), as if the user had closed the dialog. A font pick is recorded with the initial family
// as its text.
class ScriptedPrompter : public Prompter
{
public:
    enum class CallType { Message, AskWithButtons, OpenFile, SaveFile, ChooseFolder, ChooseFont };

    // Fields a call type does not have stay empty.
    struct Call
    {
        CallType type = CallType::Message;
        QString text = {};
        QString caption = {};
        Kind kind = Kind::Information;
        int buttons = 0; // a Buttons mask
        QStringList buttonCaptions = {};
        QString filter = {};
        QString startFolder = {};
    };

    QList<Call> calls;
    // The text of every call so far, in order.
    QStringList texts() const;

    // The answer to the next askWithButtons. It must be Cancel or the result of a button the
    // question shows, else the question throws std::logic_error (the script is wrong).
    void queueAnswer(int result) { m_answers.enqueue(result); }
    // The path the next openFile, saveFile or chooseFolder returns.
    void queuePick(const QString &path) { m_picks.enqueue(path); }

    void message(const QString &text, Kind kind, const QString &caption) override;
    int askWithButtons(const QString &text, Kind kind, int buttons, const QString &caption,
        const QStringList &buttonCaptions) override;
    QString openFile(const QString &caption, const QString &filter) override;
    QString saveFile(const QString &caption, const QString &filter) override;
    // Recorded as OpenFile and SaveFile calls, the start folder or proposed file as startFolder.
    QString openFileIn(const QString &caption, const QString &filter, const QString &startFolder) override;
    QString saveFileAs(const QString &caption, const QString &filter, const QString &proposed) override;
    QString chooseFolder(const QString &caption, const QString &startFolder) override;
    std::optional<FontChoice> chooseFont(const FontChoice &initial) override;

    // The font the next chooseFont returns.
    void queueFont(const FontChoice &font) { m_fonts.enqueue(font); }

private:
    QString nextPick();

    QQueue<int> m_answers;
    QQueue<QString> m_picks;
    QQueue<FontChoice> m_fonts;
};

} // namespace support
