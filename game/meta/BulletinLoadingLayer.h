// The invisible layer that makes one exchange with the game server's bulletin service and then shows what
// came back. One exchange asks for one of five things (the request's method "m"):
//
//   1 the current bulletins            layerWithBulletin()              "d" = ""
//   2 the gifts a condition earned     layerWithConditionGift("chong600") "d" = the condition
//   3 the gifts meant for this device  layerWithPersonalGift()          "d" = the device UUID
//   4 the gifts behind a redeem code   layerWithRedeemCode(code)        "d" = "", "r" = the code
//   5 may the redeem button be shown   layerWithCanShowRedeem()         "d" = the device UUID
//
//   scene->addChild(BulletinLoadingLayer::layerWithBulletin(), 99);   // the caller lets go of it
//
// The request goes out at once, enciphered like the score database's (KXScoredb) but to
// "/bulletin/api.php" under the key prefix setting OBEL_BULLETIN_KEY_PREFIX. The answer, a JSON array of
// records, is checked before use (see `readBulletins`): records that are not dictionaries with text
// "title"/"content", integer "m", "t", "id" and a dictionary "p" are skipped, and an answer that is no
// array (or does not decipher) counts as an empty list. Records are shown one by one in a `BulletinLayer`
// added to this layer at z 99; method 5 instead sets the redeem permission from the first record's
// "content". When nothing is shown the layer ends itself (`showNextLayer`), offering the daily login
// reward for method 1 when today has not been counted yet. A transport failure removes the layer and
// nothing follows. The layer holds no touches and draws nothing of its own.
#pragma once

#include <string>
#include <string_view>

#include "app/KXScoredb.h"
#include "nodes/CCLayer.h"
#include "support/NSArray.h"
#include "support/NSDictionary.h"

class NSData;

class BulletinLoadingLayer : public CCLayer, public KXScoredbDelegate {
public:
    enum Method { kBulletin = 1, kConditionGift = 2, kPersonalGift = 3, kRedeemCode = 4, kCanShowRedeem = 5 };
    static constexpr int kPanelZ = 99;
    // Caps on the texts a panel shows, in UTF-8 bytes (cut at a character boundary).
    static constexpr std::size_t kMaxTitleBytes = 120;
    static constexpr std::size_t kMaxContentBytes = 1200;
    // Answers larger than this are not parsed (an empty list).
    static constexpr std::size_t kMaxAnswerBytes = 1u << 20;

    static BulletinLoadingLayer* layerWithBulletin();
    static BulletinLoadingLayer* layerWithConditionGift(const std::string& giftName);
    static BulletinLoadingLayer* layerWithPersonalGift();
    static BulletinLoadingLayer* layerWithRedeemCode(const std::string& code);
    static BulletinLoadingLayer* layerWithCanShowRedeem();

    // The plain layer (touches off); no exchange. One of the initialisers below may follow.
    bool init() override;
    bool initWithBulletin();
    bool initWithConditionGift(const std::string& giftName);
    bool initWithPersonalGift();
    bool initWithRedeemCode(const std::string& code);
    bool initWithCanShowRedeem();

    void startGetBulletin();
    void startGetPersonalGift();
    // Builds the request for `text` and `method` and sends it; a request that cannot be sent (no server,
    // key prefix or device identity) ends the layer as a failed exchange does.
    void startGetConditionGift(const std::string& text, int method);

    // Whether a game server and the bulletin key prefix are set (else nothing is asked for).
    static bool serviceConfigured();
    // The request object of a method: "lang", "bundle", "os", "ver", "s", "d", ("r" for method 4), "i",
    // "a" = 100, "m".
    static NSMutableDictionary* requestObject(const std::string& text, int method);

    // The deciphered answer (nil: it did not decipher), main thread.
    void reportFinishVerify(NSData* answer);
    // The exchange failed: the layer leaves its parent; no panel, gift, flag or daily reward follows.
    void reportFailToVerify();
    // Ends the layer: for method 1 offers the daily reward (when today is not counted yet) on the parent.
    void showNextLayer(int method);

    // The records of an answer that are fit to show, their texts capped; an answer that is no JSON array
    // gives an empty list. `malformed` (optional) counts the records that were skipped.
    static NSMutableArray* readBulletins(std::string_view json, int* malformed = nullptr);
    // Method 5: the permission read from the first element of an answer ("content" a number or a text
    // with a leading integer): 1 shown, 0 hidden, -1 when the answer has no first record (keep the flag).
    static int readRedeemPermission(std::string_view json);

    int requestMethod() const { return _requestMethod; }
    NSMutableArray* bulletins() const { return _bulletins.get(); }
    const std::string& conditionGift() const { return _conditionGift; }
    const std::string& redeemCode() const { return _redeemCode; }
    NSDictionary* lastRequest() const { return _lastRequest.get(); }

    // KXScoredbDelegate.
    void didReciveScores(NSData* reply) override { reportFinishVerify(reply); }
    void didFailToReach() override { reportFailToVerify(); }

private:
    Ref<NSMutableArray> _bulletins;
    int _requestMethod = 0;
    std::string _conditionGift;
    std::string _redeemCode;
    Ref<NSDictionary> _lastRequest;
};
