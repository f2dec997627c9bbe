/*
 * Builds requests and exchanges them synchronously through NSURLConnection. The GET and form
 * senders let requestWithUrl join address, query and headers, then set the method and any body,
 * and hand the result to sendRequest, which reduces the outcome to a body or null. A null request
 * at any step ends the chain with null. Nothing is kept between calls.
 */
#include "KXHTTPUtility.h"

#include "KXLog.h"
#include "NSString+KXCategories.h"
#include "NSURLRequest.h"
#include "support/NSData.h"

NSMutableURLRequest* KXHTTPUtility::requestWithUrl(std::string_view url, std::optional<std::string_view> query,
                                                   const KXHTTPHeaders* headers) {
    std::string text(url);
    // The query goes in unescaped, so the caller must have encoded it already: "a.php" with "a=1"
    // becomes "a.php?a=1".
    if (query) {
        text += '?';
        text += *query;
    }
    NSMutableURLRequest* request = NSMutableURLRequest::requestWithURL(text);
    if (request && headers)
        for (const auto& [name, value] : *headers) request->setValue(value, name);
    return request;
}

NSData* KXHTTPUtility::sendRequest(NSMutableURLRequest* request) {
    if (!request) return nullptr;
    KXLOG(KXLogSwitchHU, "KXHU", 16, "发送请求:%s", request->URL().c_str());
    long status = 0;
    NSError* error = nullptr;
    NSData* body = NSURLConnection::sendSynchronousRequest(request, &status, &error);
    // All three conditions must hold, so a 204 or 404 gives null even if bytes arrived, and the
    // caller can't tell the causes apart.
    if (!error && body && status == 200) return body;
    KXLOG(KXLogSwitchHU, "KXHU", 16, "出现错误:%s",
          NSString_KXAdditionalInit::stringWithUTF8EncodingData(body).value_or("(null)").c_str());
    return nullptr;
}

NSData* KXHTTPUtility::sendGetRequestWithUrl(std::string_view url, std::optional<std::string_view> query,
                                             const KXHTTPHeaders* headers) {
    NSMutableURLRequest* request = requestWithUrl(url, query, headers);
    if (!request) return nullptr;
    request->setHTTPMethod("GET");
    return sendRequest(request);
}

NSData* KXHTTPUtility::sendFormRequestWithUrl(std::string_view url, std::optional<std::string_view> query,
                                              const KXHTTPHeaders* headers, std::string_view form) {
    // The length is passed along, so the form text needs no terminating NUL.
    return sendFormRequestWithUrl(url, query, headers, NSData::dataWithBytes(form.data(), form.size()));
}

NSData* KXHTTPUtility::sendFormRequestWithUrl(std::string_view url, std::optional<std::string_view> query,
                                              const KXHTTPHeaders* headers, const NSData* formData) {
    NSMutableURLRequest* request = requestWithUrl(url, query, headers);
    if (!request) return nullptr;
    request->setHTTPMethod("POST");
    // Set after requestWithUrl has applied the caller's headers; in the other order a caller's
    // Content-Type would win.
    request->setValue("application/x-www-form-urlencoded", "Content-Type");
    if (formData) {
        request->setValue(std::to_string(formData->length()), "Content-Length");
        request->setHTTPBody(NSData::dataWithData(formData));
    } else {
        // Withdraws a Content-Length from the caller's headers, since no body follows.
        request->setValue(std::nullopt, "Content-Length");
        request->setHTTPBody(nullptr);
    }
    return sendRequest(request);
}
