/*
 * Builds error values from a domain, a code and an optional text, compares them and words a
 * message for display.
 */
#include "NSError.h"

NSError* NSError::errorWithDomain(std::string_view domain, long code, std::string_view description) {
    return obelCreate<NSError>([&](NSError* e) { return e->initWithDomain(domain, code, description); });
}

bool NSError::initWithDomain(std::string_view domain, long code, std::string_view description) {
    if (!init()) return false;
    _domain = domain;
    _code = code;
    _description = description;
    return true;
}

std::string NSError::localizedDescription() const {
    // An empty description counts as none given.
    if (!_description.empty()) return _description;
    return "The operation couldn't be completed. (" + _domain + " error " + std::to_string(_code) + ".)";
}

bool NSError::isEqual(const NSObject* other) const {
    // The cast yields null for nil or another class, making the answer false; descriptions play no
    // part in equality.
    auto* e = dynamic_cast<const NSError*>(other);
    return e && e->_domain == _domain && e->_code == _code;
}
