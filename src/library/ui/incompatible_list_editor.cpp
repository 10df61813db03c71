/*
 * Lets an administrator edit one mod's incompatibility list as plain text and writes it back below
 * DataDir. loadTemplate or the header's setter fixes the mod number, and saveAndClose stores the
 * text under whichever number was set last. Both file operations report failure by throwing
 * support::Error, which is caught here.
 */
#include "library/ui/incompatible_list_editor.h"

#include "core/app_context.h"
#include "library/incompatible_template.h"
#include "support/error.h"
#include "support/prompter.h"

#include <QCheckBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace library {

IncompatibleListEditor::IncompatibleListEditor(core::AppContext &context, QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint)
    , m_context(context)
{
    setObjectName(QStringLiteral("TForm23"));
    setWindowTitle(QStringLiteral("Add mod nr for incompatible mods."));
    resize(300, 360);

    numbers = new QPlainTextEdit(this);
    numbers->setObjectName(QStringLiteral("numbers"));
    saveButton = new QPushButton(QStringLiteral("save and close"), this);
    saveButton->setMinimumHeight(32);
    stayOnTop = new QCheckBox(QStringLiteral("Stay on top"), this);
    stayOnTop->setChecked(true);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(numbers, 1);
    layout->addWidget(saveButton);
    layout->addWidget(stayOnTop);

    connect(stayOnTop, &QCheckBox::toggled, this, &IncompatibleListEditor::setStayOnTop);
    connect(saveButton, &QPushButton::clicked, this, &IncompatibleListEditor::saveAndClose);
}

void IncompatibleListEditor::setStayOnTop(bool on)
{
    // Read before the flag changes, because a window that was hidden must stay hidden afterwards.
    const bool shown = isVisible();
    setWindowFlag(Qt::WindowStaysOnTopHint, on);
    if (shown)
        show(); // changing the flags hides the window
}

void IncompatibleListEditor::loadTemplate(const QString &modNumber)
{
    // Stored before the read, so a later save goes to this mod even when loading throws; clearing
    // first keeps the previous mod's numbers from staying in view.
    m_modNumber = modNumber;
    numbers->clear();
    try {
        numbers->setPlainText(LoadIncompatibleTemplate(m_context.DataDir, modNumber).join(QLatin1Char('\n')));
    } catch (const support::Error &) {
        // No list to show; saving writes a new one.
    }
}

bool IncompatibleListEditor::saveAndClose()
{
    const QString text = numbers->toPlainText();
    try {
        // Splitting an empty text would give one empty entry, hence the separate empty list.
        SaveIncompatibleTemplate(
            m_context.DataDir, m_modNumber, text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n')));
    } catch (const support::Error &error) {
        m_context.prompter.message(error.text(), support::Prompter::Kind::Error);
        return false;
    }
    close();
    return true;
}

} // namespace library
