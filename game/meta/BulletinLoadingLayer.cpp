/*
 * Runs one request to the bulletin service and turns the reply into either a panel of records or a
 * saved permission flag. The factories make the layer through an initialiser that starts the
 * exchange at once. All requests pass through startGetConditionGift, which stores the method
 * number in _requestMethod; that stored number later decides how the reply is read. The client
 * reports back through the delegate methods, which lead to reportFinishVerify or
 * reportFailToVerify. A reply goes through parseAnswer and checkedRecord before a panel sees it.
 * When no panel is shown, the layer ends by leaving its parent.
 */
#include "meta/BulletinLoadingLayer.h"

#include <optional>

#include "KXUtility/KXApplicationInformation.h"
#include "KXUtility/KXDevice.h"
#include "KXUtility/KXVersion.h"
#include "app/GameDataManager.h"
#include "app/GameSaveInfos.h"
#include "app/MorvantSettingEngine.h"
#include "meta/BulletinLayer.h"
#include "meta/LogInLayer.h"
#include "platform/HTTP.h"
#include "platform/Locale.h"
#include "platform/SystemLog.h"
#include "support/MainQueue.h"
#include "support/NSData.h"
#include "support/NSNumber.h"
#include "support/NSString.h"
#include "support/Value.h"

namespace {

NSString* textObject(const std::string& s) { return NSString::stringWithString(std::string_view(s)); }

std::string infoText(std::string_view key) {
    KXApplicationInformation* info = KXApplicationInformation::instance();
    // The cast gives null for a missing entry and for one that is not text, so both come back as
    // an empty string.
    auto* s = info ? dynamic_cast<NSString*>(info->valueForItem(key)) : nullptr;
    return s ? s->str() : std::string();
}

std::string deviceUUID() { return KXDevice::uuidForVelmora().value_or(std::string()); }

// The first `limit` bytes of `text`, cut back to the start of a UTF-8 sequence.
std::string capped(const std::string& text, std::size_t limit) {
    // Past this test text[limit] is a valid index, which the loop below reads first. Example with
    // limit 120: if a three-byte character fills bytes 119 to 121, byte 120 is a continuation
    // byte, so end steps back to 119 and the whole character is dropped, leaving 119 bytes.
    if (text.size() <= limit) return text;
    std::size_t end = limit;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    return text.substr(0, end);
}

// A record fit to show: a dictionary with integer "m", "t" and "id", text "title" and "content" (a missing
// one shows as an empty label) and a dictionary "p" (a missing one gives nothing but the id).
std::optional<Value> checkedRecord(const Value& r) {
    if (!r.isDictionary()) return std::nullopt;
    for (const char* key : {"m", "t", "id"})
        if (!r[key].isInteger()) return std::nullopt;
    // The result is built afresh from the known keys, so anything else the server put in the
    // record is dropped.
    Value out = Value::dictionary();
    for (const auto& [key, limit] : {std::pair<const char*, std::size_t>{"title", BulletinLoadingLayer::kMaxTitleBytes},
                                     {"content", BulletinLoadingLayer::kMaxContentBytes}}) {
        // Null is treated like a missing text, but a value of another type, such as a number as
        // the title, rejects the whole record.
        const Value& v = r[key];
        if (v.isNull()) out.set(key, Value(std::string()));
        else if (v.isString()) out.set(key, Value(capped(v.asString(), limit)));
        else return std::nullopt;
    }
    const Value& p = r["p"];
    if (!p.isNull() && !p.isDictionary()) return std::nullopt;
    if (p.isDictionary()) out.set("p", p);
    out.set("m", r["m"]);
    out.set("t", r["t"]);
    out.set("id", r["id"]);
    return out;
}

// Both an oversized answer and one that does not parse give a null Value, which fails the callers'
// isArray test. The size is tested first, so an oversized answer costs no parsing. The limit
// itself, 1048576 bytes, is still accepted.
Value parseAnswer(std::string_view json) {
    if (json.size() > BulletinLoadingLayer::kMaxAnswerBytes) return Value();
    bool ok = false;
    Value v = Value::fromJSONString(json, &ok);
    return ok ? v : Value();
}

}  // namespace

BulletinLoadingLayer* BulletinLoadingLayer::layerWithBulletin() {
    return obelCreate<BulletinLoadingLayer>([](BulletinLoadingLayer* l) { return l->initWithBulletin(); });
}

BulletinLoadingLayer* BulletinLoadingLayer::layerWithConditionGift(const std::string& giftName) {
    return obelCreate<BulletinLoadingLayer>([&](BulletinLoadingLayer* l) { return l->initWithConditionGift(giftName); });
}

BulletinLoadingLayer* BulletinLoadingLayer::layerWithPersonalGift() {
    return obelCreate<BulletinLoadingLayer>([](BulletinLoadingLayer* l) { return l->initWithPersonalGift(); });
}

