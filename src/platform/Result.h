#pragma once

#include <QString>

#include <utility>

// The outcome of every operation that can fail with a message for the user:
// ok, or the text of the error box. Tested as a bool.
struct Result
{
    bool ok = true;
    QString error;

    static Result success() { return {}; }
    static Result failure(QString message) { return {false, std::move(message)}; }
    explicit operator bool() const { return ok; }
};

// The same for an operation that also gives something back: value is what
// it gave, and stays default-made on failure.
template <typename T> struct ResultOf : Result
{
    T value{};

    static ResultOf success(T value) { return {Result::success(), std::move(value)}; }
    static ResultOf failure(QString message) { return {Result::failure(std::move(message)), T{}}; }
};
