/*
 * Wraps Qt's event delivery so that an escaping exception becomes a reported text, whatever its
 * type.
 */
#include "app/ui/application.h"

#include "support/error.h"

namespace app {

Application::Application(int &argc, char **argv)
    : QApplication(argc, argv)
{ }

bool Application::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const support::Error &error) {
        report(error.text());
    } catch (const std::exception &error) {
        report(QString::fromLocal8Bit(error.what()));
    } catch (...) {
        report(QStringLiteral("An unknown error ended an action"));
    }
    // Reached only after an exception was caught; the event then counts as not handled, although
    // the receiver may have done part of its work.
    return false;
}

void Application::report(const QString &text)
{
    if (m_report)
        m_report(text);
    else
        qCritical("%s", qPrintable(text));
}

} // namespace app
