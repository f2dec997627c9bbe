/*
 * Holds an HTTP request's parts and sends them in one blocking call. Setters fill the object,
 * platformRequest copies its state into the platform's structure, and sendSynchronousRequest
 * performs that and turns the outcome into either body data with a status or an NSError.
 */
#include "NSURLRequest.h"

#include <strings.h>

#include "NSError.h"

NSMutableURLRequest* NSMutableURLRequest::requestWithURL(std::string_view url) {
    return obelCreate<NSMutableURLRequest>([&](NSMutableURLRequest* r) { return r->initWithURL(url); });
}

bool NSMutableURLRequest::initWithURL(std::string_view url) {
    if (!init()) return false;
    _url = url;
    return true;
}

namespace {
bool sameField(const std::string& a, std::string_view b) {
    // Equal sizes are required first, which bounds the comparison for both sides; a string_view
    // need not end in a NUL.
    return a.size() == b.size() && ::strncasecmp(a.data(), b.data(), a.size()) == 0;
}
}  // namespace

void NSMutableURLRequest::setValue(std::optional<std::string_view> value, std::string_view field) {
    for (auto it = _headers.begin(); it != _headers.end(); ++it) {
        if (!sameField(it->first, field)) continue;
        if (value) it->second = *value;
        else _headers.erase(it);
        return;
    }
    if (value) _headers.emplace_back(std::string(field), std::string(*value));
}

std::optional<std::string> NSMutableURLRequest::valueForHTTPHeaderField(std::string_view field) const {
    for (const auto& [name, value] : _headers)
        if (sameField(name, field)) return value;
    return std::nullopt;
}

platform::HttpRequest NSMutableURLRequest::platformRequest() const {
    platform::HttpRequest rq;
    rq.url = _url;
    rq.method = _method;
    rq.headers = _headers;
    if (_body) rq.body = _body->vector();
    return rq;
}

NSData* NSURLConnection::sendSynchronousRequest(const NSMutableURLRequest* request, long* status, NSError** error) {
    // Both outputs are reset first, so a failed call leaves status 0 and a successful one leaves a
    // null error.
    if (status) *status = 0;
    if (error) *error = nullptr;
    if (!request) {
        if (error) *error = NSError::errorWithDomain("NSURLErrorDomain", -1000, "bad URL");
        return nullptr;
    }
    platform::HttpResponse r = platform::httpPerform(request->platformRequest());
    if (!r.error.empty()) {
        // Failure texts map to URL error codes; any text not listed falls to -1004.
        const long code = r.error == "timeout" ? -1001 : r.error == "refused address" ? -1000
                        : r.error == "too large" ? -1103 : -1004;
        if (error) *error = NSError::errorWithDomain("NSURLErrorDomain", code, r.error);
        return nullptr;
    }
    if (status) *status = r.status;
    return NSData::dataWithVector(std::move(r.body));
}
