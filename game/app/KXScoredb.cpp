#include "app/KXScoredb.h"

#include <memory>
#include <optional>
#include <utility>

#include "KXUtility/KXCrypto.h"
#include "KXUtility/KXDevice.h"
#include "KXUtility/NSData+KXCategories.h"
#include "platform/HTTP.h"
#include "platform/SystemLog.h"
#include "support/MainQueue.h"
#include "support/NSData.h"
#include "support/NSNumber.h"
#include "support/Value.h"

namespace {

// The worker's reference to a client, given back on the main thread: by the queued block once it has run,
// or when the queue drops the block unrun (both happen on the main thread).
struct ClientReference {
    explicit ClientReference(KXScoredb* c) : client(c) {}
    ~ClientReference() { client->release(); }
    ClientReference(const ClientReference&) = delete;
    ClientReference& operator=(const ClientReference&) = delete;
    KXScoredb* client;
};

std::vector<uint8_t> bytesOf(const NSData* d) { return d ? d->vector() : std::vector<uint8_t>(); }

}  // namespace

KXScoredbDelegate* KXScoredb::delegate() const { return _delegate.get(); }

void KXScoredb::setDelegate(KXScoredbDelegate* delegate) {
    NSObject* object = dynamic_cast<NSObject*>(delegate);
    if (delegate && !object)
        platform::systemLog("score database: a delegate that is no object cannot be held; none is set");
    _delegate = object ? delegate : nullptr;
}

NSMutableDictionary* KXScoredb::requestBody(int32_t type, const NSDictionary* data) {
    // The fixed entries first: a given entry of the same key takes their place.
    NSMutableDictionary* body = NSMutableDictionary::dictionaryWithCapacity(5);
    body->setObject(NSNumber::numberWithInt(type), "m");
    body->setObject(NSNumber::numberWithInt(1), "p");
    body->setObject(NSNumber::numberWithInt(100), "a");
    if (data) body->addEntriesFromDictionary(data);
    return body;
}

std::vector<uint8_t> KXScoredb::requestKey(std::string_view prefix, std::string_view uuid) {
    AutoreleasePool pool;
    std::string text(prefix);
    text.append(uuid);
    return bytesOf(md5Data(NSData::dataWithBytes(text.data(), text.size())));
}

std::string KXScoredb::checkValue(const std::vector<uint8_t>& body, std::string_view uuid) {
    AutoreleasePool pool;
    return NSData_Hex::toUpperCaseHexString(hmacSha1Data(NSData::dataWithBytes(body.data(), body.size()), uuid));
}

std::string KXScoredb::requestURL(std::string_view address, std::string_view uuid, std::string_view check) {
    // Both values are hexadecimal digits: nothing to escape.
    std::string url(address);
    url.append("?u=").append(uuid).append("&c=").append(check);
    return url;
}

std::string KXScoredb::addressOn(std::string_view serverBase, std::string_view path) {
    return platform::addressUnder(serverBase, path);
}

void KXScoredb::asyncSendHttp(int32_t type, const NSDictionary* data) {
    _lastRequest = requestBody(type, data);
    const platform::HttpSettings settings = platform::httpSettings();
    startExchange(kPath, settings.scoreKeyPrefix, "OBEL_SCOREDB_KEY_PREFIX");
}

bool KXScoredb::asyncSendBulletin(const NSDictionary* body) {
    _lastRequest = NSMutableDictionary::dictionaryWithDictionary(body);
    const platform::HttpSettings settings = platform::httpSettings();
    return startExchange(kBulletinPath, settings.bulletinKeyPrefix, "OBEL_BULLETIN_KEY_PREFIX");
}

bool KXScoredb::startExchange(std::string_view path, const std::string& prefix, const char* prefixSetting) {
    // Marks this (the caller's) thread as the main thread if nothing has yet, so the answer comes back here.
    MainQueue::isMainThread();

    const platform::HttpSettings settings = platform::httpSettings();
    Exchange exchange;
    exchange.address = addressOn(settings.gameServerBase, path);
    if (exchange.address.empty()) return false;  // no game server: the feature is off
    if (prefix.empty()) {
        platform::systemLog(std::string("score database: no key prefix is set (") + prefixSetting +
                            "); nothing is sent");
        return false;
    }
    const std::optional<std::string> uuid = KXDevice::uuidForVelmora();
    if (!uuid) {
        platform::systemLog("score database: the device has no identity (the keychain cannot be read); "
                            "nothing is sent");
        return false;
    }
    exchange.uuid = *uuid;
    exchange.key = requestKey(prefix, exchange.uuid);
    const std::string json = Value::fromObject(_lastRequest.get()).toJSONString();
    exchange.request.assign(json.begin(), json.end());
    _key = exchange.key;

    // The worker's reference, handed to the main-queue block that ends the exchange.
    retain();
    if (!platform::startWorker([this, exchange = std::move(exchange)] { requestHttp(exchange); })) {
        release();
        return false;
    }
    return true;
}

void KXScoredb::requestHttp(const Exchange& exchange) {
    // Only the exchange's own copies and fresh local objects are touched here; the client itself is used
    // again only on the main thread.
    platform::HttpRequest rq;
    {
        AutoreleasePool pool;
        NSData* key = NSData::dataWithBytes(exchange.key.data(), exchange.key.size());
        NSData* body = aesEncryptData(NSData::dataWithBytes(exchange.request.data(), exchange.request.size()), key);
        if (body) {
            rq.url = requestURL(exchange.address, exchange.uuid, checkValue(body->vector(), exchange.uuid));
            rq.method = "POST";
            rq.headers = {{"Content-Length", std::to_string(body->length())}};
            rq.body = body->vector();
        }
    }
    platform::HttpResponse response;
    if (rq.body) response = platform::httpPerform(rq);
    else response.error = "cannot encipher";

    auto reference = std::make_shared<ClientReference>(this);
    if (response.ok()) {
        auto answer = std::make_shared<std::vector<uint8_t>>(std::move(response.body));
        MainQueue::post([reference = std::move(reference), answer, key = exchange.key] {
            reference->client->deliver(NSData::dataWithVector(std::move(*answer)), key);
        });
    } else {
        auto request = std::make_shared<std::vector<uint8_t>>(exchange.request);
        MainQueue::post([reference = std::move(reference), request] {
            reference->client->reportFailToVerify(NSData::dataWithVector(std::move(*request)));
        });
    }
}

void KXScoredb::reportFinishVerify(NSData* answer) { deliver(answer, _key); }

void KXScoredb::deliver(NSData* answer, const std::vector<uint8_t>& key) {
    NSData* plain = nullptr;
    if (answer && answer->length() > 0 && key.size() == 16)
        plain = aesDecryptData(answer, NSData::dataWithBytes(key.data(), key.size()));
    // The delegate may have been freed while the exchange ran: then nobody is called. Held for the call.
    Ref<NSObject> holder(_delegate.object());
    if (holder) _delegate.get()->didReciveScores(plain);
}

void KXScoredb::reportFailToVerify(NSData* request) {
    (void)request;
    Ref<NSObject> holder(_delegate.object());
    if (holder) _delegate.get()->didFailToReach();
}
