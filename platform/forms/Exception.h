// The platform's exception class: what event handlers and the program throw, and what
// Application.ShowException shows. Messages are code page 950 text.
#pragma once

#include <exception>
#include <string>

class Exception : public std::exception {
public:
    explicit Exception(std::string message) : message_(std::move(message)) {}

    // The message in code page 950.
    const std::string& Message() const { return message_; }
    const char* what() const noexcept override { return message_.c_str(); }

private:
    std::string message_;
};

// A form description that cannot be read: bad syntax, or a class, property or handler that
// does not exist. Line is 1-based.
class EReadError : public Exception {
public:
    EReadError(int line, const std::string& what)
        : Exception("line " + std::to_string(line) + ": " + what), line_(line) {}

    int Line() const { return line_; }

private:
    int line_;
};
