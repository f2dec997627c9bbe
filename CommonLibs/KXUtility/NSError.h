// An error value of the library's services: a domain, a small integer code and a description.
//
//   NSError* e = NSError::errorWithDomain("GKErrorDomain", 2000);   // autoreleased
//   e->code();  e->domain();  e->localizedDescription();
#pragma once

#include <string>
#include <string_view>

#include "support/NSObject.h"

class NSError : public NSObject {
public:
    static NSError* errorWithDomain(std::string_view domain, long code, std::string_view description = {});
    bool initWithDomain(std::string_view domain, long code, std::string_view description);

    const std::string& domain() const { return _domain; }
    long code() const { return _code; }
    // The description given, else "The operation couldn't be completed. (<domain> error <code>.)".
    std::string localizedDescription() const;

    bool isEqual(const NSObject* other) const override;

private:
    std::string _domain;
    long _code = 0;
    std::string _description;
};
