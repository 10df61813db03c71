#include "app/ui/entry.h"

int main(int argc, char **argv)
{
    return app::run(argc, argv);
}
