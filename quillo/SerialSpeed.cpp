// Kept apart from <termios.h>: the kernel's termios2 definitions clash with glibc's.
#include <asm/termbits.h>
#include <sys/ioctl.h>

namespace quillo {

bool setArbitrarySpeed(int fd, unsigned baud) {
    struct termios2 tio {};
    if (ioctl(fd, TCGETS2, &tio) != 0) return false;
    tio.c_cflag &= ~CBAUD;
    tio.c_cflag |= BOTHER;
    tio.c_ispeed = baud;
    tio.c_ospeed = baud;
    return ioctl(fd, TCSETS2, &tio) == 0;
}

}  // namespace quillo
