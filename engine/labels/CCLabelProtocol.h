// What labels share: a text to set and read.
#pragma once

#include <string>

class CCLabelProtocol {
public:
    virtual ~CCLabelProtocol() = default;
    virtual void setString(const std::string& text) = 0;
    virtual std::string string() const = 0;
};
