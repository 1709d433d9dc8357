// The base of every error the system throws. Its description is a complete sentence a user can
// read; error families derive from it with a `kind` so callers tell failures apart by case,
// never by text. A layer that wraps a lower error keeps the lower sentence in its own.
#pragma once

#include <QString>
#include <exception>
#include <string>

namespace Support {

class UserFacingError : public std::exception {
public:
    ~UserFacingError() override = default;

    // The complete user-facing sentence. Never contains a secret.
    virtual QString description() const = 0;

    // UTF-8 copy of description(), for std::exception users and test output.
    const char* what() const noexcept override;

private:
    mutable std::string whatCache_;
};

// An error that only carries a sentence, for layers that have no cases of their own.
class PlainError : public UserFacingError {
public:
    explicit PlainError(QString sentence) : sentence_(std::move(sentence)) {}
    QString description() const override { return sentence_; }

private:
    QString sentence_;
};

} // namespace Support
