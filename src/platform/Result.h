#pragma once

#include <QString>

#include <utility>

// The outcome of every operation that can fail with a message for the user:
// ok, or the text of the error box and what kind of failure it was, so that
// a caller can tell a file it cannot read from one it cannot write without
// comparing texts. Tested as a bool; never dropped unread.
class [[nodiscard]] Result
{
public:
    enum class Kind : quint8 {
        none,
        cannotRead,   // a file or folder that exists could not be read
        cannotWrite,  // a file could not be created, written or replaced
        cannotEncode, // a text holds what the file's code page cannot
        badFile,      // a file read is not what it should be
        badName,      // a name that cannot name a file here
        badRequest,   // a choice or value the user gave that cannot be met
        other,
    };

    static Result success() { return Result(); }
    static Result failure(Kind kind, QString message) { return Result(kind, std::move(message)); }
    // A failure that is none of the kinds above.
    static Result failure(QString message) { return Result(Kind::other, std::move(message)); }
    static Result cannotRead(QString message) { return Result(Kind::cannotRead, std::move(message)); }
    static Result cannotWrite(QString message) { return Result(Kind::cannotWrite, std::move(message)); }

    explicit operator bool() const { return ok; }

    bool ok = true;
    Kind kind = Kind::none;
    QString error;

protected:
    Result() = default;
    Result(Kind k, QString message) : ok(false), kind(k), error(std::move(message)) {}
};

// The same for an operation that also gives something back: value is what
// it gave, and stays default-made on failure.
template <typename T> class [[nodiscard]] ResultOf : public Result
{
public:
    static ResultOf success(T value) { return ResultOf(Result::success(), std::move(value)); }
    static ResultOf failure(QString message) { return ResultOf(Result::failure(std::move(message)), T{}); }
    static ResultOf failure(Kind kind, QString message)
    {
        return ResultOf(Result::failure(kind, std::move(message)), T{});
    }
    // Fails as failed did, kind and message alike.
    static ResultOf failure(const Result &failed) { return ResultOf(failed, T{}); }

    T value{};

private:
    ResultOf(const Result &result, T v) : Result(result), value(std::move(v)) {}
};
