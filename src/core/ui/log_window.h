#pragma once

#include <QWidget>

class QPlainTextEdit;

namespace core {

struct AppContext;

// The runtime log window: a read-only view of the log that follows it line by line.
class LogWindow : public QWidget
{
    Q_OBJECT
public:
    explicit LogWindow(AppContext &context, QWidget *parent = nullptr);

    QString text() const;

signals:
    // Closing the window after the start-up connection failed for good ends the program.
    void terminateRequested();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    AppContext &m_context;
    QPlainTextEdit *m_text;
};
using TLogForm = LogWindow;

} // namespace core
