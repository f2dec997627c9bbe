#include "meta/zozedIAPSales.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "app/GameDataManager.h"
#include "director/CCDirector.h"
#include "meta/AndroidIAPWaitingLayer.h"
#include "meta/FaceBook.h"
#include "app/KXScoredb.h"
#include "app/StoreProducts.h"
#include "meta/zozedJorvBridge.h"
#include "nodes/CCScene.h"
#include "overlay/UIApplication.h"
#include "support/CCArray.h"
#include "platform/StoreChannel.h"
#include "platform/SystemLog.h"
#include "support/CCScheduler.h"
#include "support/NSNotificationCenter.h"
#include "support/NSString.h"
#include "support/SharedInstances.h"

namespace {
zozedIAPSales* gSharedSales = nullptr;

zozedIAPSales::CallRecorder& callRecorder() {
    static zozedIAPSales::CallRecorder recorder;
    return recorder;
}

void record(const char* operation, const std::string& argument) {
    if (callRecorder()) callRecorder()(operation, argument);
}

// The result a payment notification carries, or nil for anything else.
zozedJorvResult* paymentResultOf(NSObject* notification) {
    auto* n = dynamic_cast<NSNotification*>(notification);
    return n ? dynamic_cast<zozedJorvResult*>(n->object()) : nullptr;
}

// Above everything the scene holds: the screen that started the payment (the shop stands at a high
// z-order) must not cover the veil, its spinner or its sandbox mark.
int waitingLayerZ(CCScene* scene) {
    int top = 0;
    if (CCArray* children = scene->children())
        for (NSObject* o : *children)
            if (auto* node = dynamic_cast<CCNode*>(o)) top = std::max(top, node->zOrder());
    return top < std::numeric_limits<int>::max() ? top + 1 : top;
}
}  // namespace

zozedIAPSales* zozedIAPSales::sharedInstance() {
    if (!gSharedSales) {
        gSharedSales = new zozedIAPSales();
        if (!gSharedSales->init()) platform::systemLog("store: the store front did not start");
        SharedInstances::registerReset("zozedIAPSales", 40, [] { purgeSharedInstance(); });
    }
    return gSharedSales;
}

void zozedIAPSales::purgeSharedInstance() {
    zozedIAPSales* s = gSharedSales;
    gSharedSales = nullptr;
    if (!s) return;
    if (CCDirector::hasSharedDirector()) CCDirector::sharedDirector()->scheduler()->unscheduleUpdateForTarget(s);
    s->release();
}

void zozedIAPSales::setCallRecorder(CallRecorder recorder) { callRecorder() = std::move(recorder); }

bool zozedIAPSales::init() {
    using N = zozedIAPSales;
    using E = platform::StoreEvent;
    NSNotificationCenter* centre = NSNotificationCenter::defaultCenter();
    const std::pair<E, SEL_Notification> handlers[] = {
        {E::InitSucceeded, notification_selector(N::didReceiveInitSucceedNotification)},
        {E::InitFailed, notification_selector(N::didReceiveInitFailedNotification)},
        {E::LoginSucceeded, notification_selector(N::didReceiveLoginSucceedNotification)},
        {E::LoginFailed, notification_selector(N::didReceiveLoginFailedNotification)},
        {E::PaymentSucceeded, notification_selector(N::didReceivePaymentSucceedNotification)},
        {E::PaymentFailed, notification_selector(N::didReceivePaymentFailedNotification)},
        {E::LogoutSucceeded, notification_selector(N::didReceiveLogoutSucceedNotification)},
        {E::PageClosed, notification_selector(N::didReceiveClosePageNotification)},
        {E::LeftGameHelp, notification_selector(N::didReceiveLeaveGameHelpNotification)},
        {E::LeftSettings, notification_selector(N::didReceiveLeaveSettingNotification)},
        {E::UserPortraitChanged, notification_selector(N::didReceiveUserPortraitChangedNotification)},
        {E::UserInfoChanged, notification_selector(N::didReceiveUserInfoChangedNotification)},
        {E::UserImprovedAccount, notification_selector(N::didReceiveUserImproveAccountNotification)},
        {E::KeyboardNeedsDismiss, notification_selector(N::didReceiveKeyboardNeedDismissNotification)},
    };
    for (const auto& [event, selector] : handlers)
        centre->addObserver(this, selector, zozedJorvBridge::notificationName(event), nullptr);
    zozedJorvBridge::initiosjbJorv();
    return true;
}

