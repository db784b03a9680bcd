// Standard streams made safe to write to before the program opens anything else.
#include "platform/standard_streams.h"

#include <QtGlobal>

#include "platform/exit_signals.h"

#ifdef Q_OS_UNIX
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>
#endif

namespace verrano {

void SettleStandardStreams() {
#ifdef Q_OS_UNIX
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
        if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        // The lowest free descriptor is this one, as the lower ones are open by now. Without a
        // null device (a bare chroot) it stays closed: nothing better can stand in for it.
        const int null = ::open("/dev/null", O_RDWR);
        if (null >= 0 && null != fd) {
            ::dup2(null, fd);
            ::close(null);
        }
    }
#endif
    LoseWritesToGoneReaders();
}

} // namespace verrano
