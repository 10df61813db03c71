/*
 * Edits the list of incompatible mod numbers in a small tool window: open loads the working copy
 * into the memo, and the upload button hands the lines to the editor object, whose signals lock
 * the button and close the window.
 */
#include "admin/ui/skin_incompatibility_window.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace admin {

SkinIncompatibilityWindow::SkinIncompatibilityWindow(core::AppContext &context, QWidget *parent)
    : QWidget(parent, Qt::Tool)
    , memo(new QPlainTextEdit(this))
    , uploadButton(new QPushButton(QStringLiteral("Upload changes"), this))
    , m_logic(context)
{
    setObjectName(QStringLiteral("TIncModSkins"));
    setWindowTitle(QStringLiteral("IncModSkins"));
    setFixedSize(210, 309);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Mod ID's"), this));
    layout->addWidget(memo, 1);
    layout->addWidget(uploadButton);
    connect(uploadButton, &QPushButton::clicked, this, [this] { m_logic.Upload(memoLines()); });
    // The button is disabled while the editor reports busy, which keeps a second click from
    // starting another upload.
    connect(&m_logic, &SkinIncompatibilityEditor::busyChanged, uploadButton, &QPushButton::setDisabled);
    // Only a reported upload closes the window; otherwise it stays open with the text still in the
    // memo.
    connect(&m_logic, &SkinIncompatibilityEditor::uploaded, this, &QWidget::close);
}

void SkinIncompatibilityWindow::open()
{
    memo->setPlainText(m_logic.WorkingCopy().join(QLatin1Char('\n')));
    show();
    raise();
    activateWindow();
}

QStringList SkinIncompatibilityWindow::memoLines() const
{
    const QString text = memo->toPlainText();
    // Splitting an empty text would give one empty entry, so a memo of nothing but white space is
    // turned into an empty list first.
    return text.trimmed().isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
}

} // namespace admin