BulletinLoadingLayer* BulletinLoadingLayer::layerWithRedeemCode(const std::string& code) {
    return obelCreate<BulletinLoadingLayer>([&](BulletinLoadingLayer* l) { return l->initWithRedeemCode(code); });
}

BulletinLoadingLayer* BulletinLoadingLayer::layerWithCanShowRedeem() {
    return obelCreate<BulletinLoadingLayer>([](BulletinLoadingLayer* l) { return l->initWithCanShowRedeem(); });
}

bool BulletinLoadingLayer::init() {
    if (!CCLayer::init()) return false;
    setTouchEnabled(false);
    return true;
}

// An initialiser may follow the plain `init`: the base is set up only once.
bool BulletinLoadingLayer::initWithBulletin() {
    if (!_bulletins && !init()) return false;
    if (!_bulletins) _bulletins = NSMutableArray::array();
    startGetBulletin();
    return true;
}

bool BulletinLoadingLayer::initWithConditionGift(const std::string& giftName) {
    if (!_bulletins && !init()) return false;
    if (!_bulletins) _bulletins = NSMutableArray::array();
    // Kept for the accessor only; the request is built from the argument.
    _conditionGift = giftName;
    startGetConditionGift(giftName, kConditionGift);
    return true;
}

bool BulletinLoadingLayer::initWithPersonalGift() {
    if (!_bulletins && !init()) return false;
    if (!_bulletins) _bulletins = NSMutableArray::array();
    startGetPersonalGift();
    return true;
}

bool BulletinLoadingLayer::initWithRedeemCode(const std::string& code) {
    if (!_bulletins && !init()) return false;
    if (!_bulletins) _bulletins = NSMutableArray::array();
    _redeemCode = code;
    startGetConditionGift(code, kRedeemCode);
    return true;
}

bool BulletinLoadingLayer::initWithCanShowRedeem() {
    if (!_bulletins && !init()) return false;
    if (!_bulletins) _bulletins = NSMutableArray::array();
    // With the service off the device identity is not touched. The empty text is then never sent,
    // because startGetConditionGift returns before it builds a request.
    startGetConditionGift(serviceConfigured() ? deviceUUID() : std::string(), kCanShowRedeem);
    return true;
}

void BulletinLoadingLayer::startGetBulletin() { startGetConditionGift(std::string(), kBulletin); }

void BulletinLoadingLayer::startGetPersonalGift() {
    // The device identity is read (and made, the first time) only when a request can go out.
    startGetConditionGift(serviceConfigured() ? deviceUUID() : std::string(), kPersonalGift);
}

bool BulletinLoadingLayer::serviceConfigured() {
    const platform::HttpSettings s = platform::httpSettings();
    return !s.gameServerBase.empty() && !s.bulletinKeyPrefix.empty();
}

NSMutableDictionary* BulletinLoadingLayer::requestObject(const std::string& text, int method) {
    NSMutableDictionary* d = NSMutableDictionary::dictionary();
    const std::vector<std::string> languages = platform::preferredLanguages();
    // With no preferred language the key is still sent, with an empty text.
    d->setObject(textObject(languages.empty() ? std::string() : languages.front()), "lang");
    d->setObject(textObject(infoText("CFBundleIdentifier")), "bundle");
    KXVersion* os = KXDevice::systemVersion();
    d->setObject(textObject(os ? os->GnuVersion() : std::string("0.0.0")), "os");
    d->setObject(textObject(infoText("CFBundleVersion")), "ver");
    d->setObject(textObject(deviceUUID()), "s");
    if (method == kRedeemCode) {
        d->setObject(textObject(text), "r");
        d->setObject(textObject(std::string()), "d");
    } else {
        d->setObject(textObject(text), "d");
    }
    // The ids in the save's lastSysGiftId go out as texts in their stored order: a number 57
    // becomes "57", and entries that are neither text nor number are left out. Without a save the
    // list is sent empty.
    NSMutableArray* ids = NSMutableArray::array();
    GameSaveInfos* save = GameDataManager::singleton()->saveInfo();
    if (NSMutableArray* received = save ? save->lastSysGiftId() : nullptr)
        for (std::size_t i = 0; i < received->count(); ++i) {
            NSObject* o = received->objectAtIndex(i);
            if (auto* s = dynamic_cast<NSString*>(o)) ids->addObject(textObject(s->str()));
            else if (auto* n = dynamic_cast<NSNumber*>(o)) ids->addObject(textObject(std::to_string(n->longLongValue())));
        }
    d->setObject(ids, "i");
    d->setObject(NSNumber::numberWithInt(100), "a");
    d->setObject(NSNumber::numberWithInt(method), "m");
    return d;
}

