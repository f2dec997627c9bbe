/*
 * Shows bulletin records one page at a time, then hands over to the login reward. showBulletin
 * takes the first record and builds its page; OK runs confirm, which applies the record and posts
 * the remaining ones as a notification that this same panel receives in handleBulletin, leading
 * back to showBulletin. An empty list ends the chain and removes the panel. The caller must set
 * the records with setBulletins before the first showBulletin, or the panel closes at once.
 */
#include "meta/BulletinLayer.h"

#include "anim/AeAnimation.h"
#include "ui/CheatSprite.h"
#include "app/GameDataManager.h"
#include "app/MorvantSettingEngine.h"
#include "labels/CCLabelTTF.h"
#include "menus/CCMenuItem.h"
#include "meta/LogInLayer.h"
#include "platform/SystemLog.h"
#include "support/NSDictionary.h"
#include "support/NSNotificationCenter.h"
#include "support/NSNumber.h"
#include "support/NSString.h"

namespace {

constexpr ccColor3B kLabelColour{184, 24, 0};
constexpr int kRewardZ = 99;

// A null dictionary, a missing key and a value of another type all read as 0.
int intEntry(NSDictionary* d, const char* key) {
    auto* n = d ? dynamic_cast<NSNumber*>(d->objectForKey(key)) : nullptr;
    return n ? n->intValue() : 0;
}

std::string textEntry(NSDictionary* d, const char* key) {
    auto* s = d ? dynamic_cast<NSString*>(d->objectForKey(key)) : nullptr;
    return s ? s->str() : std::string();
}

}  // namespace

// The centre does not keep its observers alive, so a registration left behind would point at a
// destroyed panel.
BulletinLayer::~BulletinLayer() { NSNotificationCenter::defaultCenter()->removeObserver(this); }

// Works on a copy, since showBulletin removes records from its list.
void BulletinLayer::setBulletins(NSArray* records) { _bulletins = NSMutableArray::arrayWithArray(records); }

std::string BulletinLayer::withLineBreaks(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Turns the two characters backslash and n into one line break, so four characters a\nb
        // become three. A lone backslash, also at the very end, stays as it is.
        if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == 'n') {
            out.push_back('\n');
            ++i;
        } else {
            out.push_back(text[i]);
        }
    }
    return out;
}

CCLabelTTF* BulletinLayer::getALabel(const std::string& text, bool isTitle) {
    const CGSize size = CGSizeMake(kLabelWidth, isTitle ? 41 : 151);
    return CCLabelTTF::labelWithString(withLineBreaks(text), kFont, isTitle ? 14 : 12, size, kCCTextAlignmentLeft);
}

void BulletinLayer::showBulletin() {
    // Removing the panel from its parent below may drop the last reference; this one keeps it
    // alive until the method returns.
    Ref<BulletinLayer> keep(this);
    NSNotificationCenter* center = NSNotificationCenter::defaultCenter();
    // Only this panel's own posts: another panel's records never arrive here.
    center->removeObserver(this, kNotification, this);
    center->addObserver(this, notification_selector(BulletinLayer::handleBulletin), kNotification, this);

    if (!_bulletins || _bulletins->count() == 0) {
        center->removeObserver(this);
        if (CCNode* p = parent()) {
            // The parent is fetched and given the reward before the panel leaves it; 0 days shows
            // no reward.
            const int days = MorvantSettingEngine::sharedEngine()->getLoginTimes();
            if (days != 0)
                if (LogInLayer* reward = LogInLayer::layerWithTimes(days)) p->addChild(reward, kRewardZ);
        }
        removeFromParentAndCleanup(true);
        return;
    }

    // Held by a Ref because taking the record out of the list releases it, and the OK action needs
    // it later.
    Ref<NSDictionary> record(dynamic_cast<NSDictionary*>(_bulletins->objectAtIndex(0)));
    _bulletins->removeObjectAtIndex(0);
    // A snapshot for the OK action, independent of later changes to _bulletins.
    Ref<NSArray> rest(NSArray::arrayWithArray(_bulletins.get()));

    Ref<AeAnimation> page(AeAnimation::animationWithJsonFile(aeAnimationPath(kAnimation)));
    _ae = page;
    _ok = nullptr;
    ++_pagesShown;
    if (!page || !page->layer()) {
        giveUp();
        return;
    }
    addChild(page->layer());
    page->replaceSpriteWithFileName(nullptr, kCloseHolder);  // the panel closes only through OK

    // The button stands inside the page's layer and the page inside this panel: while it can be tapped,
    // both are there.
    CCLayer* pageLayer = page->layer();
    _ok = page->setMenuItemWithFileName(CheatSprite::spriteWithFile(kOkPicture), kOkHolder,
                                        [this, record, rest, pageLayer](NSObject* sender) {
                                            confirm(record.get(), rest.get(), dynamic_cast<CCMenuItem*>(sender),
                                                    pageLayer);
                                        });
    if (!_ok) {
        // A page without its button could never be closed: the veil would hold every touch.
        page->layer()->setVisible(false);
        giveUp();
        return;
    }
    for (auto [holder, isTitle] : {std::pair<const char*, bool>{kTitleHolder, true}, {kTextHolder, false}}) {
        CCLabelTTF* label = getALabel(textEntry(record.get(), isTitle ? "title" : "content"), isTitle);
        if (!label) continue;
        label->setColor(kLabelColour);
        page->replaceSpriteWithFileName(label, holder);
    }
    page->playWithAutoRemove(false);
}

void BulletinLayer::giveUp() {
    // Nothing of the rest is applied: their ids stay unreceived, so the server offers them again.
    platform::systemLog("bulletins: the panel's artwork has no OK button; the records are left for later");
    // With the list empty, showBulletin takes its closing path, so this call cannot come back to
    // giveUp.
    _bulletins = NSMutableArray::array();
    showBulletin();
}

void BulletinLayer::confirm(NSDictionary* record, NSArray* rest, CCMenuItem* item, CCLayer* page) {
    // One answer per page: a second tap before the next page comes does nothing.
    if (item) {
        // The disabled state is the mark that this page was already answered; without it a double
        // tap would apply the record twice.
        if (!item->isEnabled()) return;
        item->setIsEnabled(false);
    }
    Ref<BulletinLayer> keep(this);
    // Only a record with both m and t equal to 1 is a plain notice; a missing entry reads as 0, so
    // such a record is passed on as a gift.
    const bool notice = intEntry(record, "m") == 1 && intEntry(record, "t") == 1;
    if (!notice) GameDataManager::singleton()->recvSystemGifts(record);
    if (page) page->setVisible(false);
    NSDictionary* info = NSDictionary::dictionaryWithObject(NSArray::arrayWithArray(rest), kRecordsKey);
    // Posting calls handleBulletin before it returns, so the next page is built, or the panel
    // removed, inside this call. That is why keep is needed and the old page is hidden first.
    NSNotificationCenter::defaultCenter()->postNotificationName(kNotification, this, info);
}

void BulletinLayer::handleBulletin(NSObject* object) {
    auto* notification = dynamic_cast<NSNotification*>(object);
    Ref<BulletinLayer> keep(this);
    // Each registration serves one post; showBulletin registers again if another page follows.
    NSNotificationCenter::defaultCenter()->removeObserver(this, kNotification, this);
    NSDictionary* info = notification ? notification->userInfo() : nullptr;
    auto* rest = info ? dynamic_cast<NSArray*>(info->objectForKey(kRecordsKey)) : nullptr;
    _bulletins = NSMutableArray::arrayWithArray(rest);
    showBulletin();
}
