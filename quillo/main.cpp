// quillo: runs flash scripts against an LPC target on a USB-serial line.
#include <cstdio>
#include <cstdlib>

#include "quillo/App.h"

int main(int argc, char** argv) {
    // Line by line: the firmware-update dialog reads this output live through a pipe.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    std::exit(quillo::quilloMain(argc, argv));
}
