// A FIFO that no process writes to, for code that must refuse such a file without waiting:
// opening it for reading blocks until a writer comes. When the code under test does block,
// returnsAtOnce lets the blocked reader through (it reads an end of file), so the test fails
// instead of hanging.
#pragma once

#include <QString>

#include <chrono>
#include <functional>

namespace TestSupport {

class FifoWithoutWriter {
public:
    // Makes the FIFO at `path`; throws std::runtime_error when it cannot.
    explicit FifoWithoutWriter(QString path);
    ~FifoWithoutWriter();

    FifoWithoutWriter(const FifoWithoutWriter&) = delete;
    FifoWithoutWriter& operator=(const FifoWithoutWriter&) = delete;

    const QString& path() const { return path_; }

    // Runs `call` on a thread of its own and answers whether it returned within `bound`. When it
    // did not, readers are let through until it returns, and the answer is false; either way
    // `call` has returned when this does.
    bool returnsAtOnce(const std::function<void()>& call,
                       std::chrono::milliseconds bound = std::chrono::seconds(30)) const;

private:
    // Opens and closes the writing end once; true when a reader was waiting.
    bool letReadersThrough() const;

    QString path_;
};

} // namespace TestSupport