zozedIAPSales::~zozedIAPSales() {
    NSNotificationCenter::defaultCenter()->removeObserver(this);
    platform::storeChannel().setListener({});
}

zozedIAPSalesDelegate* zozedIAPSales::delegate() const {
    // A delegate that is an object is held weakly: it reads as nil once freed.
    return _delegate.get();
}

void zozedIAPSales::setDelegate(zozedIAPSalesDelegate* delegate) {
    _delegate = delegate;
    NSObject* object = _delegate.object();
    record("setDelegate", !delegate ? std::string() : object ? object->className() : std::string("delegate"));
}

void zozedIAPSales::saleForApplication(const std::string& productId) {
    zozedIAPSales* front = sharedInstance();
    UIApplicationDelegate* app =
        UIApplication::hasSharedApplication() ? UIApplication::sharedApplication()->delegate() : nullptr;
    front->setDelegate(dynamic_cast<zozedIAPSalesDelegate*>(app));
    front->sale(productId);
}

void zozedIAPSales::sale(const std::string& productId) {
    record("sale", productId);
    const StoreProduct* product = storeProductFor(productId);
    if (!product) {
        platform::systemLogf("store: \"%s\" is not a product of the store; nothing bought", productId.substr(0, 80).c_str());
        return;
    }
    platform::StoreChannel& channel = platform::storeChannel();
    if (!channel.isLoggedIn()) {
        _loginForSale = true;
        channel.login();
        return;
    }
    _loginForSale = false;  // logged in: this sale pays, whatever an earlier login left
    const std::string serial = storeOrderSerial(product->identifier, newOrderUUID());
    // Recorded before paying: an answer is granted only for an order written here.
    if (!GameDataManager::singleton()->addPendingOrder(serial, product->identifier)) {
        platform::systemLog("store: the order could not be recorded; the payment does not start");
        saleEndedWithoutPayment();
        return;
    }
    record("pending", serial);
    present();
    const std::map<std::string, std::string> values = {
        {"productPrice", product->price}, {"orderSerial", serial}, {"productName", product->name},
        {"gameServerId", "1"},           {"channelServerId", "1"}, {"ext", "zqios"},
    };
    // By key name, in whatever order the channel lists its keys; a key the game has no value for is sent empty.
    platform::StorePaymentRecord payment;
    for (const std::string& key : channel.paymentKeys()) {
        const auto v = values.find(key);
        payment[key] = v == values.end() ? std::string() : v->second;
    }
    scheduleChannelTime();
    channel.pay(payment);
}

void zozedIAPSales::present() {
    CCScene* scene = CCDirector::hasSharedDirector() ? CCDirector::sharedDirector()->runningScene() : nullptr;
    AndroidIAPWaitingLayer* layer = obelCreate<AndroidIAPWaitingLayer>();
    if (!layer) return;
    if (platform::storeChannel().isSandbox()) layer->setSandboxMark(true);
    // A layer that is still up from an earlier payment goes: one veil at a time.
    dismiss();
    _waitingLayer = layer;
    if (scene) scene->addChild(layer, waitingLayerZ(scene));
}

AndroidIAPWaitingLayer* zozedIAPSales::waitingLayer() const { return _waitingLayer.get(); }

void zozedIAPSales::dismiss() {
    // The layer is gone already when the player closed it or the scene it was on was replaced.
    if (AndroidIAPWaitingLayer* layer = _waitingLayer.get())
        if (layer->parent()) layer->removeFromParentAndCleanup(true);
    _waitingLayer = nullptr;
}

void zozedIAPSales::getAllScores(const std::string& userId) {
    record("getAllScores", userId);
    FaceBook::getSingleton()->myFbInfo()->setFBId(userId);
    Ref<KXScoredb> db(obelCreate<KXScoredb>());
    if (!db) return;
    // The application delegate hears the reply (the player's level records on the server, method 4).
    db->setDelegate(dynamic_cast<KXScoredbDelegate*>(delegate()));
    Ref<NSMutableDictionary> body(NSMutableDictionary::dictionary());
    body->setObject(NSString::stringWithString(userId), "i");
    db->asyncSendHttp(4, body.get());
}

