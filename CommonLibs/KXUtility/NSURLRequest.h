// A mutable HTTP request and the synchronous connection that sends it through the platform's HTTP layer
// (platform/HTTP.h: its time-outs, size cap, redirect and address rules apply to every request).
//
//   NSMutableURLRequest* rq = NSMutableURLRequest::requestWithURL("https://host/path?x=1");
//   rq->setHTTPMethod("POST");  rq->setValue("1", "device");  rq->setHTTPBody(data);
//   long status = 0;  NSError* error = nullptr;
//   NSData* body = NSURLConnection::sendSynchronousRequest(rq, &status, &error);
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/HTTP.h"
#include "support/NSData.h"
#include "support/NSObject.h"

class NSError;

class NSMutableURLRequest : public NSObject {
public:
    static NSMutableURLRequest* requestWithURL(std::string_view url);
    bool initWithURL(std::string_view url);

    const std::string& URL() const { return _url; }
    const std::string& HTTPMethod() const { return _method; }
    void setHTTPMethod(std::string_view method) { _method = method; }
    // Sets the field (names compare without letter case; the later value replaces the earlier one in
    // its place); none removes it.
    void setValue(std::optional<std::string_view> value, std::string_view field);
    std::optional<std::string> valueForHTTPHeaderField(std::string_view field) const;
    const std::vector<std::pair<std::string, std::string>>& allHTTPHeaderFields() const { return _headers; }
    NSData* HTTPBody() const { return _body.get(); }
    void setHTTPBody(NSData* body) { _body = body; }

    platform::HttpRequest platformRequest() const;

private:
    std::string _url;
    std::string _method = "GET";
    std::vector<std::pair<std::string, std::string>> _headers;
    Ref<NSData> _body;
};

class NSURLConnection {
public:
    // The body of a completed exchange (any status; autoreleased), with the status; nil and an error
    // (domain "NSURLErrorDomain") when the exchange did not complete: refused address, no connection,
    // time-out, an answer beyond the size cap.
    static NSData* sendSynchronousRequest(const NSMutableURLRequest* request, long* status, NSError** error);
};
