// The modal panel that shows bulletin records one by one (title, text, OK) over the black veil. Each OK
// applies that record's gift to the save (through GameDataManager::recvSystemGifts, which clamps and
// saturates amounts) unless the record is a plain notice ("m" 1 and "t" 1), hides that record's page and
// posts "notification_bulletin" with the records still to show. A panel posts with itself as the
// notification's object and observes only its own posts, so two panels open at once never take each
// other's records. After the last record it offers the daily login reward (when today has not been
// counted yet) on its parent and removes itself.
//
//   BulletinLayer* panel = BulletinLayer::node<BulletinLayer>();
//   panel->setBulletins(records);          // checked records (BulletinLoadingLayer::readBulletins)
//   loader->addChild(panel, 99);
//   panel->showBulletin();
#pragma once

#include <string>

#include "anim/AeAnimation.h"
#include "ui/TopLayer.h"
#include "support/NSArray.h"

class CCLabelTTF;
class CCLayer;
class CCMenuItem;
class NSDictionary;

class BulletinLayer : public TopLayer {
public:
    static constexpr const char* kNotification = "notification_bulletin";
    // The notification's user-info key holding the records still to show.
    static constexpr const char* kRecordsKey = "bulletins";
    static constexpr const char* kAnimation = "ks_new_ru.json";
    static constexpr const char* kOkPicture = "ksjm-qd.png";
    static constexpr const char* kOkHolder = "#ksjm-ks.png";
    static constexpr const char* kCloseHolder = "#ksjm-x";
    static constexpr const char* kTitleHolder = "#djgm-cdq-bt";
    static constexpr const char* kTextHolder = "#kajm_xzdj";
    static constexpr const char* kFont = "TrebuchetMS-Bold";
    static constexpr float kLabelWidth = 213.5f;

    ~BulletinLayer() override;

    void setBulletins(NSArray* records);
    NSMutableArray* bulletins() const { return _bulletins.get(); }

    // Shows the next record, or ends the panel when none is left.
    void showBulletin();
    // The panel's own "notification_bulletin": the records left, then the next one.
    void handleBulletin(NSObject* notification);
    // A panel label: every backslash-n pair becomes a line break; left aligned, 213.5 points wide, a title
    // 41 points high at 14 points, a text 151 high at 12.
    static CCLabelTTF* getALabel(const std::string& text, bool isTitle);
    static std::string withLineBreaks(const std::string& text);

    // The page of the record on show and its OK (nil before the first record).
    AeAnimation* currentAe() const { return _ae.get(); }
    CCMenuItem* okItem() const { return _ok; }
    int pagesShown() const { return _pagesShown; }

private:
    // The artwork cannot show a record: the panel ends as after its last record.
    void giveUp();
    void confirm(NSDictionary* record, NSArray* rest, CCMenuItem* item, CCLayer* page);

    Ref<NSMutableArray> _bulletins;
    Ref<AeAnimation> _ae;
    CCMenuItem* _ok = nullptr;
    int _pagesShown = 0;
};
