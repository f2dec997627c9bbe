/*
 * Merges a caller's data with three fixed keys and keeps the latest result.
 */
#include "meta/KXScoredb.h"

#include "support/NSNumber.h"

NSMutableDictionary* KXScoredb::requestBody(int32_t type, const NSDictionary* data) {
    // Works on a copy, so the caller's data stays unchanged; the keys set afterwards win over
    // equal ones in it.
    NSMutableDictionary* body = NSMutableDictionary::dictionaryWithDictionary(data);
    body->setObject(NSNumber::numberWithInt(type), "m");
    body->setObject(NSNumber::numberWithInt(1), "p");
    body->setObject(NSNumber::numberWithInt(100), "a");
    return body;
}

void KXScoredb::asyncSendHttp(int32_t type, const NSDictionary* data) {
    _lastRequest = requestBody(type, data);
}
