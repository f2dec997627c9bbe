// Least form: the client of the game server's score database. It builds each request's body as the server
// expects it ("m" the request type, "p" 1, "a" 100 added to the caller's values) and keeps its delegate;
// it sends nothing yet, so no reply ever reaches `didReciveScores`. The score-database issue replaces this
// class in place, with the transport (platform/HTTP.h), the cipher and the game-server address setting
// (OBEL_GAME_SERVER; no address, no request).
//
//   KXScoredb* db = obelCreate<KXScoredb>();
//   db->setDelegate(appDelegate);
//   db->asyncSendHttp(4, body);          // {"i": user id} → {"i": …, "m": 4, "p": 1, "a": 100}
#pragma once

#include <cstdint>

#include "support/NSDictionary.h"
#include "support/NSObject.h"

class NSData;

class KXScoredbDelegate {
public:
    virtual ~KXScoredbDelegate() = default;
    // The deciphered reply (JSON bytes) of an HTTP 200 answer, on the main thread.
    virtual void didReciveScores(NSData* reply) { (void)reply; }
};

class KXScoredb : public NSObject {
public:
    bool init() override { return true; }
    KXScoredbDelegate* delegate() const { return _delegate; }
    void setDelegate(KXScoredbDelegate* delegate) { _delegate = delegate; }  // not retained

    // The request's body: a copy of `data` (nil: empty) with "m" = type, "p" = 1 and "a" = 100.
    static NSMutableDictionary* requestBody(int32_t type, const NSDictionary* data);
    // Builds the request (kept as `lastRequest`); nothing is sent in this form.
    void asyncSendHttp(int32_t type, const NSDictionary* data);
    NSDictionary* lastRequest() const { return _lastRequest.get(); }

private:
    KXScoredbDelegate* _delegate = nullptr;
    Ref<NSMutableDictionary> _lastRequest;
};
