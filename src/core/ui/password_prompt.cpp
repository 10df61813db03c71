#include "core/ui/password_prompt.h"

#include "support/threads.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>

namespace core {

PasswordPrompt::PasswordPrompt(std::atomic_bool &promptCancelled, QWidget *parent)
    // A window of its own (task-bar button), on top, without a close box.
    : QWidget(parent,
        Qt::Window | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint
            | Qt::WindowMinMaxButtonsHint)
    , m_promptCancelled(promptCancelled)
    , m_label(new QLabel(this))
    , m_edit(new QLineEdit(this))
    , m_cancel(new QPushButton(QStringLiteral("X"), this))
    , m_show(new QCheckBox(QStringLiteral("show"), this))
{
    setObjectName(QStringLiteral("TForm2"));
    setPrompt(QStringLiteral("This Brelan Server is Password protected"), QStringLiteral("Server Password: "));
    resize(390, 93);

    QPalette red = palette();
    red.setColor(QPalette::Window, QColor(232, 0, 0));
    setPalette(red);
    setAutoFillBackground(true);

    QFont labelFont = m_label->font();
    labelFont.setPixelSize(16);
    labelFont.setBold(true);
    m_label->setFont(labelFont);

    m_edit->setEchoMode(QLineEdit::Password);
    // Outside a dialog Qt does not route Enter to the default button; keyPressEvent does that,
    // and the default look tells the user.
    m_cancel->setDefault(true);

    auto *layout = new QGridLayout(this);
    layout->addWidget(m_label, 0, 0, 1, 3);
    layout->addWidget(m_edit, 1, 0);
    layout->addWidget(m_cancel, 1, 1);
    layout->addWidget(m_show, 1, 2);

    connect(m_cancel, &QPushButton::clicked, this, [this] {
        m_cancelled = true;
        m_promptCancelled = true;
    });
    connect(m_show, &QCheckBox::toggled, this,
        [this](bool shown) { m_edit->setEchoMode(shown ? QLineEdit::Normal : QLineEdit::Password); });
}

void PasswordPrompt::setPrompt(const QString &caption, const QString &label)
{
    setWindowTitle(caption);
    m_label->setText(label);
}

bool PasswordPrompt::waitForPassword(const QString &expected)
{
    m_cancelled = false;
    m_promptCancelled = false;
    m_edit->clear();
    m_edit->setEnabled(true);

    move(screen()->availableGeometry().center() - rect().center());
    show();
    raise();
    activateWindow();
    m_edit->setFocus();

    m_waiting = true;
    // An empty password in the configuration protects nothing: it never matches, so only X
    // ends the prompt.
    const bool ended = support::waitUntil(
        [&] { return m_cancelled || (!expected.isEmpty() && m_edit->text() == expected); });
    m_waiting = false;

    if (m_cancelled) {
        m_edit->setEnabled(false);
        m_edit->setText(expected);
    }
    close();
    return ended && !m_cancelled;
}

void PasswordPrompt::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        m_cancel->click();
        return;
    }
    QWidget::keyPressEvent(event);
}

void PasswordPrompt::closeEvent(QCloseEvent *event)
{
    // Only a matching password or "X" ends the wait; closing the window does not. Like a window
    // with unsaved work, this also vetoes QApplication::quit() while waiting.
    if (m_waiting)
        event->ignore();
    else
        event->accept();
}

} // namespace core
