/*
 * Reads /proc/self/status into a stack buffer with raw open/read, finds the VmRSS and VmHWM kB
 * figures in the text and turns them into whole MiB; a failed open or read, or a missing figure,
 * gives a zero footprint.
 */
#include "SkinKit/Tooling/ProcessFootprint.h"

#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace SkinKit {

namespace {

// The kB value of a "Key:   1234 kB" line in the status text, or -1 when absent.
qint64 kilobytes(const char* text, const char* key)
{
    // Keys are passed with a leading "\n" so they match only at the start of a line.
    const char* line = std::strstr(text, key);
    if (line == nullptr)
        return -1;
    const char* p = line + std::strlen(key);
    while (*p == ' ' || *p == '\t')
        ++p;
    qint64 value = 0;
    bool digits = false;
    while (*p >= '0' && *p <= '9') {
        // Stops before value * 10 could exceed qint64: 2^50 * 10 + 9 is far below 2^63.
        if (value > (qint64(1) << 50))
            return -1;
        value = value * 10 + (*p - '0');
        digits = true;
        ++p;
    }
    return digits ? value : -1;
}

} // namespace

ProcessFootprint ProcessFootprint::mebibytes()
{
    char buffer[8192];
    const int fd = ::open("/proc/self/status", O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return {};
    size_t used = 0;
    // read may return fewer bytes than asked, so this loops until EOF or the buffer is full; text
    // past 8191 bytes is dropped, and a key lost that way yields zeros.
    while (used < sizeof(buffer) - 1) {
        const ssize_t n = ::read(fd, buffer + used, sizeof(buffer) - 1 - used);
        if (n < 0) {
            ::close(fd);
            return {};
        }
        if (n == 0)
            break;
        used += size_t(n);
    }
    ::close(fd);
    buffer[used] = '\0';

    const qint64 rss = kilobytes(buffer, "\nVmRSS:");
    const qint64 hwm = kilobytes(buffer, "\nVmHWM:");
    if (rss < 0 || hwm < 0)
        return {};
    // The shift truncates: 2047 kB gives 1 MiB.
    return {rss >> 10, hwm >> 10};
}

} // namespace SkinKit
