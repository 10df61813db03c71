#pragma once

namespace core {

// How this copy of the program came onto the machine. The package build compiles its executable
// as PackageManager: the system's package manager installs and updates such a copy, so a
// self-update refers its player there instead of replacing the executable.
enum class Installation { Standalone, PackageManager };

} // namespace core
