#pragma once

#include "core/installation.h"

namespace app {

// The program: reads the command line, creates the windows and runs until the welcome
// window closes. The executable says how it was installed.
int run(int argc, char **argv, core::Installation installation);

} // namespace app
