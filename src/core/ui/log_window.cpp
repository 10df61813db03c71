/*
 * Mirrors the runtime log in a text box and keeps its own position and size in the settings. The
 * constructor copies the existing lines and then connects to the log's signals for new lines, a
 * changed last line and show or hide requests. Closing hides the window, unless the connection has
 * failed, in which case terminateRequested() is emitted.
 */
#include "core/ui/log_window.h"

#include "core/app_context.h"

#include <QCloseEvent>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCursor>
#include <QVBoxLayout>

namespace core {

LogWindow::LogWindow(AppContext &context, QWidget *parent)
    : QWidget(parent, Qt::Window)
    , m_context(context)
    , m_text(new QPlainTextEdit(this))
{
    setWindowTitle(QStringLiteral("Runtime Log"));
    setObjectName(QStringLiteral("TLogForm"));
    resize(567, 319);
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(12);
    setFont(font);

    m_text->setReadOnly(true);
    m_text->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_text->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_text->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_text);

    RuntimeLog &log = context.log;
    for (const QString &line : log.lines())
        m_text->appendPlainText(line);
    // The signal brings only later lines, which is why the loop above copies the earlier ones.
    connect(&log, &RuntimeLog::lineAdded, m_text, &QPlainTextEdit::appendPlainText);
    connect(&log, &RuntimeLog::lastLineChanged, this, [this](const QString &line) {
        QTextCursor cursor(m_text->document()->lastBlock());
        cursor.select(QTextCursor::BlockUnderCursor);
        // Going to the block's start drops the selection, and the next move selects just the
        // line's text, so the line break before it survives the replacement.
        cursor.movePosition(QTextCursor::StartOfBlock);
        cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
        cursor.insertText(line);
    });
    connect(&log, &RuntimeLog::showRequested, this, [this] {
        show();
        raise();
    });
    connect(&log, &RuntimeLog::hideRequested, this, &QWidget::hide);

    // Position and size are settings: applied at start and read back before each save.
    SettingsStore &settings = context.settings;
    connect(&settings, &SettingsStore::applied, this, [this, &settings] {
        const SettingsValues &v = settings.values();
        // An unset position or size leaves the window as it was built.
        if (v.logPos)
            move(*v.logPos);
        if (v.logSize)
            resize(*v.logSize);
    });
    connect(&settings, &SettingsStore::aboutToSave, this, [this, &settings] {
        settings.values().logPos = pos();
        settings.values().logSize = size();
    });
}

QString LogWindow::text() const
{
    return m_text->toPlainText();
}

void LogWindow::closeEvent(QCloseEvent *event)
{
    if (m_context.flags.ConnectionFailedFlag) {
        event->accept();
        emit terminateRequested();
        return;
    }
    // Refusing the close keeps the widget and its connections, so lines still arrive while it is
    // hidden.
    event->ignore();
    hide();
}

} // namespace core
