/*
 * Passes control to app::run with the installation kind chosen at build time.
 */
#include "app/ui/entry.h"

int main(int argc, char **argv)
{
#ifdef VARNOK_PACKAGED
    return app::run(argc, argv, core::Installation::PackageManager);
#else
    return app::run(argc, argv, core::Installation::Standalone);
#endif
}
