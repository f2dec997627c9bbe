// The one exception type: raised only for the programming errors the engine names, with a name and a
// reason. Parsers of outside data never let it (or any other exception) pass their boundary.
#pragma once

#include <stdexcept>
#include <string>

class NSException : public std::runtime_error {
public:
    NSException(std::string name, std::string reason)
        : std::runtime_error(name + ": " + reason), _name(std::move(name)), _reason(std::move(reason)) {}
    const std::string& name() const { return _name; }
    const std::string& reason() const { return _reason; }

    [[noreturn]] static void raise(const std::string& name, const std::string& reason) { throw NSException(name, reason); }

private:
    std::string _name;
    std::string _reason;
};
