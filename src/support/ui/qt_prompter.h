#pragma once

#include "support/prompter.h"

namespace support {

// Shows the program's prompts as Qt dialogs, over the active window.
class QtPrompter : public Prompter
{
public:
    void message(const QString &text, Kind kind, const QString &caption) override;
    int askWithButtons(const QString &text, Kind kind, int buttons, const QString &caption,
        const QStringList &buttonCaptions) override;
    QString openFile(const QString &caption, const QString &filter) override;
    QString openFileIn(const QString &caption, const QString &filter, const QString &startFolder) override;
    QString saveFile(const QString &caption, const QString &filter) override;
    QString saveFileAs(const QString &caption, const QString &filter, const QString &proposed) override;
    QString chooseFolder(const QString &caption, const QString &startFolder) override;
    std::optional<FontChoice> chooseFont(const FontChoice &initial) override;
};

// Turns a filter of the form "Description|*.ext|Other|*.a;*.b" into Qt's form
// "Description (*.ext);;Other (*.a *.b)".
QString qtFileFilter(const QString &filter);

} // namespace support
