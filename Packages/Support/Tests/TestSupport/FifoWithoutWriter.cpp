#include "TestSupport/FifoWithoutWriter.h"

#include <QFile>

#include <fcntl.h>
#include <future>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace TestSupport {

FifoWithoutWriter::FifoWithoutWriter(QString path) : path_(std::move(path))
{
    if (::mkfifo(QFile::encodeName(path_).constData(), 0600) != 0)
        throw std::runtime_error("mkfifo failed");
}

FifoWithoutWriter::~FifoWithoutWriter()
{
    letReadersThrough();
}

bool FifoWithoutWriter::returnsAtOnce(const std::function<void()>& call, std::chrono::milliseconds bound) const
{
    std::future<void> done = std::async(std::launch::async, call);
    if (done.wait_for(bound) == std::future_status::ready) {
        done.get();
        return true;
    }
    // Blocked on the FIFO: each open of the writing end releases the readers waiting then; a
    // caller that opens the FIFO again waits anew, so this goes on until the call returns.
    while (done.wait_for(std::chrono::milliseconds(10)) != std::future_status::ready)
        letReadersThrough();
    done.get();
    return false;
}

bool FifoWithoutWriter::letReadersThrough() const
{
    // Without a reader a non-blocking open of the writing end fails (ENXIO) instead of waiting.
    const int fd = ::open(QFile::encodeName(path_).constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

} // namespace TestSupport