void BulletinLoadingLayer::startGetConditionGift(const std::string& text, int method) {
    // Must be set before the request goes out, since reportFinishVerify and showNextLayer act on
    // it when the answer comes.
    _requestMethod = method;
    if (!serviceConfigured()) {
        // No game server or key prefix: the service is off. Ended as a failed exchange is, from the main
        // queue, so a caller that adds the layer right after making it sees it leave too.
        MainQueue::post([keep = Ref<BulletinLoadingLayer>(this)] { keep->reportFailToVerify(); });
        return;
    }
    NSMutableDictionary* request = requestObject(text, method);
    _lastRequest = request;
    KXScoredb* client = obelCreate<KXScoredb>();
    client->setDelegate(this);
    // The client keeps itself alive until its answer has been handed over; this layer is held by its
    // parent (a layer freed before the answer hears nothing).
    // Nothing could be sent: ended as a failed exchange is, from the main queue, so a caller that adds the
    // layer right after making it sees it leave too.
    if (!client->asyncSendBulletin(request))
        MainQueue::post([keep = Ref<BulletinLoadingLayer>(this)] { keep->reportFailToVerify(); });
}

NSMutableArray* BulletinLoadingLayer::readBulletins(std::string_view json, int* malformed) {
    NSMutableArray* out = NSMutableArray::array();
    // Reset before parsing, so an answer that is no array reports 0 skipped records. For an array
    // of three records of which one lacks "id", the result holds two and the count is 1.
    if (malformed) *malformed = 0;
    const Value answer = parseAnswer(json);
    if (!answer.isArray()) return out;
    for (const Value& r : answer.asArray()) {
        if (std::optional<Value> record = checkedRecord(r)) {
            if (NSObject* o = record->toObject()) out->addObject(o);
        } else if (malformed) {
            ++*malformed;
        }
    }
    return out;
}

// Numbers from 1 up mean shown, and 0 or less means hidden: "content" of 1, "1" or 7 gives 1,
// while 0 or -3 gives 0. An empty array, or a first record whose "content" is neither text nor
// number, gives -1.
int BulletinLoadingLayer::readRedeemPermission(std::string_view json) {
    const Value answer = parseAnswer(json);
    if (!answer.isArray() || answer.asArray().empty()) return -1;
    const Value& first = answer.asArray().front();
    if (!first.isDictionary()) return -1;
    const Value& content = first["content"];
    long long n = 0;
    if (content.isString()) n = NSString::intValue(content.asString());
    else if (content.isNumber()) n = content.longLongValue();
    else return -1;
    return n >= 1 ? 1 : 0;
}

void BulletinLoadingLayer::reportFinishVerify(NSData* answer) {
    // Removing the layer can drop its parent's reference, which may be the last one; this one
    // keeps the object valid until the method returns.
    Ref<BulletinLoadingLayer> keep(this);
    // A null answer becomes an empty text, which is not valid JSON. It therefore ends as an empty
    // list, or as permission -1 for method 5.
    const std::string_view json =
        answer ? std::string_view(reinterpret_cast<const char*>(answer->bytes()), answer->length()) : std::string_view();
    if (_requestMethod == kCanShowRedeem) {
        const int permission = readRedeemPermission(json);
        GameSaveInfos* save = GameDataManager::singleton()->saveInfo();
        if (permission >= 0 && save) save->setIsCanShowRedeem(permission == 1);
        showNextLayer(_requestMethod);
        return;
    }
    int skipped = 0;
    _bulletins = readBulletins(json, &skipped);
    if (skipped > 0) platform::systemLogf("bulletins: %d malformed record(s) skipped", skipped);
    if (_bulletins->count() == 0) {
        showNextLayer(_requestMethod);
        return;
    }
    BulletinLayer* panel = BulletinLayer::node<BulletinLayer>();
    if (!panel) {
        showNextLayer(_requestMethod);
        return;
    }
    // The panel gets its own array of the same records, so changes it makes to its list leave the
    // one returned by bulletins() as received.
    panel->setBulletins(NSMutableArray::arrayWithArray(_bulletins.get()));
    // The panel must have a parent before showBulletin, because a panel that ends puts the daily
    // reward on its parent. This layer stays in place as that parent and does not call
    // showNextLayer on this path.
    addChild(panel, kPanelZ);
    panel->showBulletin();
}

void BulletinLoadingLayer::reportFailToVerify() {
    Ref<BulletinLoadingLayer> keep(this);
    removeFromParentAndCleanup(true);
}

void BulletinLoadingLayer::showNextLayer(int method) {
    Ref<BulletinLoadingLayer> keep(this);
    // The other methods, and a layer without a parent, skip the reward and go straight to the
    // removal.
    if (method == kBulletin && parent()) {
        const int days = MorvantSettingEngine::sharedEngine()->getLoginTimes();
        // A count of 0 means there is no reward to offer today. The reward goes on the parent
        // because this layer is removed right afterwards and would take its own children along.
        if (days != 0)
            if (LogInLayer* reward = LogInLayer::layerWithTimes(days)) parent()->addChild(reward, kPanelZ);
    }
    removeFromParentAndCleanup(true);
}
