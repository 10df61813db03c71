#pragma once

#include <QString>

namespace platform {

// The folder of the running executable, known before any Qt application object exists
// (the program reads its configuration folder before it creates its windows).
QString executableFolder(const char *argv0);

} // namespace platform
