/*
 * Takes a server message from request to alert. A loader started by update reports back through
 * one of the two remote methods; on success show parses the reply and starts a timer, whose end
 * calls didFireTimer to build the alert. The message travels with the timer and then as the
 * alert's attachment, where the click handler finds it again, so the engine stores none itself and
 * several can be pending. A failed load or unreadable reply ends in a log line and no alert.
 */
#include "KXPushMessageEngine.h"

#include <algorithm>
#include <cmath>

#include "KXUIAlertDialog.h"
#include "KXUtility/KXApplicationInformation.h"
#include "KXUtility/KXDevice.h"
#include "KXUtility/KXLog.h"
#include "KXUtility/KXVersion.h"
#include "KXUtility/NSError.h"
#include "KXUtility/NSString+KXCategories.h"
#include "overlay/OverlayRoot.h"
#include "platform/HTTP.h"
#include "platform/URLOpener.h"
#include "support/NSData.h"
#include "support/NSString.h"
#include "support/PropertyList.h"
#include "support/SharedSlot.h"

#define PMLOG(level, ...) KXLOG(KXLogSwitchPM, "KXPM", level, __VA_ARGS__)

namespace {

SharedSlot<KXPushMessageEngine> g_sharedPushMessageEngine("KXPushMessageEngine", 100);

// The text cut to at most `max` bytes without splitting a UTF-8 sequence.
std::string cut(const std::string& s, std::size_t max) {
    if (s.size() <= max) return s;
    // s[n] is the first byte to be dropped; while it is a continuation byte (10xxxxxx) the cut
    // would split a character, so it moves back. With max 4, the bytes a b c C3 A9 step from A9 to
    // C3 and leave "abc".
    std::size_t n = max;
    while (n > 0 && (static_cast<unsigned char>(s[n]) & 0xC0) == 0x80) --n;
    return s.substr(0, n);
}

std::string enc(const std::string& v) { return NSString_KXURLEncodingDecoding::URLEncodedString(v); }

}  // namespace

KXPushMessageEngine* KXPushMessageEngine::sharedInstance() { return g_sharedPushMessageEngine.get(); }

void KXPushMessageEngine::purgeSharedInstance() { g_sharedPushMessageEngine.purge(); }

KXPushMessageEngine::~KXPushMessageEngine() {
    // A load still under way answers nobody; its worker holds it until it ends.
    for (auto& l : _loaders) l->setDelegate(nullptr);
    _loaders.clear();
    // The delay timers are registered under this engine, so messages still waiting are dropped
    // with it.
    if (OverlayRoot* o = OverlayRoot::currentOverlay()) o->cancelAll(this);
}

std::optional<std::string> KXPushMessageEngine::requestAddress() {
    // The server's base, without its trailing slashes (none: no request).
    const std::string base = platform::addressUnder(platform::httpSettings().gameServerBase, "");
    if (base.empty()) return std::nullopt;
    const auto udid = KXDevice::uuidForVelmora();
    if (!udid) return std::nullopt;
    const Value& info = KXApplicationInformation::instance()->dictionary();
    // A missing or non-text entry gives an empty value, so its key still appears in the query.
    auto item = [&](const char* key) { return info[key].isString() ? info[key].asString() : std::string(); };
    KXVersion* os = KXDevice::systemVersion();
    return base + "/ios/pushmessage/api.php?api=100&id=" + enc(item("CFBundleIdentifier")) +
           "&version=" + enc(item("CFBundleVersion")) + "&platform=" + std::to_string(KXDevice::userInterfaceIdiom()) +
           "&os=" + enc(os ? os->GnuVersion() : std::string("0.0.0")) + "&device=" + enc(*udid) +
           "&language=" + enc(KXDevice::userInterfaceLanguageCode());
}

void KXPushMessageEngine::update() {
    const auto address = requestAddress();
    if (!address) {
        PMLOG(16, "no game server address or device UUID: no request");
        return;
    }
    // The address carries the device UUID: only the path is logged.
    PMLOG(16, "请求API地址: %s", "/ios/pushmessage/api.php");
    KXRemoteData* loader = KXRemoteData::remoteDataWithURL(*address, this);
    if (!loader) return;
    loader->request();
    // While the engine lives, a loader leaves the list only through forget, when it answers; one
    // that is not loading would stay there for good.
    if (loader->loading()) _loaders.emplace_back(loader);  // else no worker could start
}

// This may drop the last reference to the loader, so both remote methods call it as their final
// step and must not touch the loader afterwards.
void KXPushMessageEngine::forget(KXRemoteData* remote) {
    _loaders.erase(std::remove_if(_loaders.begin(), _loaders.end(), [&](const Ref<KXRemoteData>& r) { return r.get() == remote; }),
                   _loaders.end());
}

void KXPushMessageEngine::remote(KXRemoteData* remote, NSData* data) {
    PMLOG(16, "load push message data succesfully,going to show");
    show(data);
    forget(remote);
}

void KXPushMessageEngine::remote(KXRemoteData* remote, NSError* error) {
    PMLOG(16, "Fail to load push message data with error:%s", error ? error->localizedDescription().c_str() : "(null)");
    forget(remote);
}

