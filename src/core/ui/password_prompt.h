#pragma once

#include <QWidget>
#include <atomic>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace core {

// The prompt for a server or admin password. It has no OK button: the waiting code compares the
// typed text with the expected password and goes on as soon as they are equal. "X" gives up.
class PasswordPrompt : public QWidget
{
    Q_OBJECT
public:
    // promptCancelled is set when "X" is pressed (the start-up's PromptCancelled flag).
    explicit PasswordPrompt(std::atomic_bool &promptCancelled, QWidget *parent = nullptr);

    // Replaces the window caption and the label text (the admin prompt).
    void setPrompt(const QString &caption, const QString &label);

    // Shows the prompt, empty, and waits with the windows responsive until the typed text equals
    // expected exactly (true), "X" is pressed (false; the edit is disabled and shows the expected
    // text) or the application exits (false; the prompt vetoes quit() while waiting, see
    // closeEvent). The prompt is closed afterwards.
    bool waitForPassword(const QString &expected);

    bool cancelled() const { return m_cancelled; }

    QLabel *label() const { return m_label; }
    QLineEdit *edit() const { return m_edit; }
    QPushButton *cancelButton() const { return m_cancel; }
    QCheckBox *showBox() const { return m_show; }

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    std::atomic_bool &m_promptCancelled;
    QLabel *m_label;
    QLineEdit *m_edit;
    QPushButton *m_cancel;
    QCheckBox *m_show;
    bool m_cancelled = false;
    bool m_waiting = false;
};
using TForm2 = PasswordPrompt;

} // namespace core