void zozedIAPSales::restartFrameLoop() {
    if (!CCDirector::hasSharedDirector()) return;
    CCDirector* d = CCDirector::sharedDirector();
    d->stopAnimation();
    d->resume();
    d->startAnimation();
}

void zozedIAPSales::saleEndedWithoutPayment() {
    _loginForSale = false;
    NSNotificationCenter::defaultCenter()->postNotificationName(kPurchaseFailedNotification, nullptr);
}

void zozedIAPSales::didReceiveLoginSucceedNotification(NSObject*) {
    _loginForSale = false;
    platform::StoreChannel& channel = platform::storeChannel();
    const std::string userId = channel.userId();
    (void)channel.token();  // read as the channel expects; the game has no use for it
    if (!userId.empty())
        getAllScores(userId);
    else
        platform::systemLog("store: login without a user id; no score request");
    restartFrameLoop();
}

void zozedIAPSales::didReceiveLoginFailedNotification(NSObject*) {
    if (_loginForSale) saleEndedWithoutPayment();
    restartFrameLoop();
}

void zozedIAPSales::didReceiveClosePageNotification(NSObject*) {
    // The login page of a sale closed and nobody logged in (the stand-in's "not available" panel).
    if (_loginForSale && !platform::storeChannel().isLoggedIn()) saleEndedWithoutPayment();
}

void zozedIAPSales::didReceivePaymentSucceedNotification(NSObject* notification) {
    zozedJorvResult* result = paymentResultOf(notification);
    if (!result || !result->hasCode()) {
        platform::systemLog("store: a payment answer without a result code; nothing granted");
        return;
    }
    dismiss();
    completeOrder(result->object());
}

void zozedIAPSales::didReceivePaymentFailedNotification(NSObject* notification) {
    zozedJorvResult* result = paymentResultOf(notification);
    if (!result || !result->hasCode()) {
        platform::systemLog("store: a payment answer without a result code; nothing granted");
        return;
    }
    // These two codes mean the payment did complete.
    if (result->code() == kCompletedCodeA || result->code() == kCompletedCodeB) {
        dismiss();
        completeOrder(result->object());
        return;
    }
    dismiss();
    // The order stays pending: the channel may still complete it with one of the codes above.
    NSNotificationCenter::defaultCenter()->postNotificationName(kPurchaseFailedNotification, nullptr);
}

bool zozedIAPSales::completeOrder(const std::string& serial) {
    GameDataManager* data = GameDataManager::singleton();
    const std::optional<std::string> named = storeSerialProduct(serial);
    const std::optional<std::string> product = data->pendingOrderProduct(serial);
    if (!named || !product) {
        // Not an order of this client, or one granted already: nothing to grant.
        platform::systemLog(named ? "store: a payment answer for an order that is not pending; nothing granted"
                                  : "store: a payment answer with a malformed order serial; nothing granted");
        record("unmatched", serial.substr(0, 120));
        return false;
    }
    zozedIAPSalesDelegate* d = delegate();
    if (!d) {
        // Kept pending: a later answer (or the same one again) can still be granted once a delegate is set.
        platform::systemLog("store: a completed payment but no delegate to grant it; the order stays pending");
        return false;
    }
    Ref<zozedIAPSales> keep(this);
    record("grant", serial);
    if (platform::storeChannel().isSandbox())
        platform::systemLogf("store: sandbox grant of %s (order %s); nothing was charged", product->c_str(), serial.c_str());
    // The order leaves the table and the goods come in one write: a kill leaves the order pending and
    // ungranted, or granted and gone, never both.
    return data->grantPendingOrder(serial, [&](const std::string& productId) { d->sales(this, productId); });
}

void zozedIAPSales::scheduleChannelTime() {
    if (!CCDirector::hasSharedDirector()) return;
    CCDirector::sharedDirector()->scheduler()->scheduleUpdateForTarget(this, 0, false);
}

void zozedIAPSales::update(float dt) {
    platform::StoreChannel& channel = platform::storeChannel();
    channel.advance(dt);
    if (!channel.hasWaitingAnswers() && CCDirector::hasSharedDirector())
        CCDirector::sharedDirector()->scheduler()->unscheduleUpdateForTarget(this);
}
