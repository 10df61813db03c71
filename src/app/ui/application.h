#pragma once

#include <QApplication>

#include <functional>

namespace app {

// The program's application object. An exception that a slot or an event handler lets out
// (support::Error or any other) must not unwind through Qt's event loop, which ends the
// program: it is caught where the event is delivered, told to the error report, and the program
// goes on with the next event.
class Application : public QApplication
{
    Q_OBJECT
public:
    Application(int &argc, char **argv);

    // Gets the error's text. Without one, the text goes to standard error.
    void setErrorReport(std::function<void(const QString &text)> report) { m_report = std::move(report); }

    bool notify(QObject *receiver, QEvent *event) override;

private:
    void report(const QString &text);

    std::function<void(const QString &)> m_report;
};

} // namespace app