// A wrong type in the root, delay, title or message rejects the whole reply, while a bad button
// entry costs only that button. The message is autoreleased, so the early returns have nothing to
// free.
KXPushMessage* KXPushMessageEngine::parseReply(const uint8_t* bytes, std::size_t length, std::string* reason) {
    auto fail = [&](const char* why) -> KXPushMessage* {
        if (reason) *reason = why;
        return nullptr;
    };
    bool ok = false;
    // With no bytes, ok stays false and the reply fails just as unreadable data does.
    const Value root = bytes && length ? PropertyList::read(bytes, length, &ok) : Value();
    if (!ok || root.isNull()) return fail("not a property list");
    if (!root.isDictionary()) return fail("the root is not a dictionary");
    KXPushMessage* m = obelCreate<KXPushMessage>();
    const Value& delay = root["delay"];
    if (!delay.isNull() && !delay.isNumber()) return fail("\"delay\" is not a number");
    const double d = delay.isNumber() ? delay.doubleValue() : 0.0;
    // NaN needs its own test because d < 0 is false for it. A delay of -5 becomes 0, and 100000
    // becomes 86400.
    m->delay = std::isnan(d) || d < 0 ? 0.0 : std::min(d, kMaxDelay);
    for (const char* key : {"title", "message"}) {
        const Value& v = root[key];
        // An absent text stays unset rather than empty, a difference didFireTimer passes on for
        // the message.
        if (v.isNull()) continue;
        if (!v.isString()) return fail(key[0] == 't' ? "\"title\" is not text" : "\"message\" is not text");
        (key[0] == 't' ? m->title : m->message) = cut(v.asString(), kMaxText);
    }
    const Value& buttons = root["buttons"];
    if (buttons.isArray()) {
        for (const Value& b : buttons.asArray()) {
            // The limit counts buttons kept, not entries read: ten entries with three malformed
            // ones still give seven buttons.
            if (m->buttons.size() >= kMaxButtons) break;
            if (!b.isDictionary() || !b["title"].isString()) continue;  // a malformed entry is skipped
            KXPushMessage::Button button{cut(b["title"].asString(), kMaxText), std::nullopt};
            // An address that is not text leaves the button in place, but pressing it opens
            // nothing.
            if (b["url"].isString()) button.url = cut(b["url"].asString(), kMaxText);
            m->buttons.push_back(std::move(button));
        }
    }
    return m;
}

void KXPushMessageEngine::show(NSData* data) {
    PMLOG(16, "分析数据并显示消息");
    PMLOG(16, "原始数据:%zu bytes", data ? data->length() : std::size_t{0});
    std::string reason;
    KXPushMessage* message = data ? parseReply(data->bytes(), data->length(), &reason) : nullptr;
    if (!message) {
        if (!data || reason == "not a property list") PMLOG(2, "将NSData转换为NSDictionary失败:%s", data ? reason.c_str() : "no data");
        else PMLOG(2, "将NSData转换为NSDictionary发生异常:%s", reason.c_str());
        return;
    }
    OverlayRoot* overlay = OverlayRoot::sharedOverlay();
    if (!overlay) return;
    // The one-shot timer: only it holds the message until it fires.
    Ref<KXPushMessage> held(message);
    WeakRef<KXPushMessageEngine> weak(this);
    // The tween serves purely as a clock, so its step function is empty. The weak reference covers
    // an engine that is gone by then, held keeps the autoreleased message alive through the delay,
    // and a tween that did not finish shows nothing.
    overlay->tween(this, message->delay, OverlayCurve::Linear, [](float) {}, [weak, held](bool finished) {
        if (KXPushMessageEngine* self = weak.get(); self && finished) self->didFireTimer(held.get());
    });
    PMLOG(16, "处理数据完成，进入显示延迟阶段，消息将在延迟%f秒后弹出", message->delay);
}

void KXPushMessageEngine::didFireTimer(KXPushMessage* message) {
    PMLOG(16, "延时时间到，触发显示计时器");
    if (!message) return;
    KXUIAlertDialog* alert = UIAlertView::alertWithTitle<KXUIAlertDialog>(message->title.value_or(""), "", this, "", {});
    if (!alert) return;
    if (message->message) alert->setMessage(*message->message);
    else alert->clearMessage();
    // The click handler gets only the alert and an index, so the message must be attached before
    // the alert is shown.
    alert->setAttachment(message);
    // Buttons go in the message's own order, because the handler uses the alert's index directly
    // in message->buttons.
    for (const auto& b : message->buttons) alert->addButtonWithTitle(b.title);
    // An alert with no button could never be closed.
    if (message->buttons.empty()) alert->addButtonWithTitle(kCloseButtonTitle);
    alert->show();
}

void KXPushMessageEngine::alertViewClickedButtonAtIndex(UIAlertView* alertView, int buttonIndex) {
    auto* dialog = dynamic_cast<KXUIAlertDialog*>(alertView);
    auto* message = dialog ? dynamic_cast<KXPushMessage*>(dialog->attachment()) : nullptr;
    // This check also covers the added close button: the list is then empty, so index 0 is already
    // out of range and nothing is opened.
    if (!message || buttonIndex < 0 || static_cast<std::size_t>(buttonIndex) >= message->buttons.size()) return;
    const auto& url = message->buttons[static_cast<std::size_t>(buttonIndex)].url;
    if (!url) return;
    if (!platform::isOpenableURL(*url)) {
        PMLOG(2, "refused to open an address that is not http or https");
        return;
    }
    PMLOG(16, "打开URL:%s", url->c_str());
    platform::openURL(*url);
}
