#pragma once

#include <QObject>

namespace core {

// Requests from the logic layer to windows it does not know; the windows connect to them.
class UiRequests : public QObject
{
    Q_OBJECT
signals:
    // Re-enable the main window unless the options window is showing (connection fallback).
    void enableMainWindow();
    // Close the main window, which ends the program.
    void endProgram();
};

} // namespace core
