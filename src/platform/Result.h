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
