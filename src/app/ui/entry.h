#pragma once

namespace app {

// The program: reads the command line, creates the windows and runs until the welcome
// window closes.
int run(int argc, char **argv);

} // namespace app
