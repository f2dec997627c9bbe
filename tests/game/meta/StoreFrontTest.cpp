// The store front against the scriptable test channel, the stand-in and the sandbox: logging in instead of
// paying, the payment record, the order serials, grants only for pending orders (once, also across a
// restart, in one write with the order's removal), failures, bad answers, the weakly held delegate and
// waiting layer, and the call recorder.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
#include <memory>
#include <regex>
#include <set>

#include "../../commonlibs/online/OnlineFixture.h"
#include "DeliveryFixture.h"
#include "HeadlessView.h"
#include "ScreenshotFiles.h"
#include "app/ArchiveLoader.h"
#include "app/ArchiveExtensions.h"
#include "support/CCFileUtils.h"
#include "KXUtility/KXDevice.h"
#include "harness/ServerStandin.h"
#include "app/KXScoredb.h"
#include "meta/AndroidIAPWaitingLayer.h"
#include "menus/CCMenuItem.h"
#include "support/CCScheduler.h"
#include "meta/FaceBook.h"
#include "KXGameCenter/KXGameCenter.h"
#include "KXGameCenter/KXGameCenterFloatBox.h"
#include "KXPushMessage/KXPushMessageEngine.h"
#include "KXStatistics/KXStatisticsEngine.h"
#include "support/SharedInstances.h"
#include "app/StorePendingOrders.h"
#include "app/StoreProducts.h"
#include "meta/StoreUnavailablePanel.h"
#include "meta/zozedIAPSales.h"
#include "meta/zozedJorvBridge.h"
#include "overlay/OverlayRoot.h"
#include "platform/AppFolders.h"
#include "platform/KeepAside.h"
#include "platform/StoreChannel.h"

namespace storefronttest {

using platform::StoreEvent;
using platform::TestStoreChannel;

// Products two and four are the ones whose grants the tests measure, at 11358 and 4288 gold.
// Product seven sells items rather than gold and serves to check the payment record.
const std::string kProduct2 = "com.quillaby.iphone.quillabyobel2";
const std::string kProduct4 = "com.quillaby.iphone.quillabyobel4";
const std::string kProduct7 = "com.quillaby.iphone.quillabyobel7";

// The recorder's lines as "operation argument".
struct RecordedCalls {
    std::vector<std::string> lines;
    // The recorder captures this object, so lines made before it exists are missing from the list.
    // A test that wants to see setDelegate has to call it again after creating the recorder.
    RecordedCalls() {
        zozedIAPSales::setCallRecorder([this](const std::string& op, const std::string& arg) { lines.push_back(op + " " + arg); });
    }
    // Without this a later call on the front would write into a vector that is gone.
    ~RecordedCalls() { zozedIAPSales::setCallRecorder({}); }
};

// The delivery fixture (a fresh save, a running empty scene, the application delegate) with a store channel
// installed before the front starts.
class StoreFront : public deliveryfixture::AppDelegateFixture {
protected:
    void SetUp() override {
        // The waiting layer draws: a headless view and the game's picture archive.
        CCFileUtils::sharedFileUtils()->setBundlePath(OBEL_CONTENT_BUNDLE_DIR);
        platform::setBundleResourcePath(OBEL_CONTENT_BUNDLE_DIR);
        // Built here and not as a plain member, so that TearDown can end it at a chosen moment,
        // after the store front and before the base's own teardown.
        view.emplace(320, 480);
        ASSERT_TRUE(*view) << "no headless GL view";
        CCFileUtils::sharedFileUtils()->buildSearchResolutionsOrder();
        ASSERT_TRUE(ArchiveLoader::singleton()->openArchiveFile(resourceArchivePath("image.ar")));
        // The base has to be set up before the next line, which already uses its list of heard
        // notifications, and before its application delegate is handed to the front.
        AppDelegateFixture::SetUp();
        notes->listen(zozedIAPSales::kPurchaseFailedNotification);
        channel = std::make_shared<TestStoreChannel>();
        // Logged in from the start, so that a sale goes straight to paying; tests about the login
        // switch this off themselves.
        channel->setLoggedIn(true, "test-player");
        // The channel must be in place before the first call of front(), because the front
        // registers the game with whichever channel it finds. The calls list therefore begins with
        // registerApp.
        platform::setStoreChannel(channel);
        front()->setDelegate(app.get());
    }
    void TearDown() override {
        // The channel and the front go first, so that neither carries an answer or a waiting layer
        // over into the next test.
        platform::setStoreChannel(nullptr);
        zozedIAPSales::purgeSharedInstance();
        view.reset();
        AppDelegateFixture::TearDown();
    }
    static zozedIAPSales* front() { return zozedIAPSales::sharedInstance(); }
    static int32_t gold() { return save()->totalGoldCount(); }
    // An empty optional means that no such order is pending, which the tests use to tell a granted
    // order from a failed one.
    static std::optional<std::string> pending(const std::string& serial) {
        return GameDataManager::singleton()->pendingOrderProduct(serial);
    }
    // The pending orders of a record (the one in memory, or one read from the file).
    static StorePendingOrders::Table ordersOf(const GameSaveInfos* record) {
        // Builds a plain table by value, so the record in memory and the one read from disk can be
        // compared with the same expectation. A missing record or table gives an empty result, and
        // an entry whose product is not text is left out.
        StorePendingOrders::Table t;
        if (record && record->pendingOrders())
            for (const auto& [serial, product] : *record->pendingOrders())
                if (auto* text = dynamic_cast<const NSString*>(product.get())) t.emplace(serial, text->str());
        return t;
    }
    // The serial of the last payment the channel was asked for.
    std::string lastSerial() const {
        // Before the first payment there is no record to look at, so the answer is an empty serial
        // instead of a read past the list.
        return channel->paidRecords().empty() ? std::string() : channel->paidRecords().back().at("orderSerial");
    }
    // How often a notification was heard since the list was last cleared.
    int heardCount(const std::string& wanted) const {
        int n = 0;
        // The comparison adds 1 for a match and 0 otherwise; the object that came with the
        // notification plays no part.
        for (const auto& [name, object] : notes->heard) n += name == wanted;
        return n;
    }
    int failures() const { return heardCount(zozedIAPSales::kPurchaseFailedNotification); }
    int pagesClosed() const { return heardCount(zozedJorvBridge::notificationName(StoreEvent::PageClosed)); }
    // Posts through the channel without a delay, so the front has dealt with the answer by the
    // time this returns. The serial is passed on unchecked, which the tests of bad answers need.
    void answer(StoreEvent e, std::optional<int64_t> code, const std::string& serial) { channel->post(e, {code, serial}); }

    std::shared_ptr<TestStoreChannel> channel;
    std::optional<HeadlessView> view;
};

// ---- Buying ---------------------------------------------------------------------------------------------

TEST_F(StoreFront, NotLoggedInTheSaleOnlyLogsInAndTheTapIsSpent) {
    // The fixture registered the game while logged in; from here on the sale finds no player and
    // has to ask for a login.
    channel->setLoggedIn(false);
    // A login that stays unanswered keeps the test at the moment after the tap, so nothing later
    // can hide a payment started too early.
    channel->loginOutcome = TestStoreChannel::LoginOutcome::NoAnswer;
    front()->sale(kProduct2);
    EXPECT_EQ(channel->calls(), (std::vector<std::string>{"registerApp", "login"}));
    EXPECT_TRUE(channel->paidRecords().empty());
    EXPECT_EQ(GameDataManager::singleton()->pendingOrderCount(), 0u);
    EXPECT_EQ(front()->waitingLayer(), nullptr);
}

TEST_F(StoreFront, ProductFourSendsItsPriceNameAndAFreshSerial) {
    // The four fields are whether it succeeds, its code, its delay in seconds and whether it
    // answers at all. With the last one false the payment stays open, so the order and the waiting
    // layer can be looked at.
    channel->payments.push_back({false, std::nullopt, 0, false});
    front()->sale(kProduct4);
    ASSERT_EQ(channel->paidRecords().size(), 1u);
    const platform::StorePaymentRecord& r = channel->paidRecords()[0];
    // The count guards against additional keys, which the lookups by name below would not notice.
    EXPECT_EQ(r.size(), 6u);
    EXPECT_EQ(r.at("productPrice"), "1200");
    EXPECT_EQ(r.at("productName"), "4000金币再送288");
    EXPECT_EQ(r.at("gameServerId"), "1");
    EXPECT_EQ(r.at("channelServerId"), "1");
    EXPECT_EQ(r.at("ext"), "zqios");
    // A serial is the word, the product identifier and 32 lower-case hex digits, joined by
    // underscores and closed by zq. The dots are escaped so that they match dots alone.
    EXPECT_TRUE(std::regex_match(r.at("orderSerial"),
                                 std::regex(R"(quillaby_com\.quillaby\.iphone\.quillabyobel4_[0-9a-f]{32}zq)")))
        << r.at("orderSerial");
    // The order is on record although no answer has come, which is what lets a late answer be
    // matched to its product.
    EXPECT_EQ(pending(r.at("orderSerial")), kProduct4);
    ASSERT_NE(front()->waitingLayer(), nullptr);
    EXPECT_EQ(front()->waitingLayer()->parent(), runningScene());
    // The mark depends on the channel, and the scripted test channel does not count as a sandbox.
    EXPECT_FALSE(front()->waitingLayer()->hasSandboxMark());
}

// An order that cannot be recorded starts no payment: no channel call, no waiting layer, the failure heard
// once, nothing pending; whether the save cannot be written, the table is full or a transaction is open.
TEST_F(StoreFront, AnOrderThatCannotBeRecordedStartsNoPayment) {
    enum class Why { WriteFails, TableFull, InTransaction };
    struct Case {
        const char* what;
        Why why;
    };
    GameDataManager* data = GameDataManager::singleton();
    const std::string savePath = GameDataManager::savePath(GameDataManager::kSaveFileName);
    for (const Case& c : {Case{"the save cannot be written", Why::WriteFails}, Case{"the table is full", Why::TableFull},
                          Case{"a transaction is open", Why::InTransaction}}) {
        SCOPED_TRACE(c.what);
        // Each case begins with an empty table both in memory and on disk, so an order left by the
        // case before cannot be mistaken for a new one.
        save()->setPendingOrders(nullptr);
        ASSERT_TRUE(data->saveAll());
        std::size_t before = 0;
        if (c.why == Why::TableFull) {
            // Fills the table to its limit with well-formed entries, so that the sale fails for
            // want of room and not because an entry is malformed.
            NSMutableDictionary* orders = NSMutableDictionary::dictionaryWithCapacity(GameSaveInfos::kMaxPendingOrders);
            for (std::size_t i = 1; i <= GameSaveInfos::kMaxPendingOrders; ++i) {
                // 32 digits and the closing zero. The counter is printed in lower-case hex padded
                // with zeros, so 26 ends in 1a; each value gives a different serial and none
                // replaces another.
                char uuid[33];
                std::snprintf(uuid, sizeof uuid, "%032zx", i);
                orders->setObject(NSString::stringWithUTF8String(kProduct2), storeOrderSerial(kProduct2, uuid));
            }
            save()->setPendingOrders(orders);
            ASSERT_TRUE(data->saveAll());
            // The full table has to stay exactly as large as it was; the other two cases expect no
            // orders.
            before = GameSaveInfos::kMaxPendingOrders;
        }
        // An optional, because the transaction is wanted in one case only and has to be closed at
        // a chosen point before the round ends.
        std::optional<GameDataManager::Transaction> open;
        if (c.why == Why::InTransaction) open.emplace(data);
        if (c.why == Why::WriteFails) {
            // A folder stands where the save is renamed into place.
            std::filesystem::remove(savePath);
            // A file cannot be renamed onto a folder, so the write of the save fails at its last
            // step. The old save is removed first because a folder cannot be created where a file
            // stands.
            std::filesystem::create_directory(savePath);
        }
        RecordedCalls calls;
        const int failedBefore = failures();
        // The channel is ready to take a payment, so an empty list of paid records shows that the
        // front did not ask, and not that the script had run out.
        channel->payments.push_back({false, std::nullopt, 0, false});
        front()->sale(kProduct2);
        EXPECT_TRUE(channel->paidRecords().empty()) << "the channel was asked to pay";
        EXPECT_EQ(front()->waitingLayer(), nullptr);
        EXPECT_EQ(failures() - failedBefore, 1);
        EXPECT_EQ(data->pendingOrderCount(), before);
        // rfind with start 0 can match at the beginning only, so this counts the lines whose
        // operation is pending. There must be none for an order that was not recorded.
        EXPECT_EQ(std::count_if(calls.lines.begin(), calls.lines.end(), [](const std::string& l) { return l.rfind("pending ", 0) == 0; }),
                  0);
        // The transaction closes and the folder goes before the next round, which starts by saving
        // and asserts that the save succeeds.
        open.reset();
        if (c.why == Why::WriteFails) std::filesystem::remove(savePath);
        // The scripted payment was not used up; left in the queue it would pile up from case to
        // case.
        channel->payments.clear();
    }
    // Able to record again: the next sale pays.
    save()->setPendingOrders(nullptr);
    ASSERT_TRUE(data->saveAll());
    channel->payments.push_back({false, std::nullopt, 0, false});
    front()->sale(kProduct2);
    // The list has been growing since the start of the test, so a size of 1 also shows that none
    // of the three refused sales reached the channel.
    EXPECT_EQ(channel->paidRecords().size(), 1u);
    EXPECT_NE(front()->waitingLayer(), nullptr);
}

// The waiting layer leaves its scene with every answer, and a second payment's layer takes the place of the
// first one's: one veil at a time.
TEST_F(StoreFront, EachAnswerTakesTheWaitingLayerOffItsSceneAndASecondPaymentReplacesIt) {
    struct Case {
        StoreEvent event;
        int64_t code;
    };
    for (const Case c : {Case{StoreEvent::PaymentSucceeded, 0}, Case{StoreEvent::PaymentFailed, 1}}) {
        SCOPED_TRACE(platform::storeEventName(c.event));
        channel->payments.push_back({false, std::nullopt, 0, false});
        front()->sale(kProduct2);
        // The front holds its layer weakly, so the test keeps it alive itself in order to read its
        // parent after the answer.
        Ref<AndroidIAPWaitingLayer> layer(front()->waitingLayer());
        ASSERT_NE(layer.get(), nullptr);
        EXPECT_EQ(layer->parent(), runningScene());
        answer(c.event, c.code, lastSerial());
        EXPECT_EQ(layer->parent(), nullptr) << "the veil stays over the scene";
        EXPECT_EQ(front()->waitingLayer(), nullptr);
    }
    // Replaces the queue by two payments that stay silent, so the first layer is still up when the
    // second sale begins.
    channel->payments.assign(2, {false, std::nullopt, 0, false});
    front()->sale(kProduct2);
    Ref<AndroidIAPWaitingLayer> first(front()->waitingLayer());
    front()->sale(kProduct4);
    ASSERT_NE(first.get(), nullptr);
    ASSERT_NE(front()->waitingLayer(), nullptr);
    // The first layer is still held by the test, so its address cannot have been used again and
    // the comparison of pointers can be relied on.
    EXPECT_NE(front()->waitingLayer(), first.get());
    EXPECT_EQ(first->parent(), nullptr) << "two veils";
    EXPECT_EQ(front()->waitingLayer()->parent(), runningScene());
}

// The screen that starts a payment may stand high in its scene (the gold shop at z-order 100): the
// waiting layer goes above every child, or the shop covers its spinner and sandbox mark.
TEST_F(StoreFront, TheWaitingLayerStandsAboveEveryChildOfTheScene) {
    channel->payments.assign(3, {false, std::nullopt, 0, false});
    struct Case {
        int highest;
        int expected;
    };
    // The layer goes one above the highest child but not below 1: a child at 100 gives 101, while
    // children at 0 and at -5 both give 1.
    for (const Case c : {Case{-5, 1}, Case{0, 1}, Case{100, 101}}) {
        SCOPED_TRACE(c.highest);
        CCNode* shop = obelCreate<CCNode>();
        runningScene()->addChild(shop, c.highest);
        front()->sale(kProduct2);
        ASSERT_NE(front()->waitingLayer(), nullptr);
        EXPECT_EQ(front()->waitingLayer()->zOrder(), c.expected);
        // The waiting layer is a child of the scene too. Left there, it would count as the highest
        // child in the next case and push that result up.
        front()->dismiss();
        shop->removeFromParentAndCleanup(true);
    }
}

TEST_F(StoreFront, TwoPurchasesHaveTwoSerials) {
    channel->payments.assign(2, {false, std::nullopt, 0, false});
    front()->sale(kProduct2);
    front()->sale(kProduct2);
    ASSERT_EQ(channel->paidRecords().size(), 2u);
    EXPECT_NE(channel->paidRecords()[0].at("orderSerial"), channel->paidRecords()[1].at("orderSerial"));
    // Neither payment has been answered, so both orders wait side by side; the second does not
    // replace the first, although the product is the same.
    EXPECT_EQ(GameDataManager::singleton()->pendingOrderCount(), 2u);
}

TEST_F(StoreFront, ThePaymentRecordIsFilledByKeyNameInTheChannelsOrder) {
    // The channel names its fields in a different order and adds one, so a record filled by
    // position would put the values under the wrong keys.
    channel->keys = {"ext", "orderSerial", "channelServerId", "productName", "productPrice", "gameServerId", "extra"};
    front()->sale(kProduct7);
    ASSERT_EQ(channel->paidRecords().size(), 1u);
    const platform::StorePaymentRecord& r = channel->paidRecords()[0];
    EXPECT_EQ(r.at("productPrice"), "1200");
    EXPECT_EQ(r.at("productName"), "3个虎口脱险");
    EXPECT_EQ(r.at("ext"), "zqios");
    EXPECT_EQ(r.at("gameServerId"), "1");
    EXPECT_EQ(r.at("channelServerId"), "1");
    // Only the beginning is compared; the random digits that follow differ from run to run.
    EXPECT_EQ(r.at("orderSerial").rfind("quillaby_" + kProduct7 + "_", 0), 0u);
    EXPECT_EQ(r.at("extra"), "") << "a key the game has no value for goes empty";
}

TEST_F(StoreFront, AnIdentifierOutsideTheTableIsRefused) {
    // Logged out on purpose: an accepted product would lead to a login call here, so a list with
    // registerApp alone shows that the identifier was refused before the login was looked at.
    channel->setLoggedIn(false);
    // The numbers 0 and 11 and the trailing blank are near misses of real identifiers, so neither
    // a test of the beginning nor trimming would be strict enough.
    for (const std::string id : {"com.quillaby.iphone.quillabyobel0", "com.quillaby.iphone.quillabyobel11", "",
                                 "com.quillaby.iphone.quillabyobel1 ", "../x"}) {
        front()->sale(id);
        EXPECT_EQ(channel->calls(), std::vector<std::string>{"registerApp"}) << id;
    }
    EXPECT_EQ(GameDataManager::singleton()->pendingOrderCount(), 0u);
}

// ---- Answers --------------------------------------------------------------------------------------------

TEST_F(StoreFront, CompletedPaymentsGrantOnceAndOthersFail) {
    struct Case {
        StoreEvent event;
        int64_t code;
        int grants;
    };
    // Event and code decide together. Codes 2009 and 2012 grant even though they come as failures,
    // their neighbours 2008, 2010, 2011 and 2013 do not, and code 0 grants with the success event
    // but not with the failure event.
    const Case cases[] = {
        {StoreEvent::PaymentSucceeded, 0, 1}, {StoreEvent::PaymentFailed, 2009, 1}, {StoreEvent::PaymentFailed, 2012, 1},
        {StoreEvent::PaymentFailed, 1, 0},    {StoreEvent::PaymentFailed, 2008, 0}, {StoreEvent::PaymentFailed, 2010, 0},
        {StoreEvent::PaymentFailed, 2011, 0}, {StoreEvent::PaymentFailed, 2013, 0}, {StoreEvent::PaymentFailed, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(platform::storeEventName(c.event)) + " " + std::to_string(c.code));
        channel->payments.push_back({false, std::nullopt, 0, false});  // the test answers
        // Gold and failures add up over the cases, so each case is measured from its own starting
        // values.
        const int32_t before = gold();
        const int failedBefore = failures();
        front()->sale(kProduct2);
        const std::string serial = lastSerial();
        ASSERT_NE(front()->waitingLayer(), nullptr);
        answer(c.event, c.code, serial);
        EXPECT_EQ(front()->waitingLayer(), nullptr) << "every answer takes the waiting layer away";
        // Product two is worth 11358 gold, and the expectation is that amount for a completed
        // payment and 0 for any other.
        EXPECT_EQ(gold() - before, c.grants * 11358);
        EXPECT_EQ(failures() - failedBefore, c.grants ? 0 : 1);
        // The same answer again grants nothing more.
        answer(c.event, c.code, serial);
        EXPECT_EQ(gold() - before, c.grants * 11358);
        // Orders of failed cases stay in the table while the later cases run. Each case looks up
        // its own serial, so they do not disturb one another.
        EXPECT_EQ(pending(serial).has_value(), c.grants == 0) << "a failed order stays pending, a granted one is gone";
    }
}

TEST_F(StoreFront, TheOrderIsOnDiskBeforeThePaymentAndItsGrantAndRemovalAreOneWrite) {
    // A payment that succeeds with code 0 after half a second, which leaves time to look at the
    // disk between the order and the grant.
    channel->payments.push_back({true, 0, 0.5, true});
    const int32_t before = gold();
    std::string serial;
    {
        // Counts the writes of the sale alone. The block ends this counter, so the one further
        // down starts from zero for the grant.
        deliveryfixture::SaveWrites writes;
        front()->sale(kProduct2);
        serial = lastSerial();
        EXPECT_EQ(writes.count(), 1) << "the order, written before the channel is asked to pay";
        ASSERT_TRUE(savedRecord());
        // Read back from the file, not from memory: if the game ended at this point, the order
        // would still be known at the next start.
        EXPECT_EQ(ordersOf(savedRecord()), (StorePendingOrders::Table{{serial, kProduct2}}));
        EXPECT_EQ(savedRecord()->totalGoldCount(), before);
    }
    EXPECT_FALSE(std::filesystem::exists(platform::applicationDocumentsPath() + "/" + StorePendingOrders::kFileName))
        << "no file of its own any more";
    deliveryfixture::SaveWrites writes;
    // The front's update drives the channel's clock. After 0.49 s the answer is still held back;
    // another 0.02 s makes 0.51 s, past the delay of 0.5 s.
    front()->update(0.49f);
    EXPECT_EQ(gold(), before) << "the answer waits for its delay";
    front()->update(0.02f);
    EXPECT_EQ(gold(), before + 11358);
    // Were these two writes, a stop between them could leave the gold granted with the order still
    // pending, or the order gone without its gold.
    EXPECT_EQ(writes.count(), 1) << "the grant and the order's removal, in one write";
    ASSERT_TRUE(savedRecord());
    EXPECT_EQ(savedRecord()->totalGoldCount(), before + 11358);
    EXPECT_TRUE(ordersOf(savedRecord()).empty());
}

// Outside data: answers that must grant nothing, never crash, and leave the pending table as it was.
TEST_F(StoreFront, BadAnswersGrantNothingAndLeaveThePendingTable) {
    // The order stays unanswered, so there is a real pending entry that each bad answer could
    // wrongly grant or remove.
    channel->payments.push_back({false, std::nullopt, 0, false});
    front()->sale(kProduct2);
    const std::string serial = lastSerial();
    // The serial ends in 32 digits and the two letters of zq. Starting 34 characters from the end
    // and taking 32 gives the digits alone.
    const std::string uuid = serial.substr(serial.size() - 34, 32);
    // Well formed and with the digits of the real order, so it can fail on its product alone.
    const std::string unknownProduct = storeOrderSerial("com.quillaby.iphone.quillabyobel11", uuid);
    struct Case {
        const char* what;
        StoreEvent event;
        std::optional<int64_t> code;
        std::string serial;
    };
    // Some entries break the shape of a serial; others are well formed but name an order that is
    // not in the table. The first two carry the real pending serial and leave out the code, since
    // a serial without a code must not be enough.
    const Case cases[] = {
        {"success without a code", StoreEvent::PaymentSucceeded, std::nullopt, serial},
        {"2009 without a code", StoreEvent::PaymentFailed, std::nullopt, serial},
        {"two fields", StoreEvent::PaymentSucceeded, 0, "quillaby_" + kProduct2},
        {"four fields", StoreEvent::PaymentSucceeded, 0, serial + "_x"},
        {"upper-case digits", StoreEvent::PaymentSucceeded, 0, storeOrderSerial(kProduct2, std::string(32, 'A'))},
        {"31 digits", StoreEvent::PaymentSucceeded, 0, storeOrderSerial(kProduct2, std::string(31, 'a'))},
        {"no suffix", StoreEvent::PaymentSucceeded, 0, serial.substr(0, serial.size() - 2)},
        {"empty", StoreEvent::PaymentSucceeded, 0, ""},
        {"a product outside the table", StoreEvent::PaymentSucceeded, 0, unknownProduct},
        {"another product's serial", StoreEvent::PaymentSucceeded, 0, storeOrderSerial(kProduct4, uuid)},
        {"not pending", StoreEvent::PaymentFailed, 2012, storeOrderSerial(kProduct2, std::string(32, 'b'))},
        {"a huge serial", StoreEvent::PaymentSucceeded, 0, std::string(100000, 'q')},
    };
    const int32_t before = gold();
    for (const Case& c : cases) {
        answer(c.event, c.code, c.serial);
        EXPECT_EQ(gold(), before) << c.what;
        // The whole table is compared and not just its size, so an entry swapped for another would
        // show as well.
        EXPECT_EQ(ordersOf(save()), (StorePendingOrders::Table{{serial, kProduct2}})) << c.what;
    }
    // A payment notification with some other object than a result.
    NSNotificationCenter::defaultCenter()->postNotificationName(
        zozedJorvBridge::notificationName(StoreEvent::PaymentSucceeded), NSString::stringWithString(serial));
    // These two are posted straight to the notification centre, past the channel, so the front has
    // to check the type of the object it receives, and here also that there is one.
    NSNotificationCenter::defaultCenter()->postNotificationName(
        zozedJorvBridge::notificationName(StoreEvent::PaymentFailed), nullptr);
    EXPECT_EQ(gold(), before);
    // The real answer still grants, once.
    answer(StoreEvent::PaymentSucceeded, 0, serial);
    // Shows that the pending order survived all of the above in a usable state, and not merely
    // that it is still listed.
    EXPECT_EQ(gold(), before + 11358);
}

TEST_F(StoreFront, APendingOrderSurvivesARestartAndIsGrantedOnce) {
    channel->payments.push_back({false, std::nullopt, 0, false});
    front()->sale(kProduct4);
    const std::string serial = lastSerial();
    // The game ends before the answer; the next start reads the table back with the save.
    zozedIAPSales::purgeSharedInstance();
    // Ends the record in memory after the front is gone, so what loadAll brings back can come from
    // the file alone.
    GameDataManager::end();
    GameDataManager::singleton()->loadAll();
    // The purge dropped the front together with its delegate. This call makes a new front on the
    // same channel and gives it somebody to grant to.
    front()->setDelegate(app.get());
    EXPECT_EQ(pending(serial), kProduct4);
    const int32_t before = gold();
    answer(StoreEvent::PaymentSucceeded, 0, serial);
    answer(StoreEvent::PaymentSucceeded, 0, serial);
    // 4288 is the 4000 gold of product four and its bonus of 288. The answer was given twice, so a
    // second grant would show as 8576.
    EXPECT_EQ(gold(), before + 4288);
    EXPECT_EQ(GameDataManager::singleton()->pendingOrderCount(), 0u);
    // Once more after another start: the grant went with the order.
    GameDataManager::end();
    // Reads the save once more. Had the removal of the order not been written along with the
    // grant, the order would be back here and the next answer would pay again.
    GameDataManager::singleton()->loadAll();
    answer(StoreEvent::PaymentSucceeded, 0, serial);
    EXPECT_EQ(gold(), before + 4288);
}


// ---- Weak links -----------------------------------------------------------------------------------------

TEST_F(StoreFront, AFreedDelegateIsNotCalledAndTheOrderStaysPending) {
    Ref<deliveryfixture::CountingAppDelegate> other;
    {
        // Creating the object leaves a reference in the pool. Once the pool has drained, the Ref
        // above is the sole owner, so the reset further down really frees the delegate.
        AutoreleasePool pool;
        other = obelCreate<deliveryfixture::CountingAppDelegate>();
    }
    front()->setDelegate(other.get());
    channel->payments.push_back({false, std::nullopt, 0, false});
    front()->sale(kProduct2);
    const std::string serial = lastSerial();
    // The last reference goes while the payment is open, as when the receiver ends before the
    // channel answers.
    other.reset();
    EXPECT_EQ(front()->delegate(), nullptr);
    const int32_t before = gold();
    answer(StoreEvent::PaymentSucceeded, 0, serial);
    EXPECT_EQ(gold(), before);
    // An answer that finds no delegate must not use the order up, or the player would have paid
    // for nothing.
    EXPECT_EQ(pending(serial), kProduct2);
    // With a delegate again, the channel's next delivery of that answer grants it.
    front()->setDelegate(app.get());
    // The same serial is posted again; it still matches because the first delivery left the order
    // in the table.
    answer(StoreEvent::PaymentSucceeded, 0, serial);
    EXPECT_EQ(gold(), before + 11358);
}

namespace {
// A delegate of the store front that is an object and never takes itself off the front: only the front's weak
// hold can tell it is gone.
int gSalesHeardByPlainDelegate = 0;
// It counts calls and adds no gold, so tests that use it look at the counter and the pending
// table, not at the balance.
class PlainSalesDelegate : public NSObject, public zozedIAPSalesDelegate {
public:
    void sales(zozedIAPSales*, const std::string&) override { ++gSalesHeardByPlainDelegate; }
};
}  // namespace

TEST_F(StoreFront, ADelegateFreedWithoutLeavingTheFrontIsNotCalledAndTheOrderStaysPending) {
    // The counter is a global and would otherwise keep its value when the test is run repeatedly
    // in one process.
    gSalesHeardByPlainDelegate = 0;
    // Made with new, so the test owns the one reference and gives it back with release below; no
    // pool delays the end of the object.
    auto* plain = new PlainSalesDelegate();
    front()->setDelegate(plain);
    EXPECT_EQ(front()->delegate(), static_cast<zozedIAPSalesDelegate*>(plain));
    channel->payments.push_back({false, std::nullopt, 0, false});
    front()->sale(kProduct2);
    const std::string serial = lastSerial();
    // The failure takes the waiting layer away and leaves the order pending, so the later success
    // has something to match.
    answer(StoreEvent::PaymentFailed, 1, serial);  // not completed: the order waits
    plain->release();
    EXPECT_EQ(front()->delegate(), nullptr);
    const int32_t before = gold();
    answer(StoreEvent::PaymentSucceeded, 0, serial);
    EXPECT_EQ(gSalesHeardByPlainDelegate, 0);
    EXPECT_EQ(gold(), before);
    EXPECT_EQ(pending(serial), kProduct2);
    // A living one of the same kind is called, once.
    Ref<PlainSalesDelegate> living = Ref<PlainSalesDelegate>::adopt(new PlainSalesDelegate());
    // The living delegate is held by a Ref that took over the reference from new, because the
    // front itself does not keep it alive.
    front()->setDelegate(living.get());
    answer(StoreEvent::PaymentSucceeded, 0, serial);
    EXPECT_EQ(gSalesHeardByPlainDelegate, 1);
    // The order has left the table although this delegate grants nothing itself, so the removal is
    // the front's work once the delegate has been called.
    EXPECT_FALSE(pending(serial));
}

TEST_F(StoreFront, TheAnswerStillCompletesAfterThePlayerClosedTheWaitingLayerOrTheSceneChanged) {
    for (bool sceneChange : {false, true}) {
        SCOPED_TRACE(sceneChange ? "scene replaced" : "closed by the player");
        channel->payments.push_back({false, std::nullopt, 0, false});
        std::string serial;
        {
            AutoreleasePool pool;  // the frame's pool: what the frame let go of is freed at its end
            front()->sale(kProduct2);
            serial = lastSerial();
            // A plain pointer, good within this block only: the layer is freed when it has left
            // the scene and the pool drains.
            AndroidIAPWaitingLayer* layer = front()->waitingLayer();
            ASSERT_NE(layer, nullptr);
            ASSERT_NE(layer->closeButton(), nullptr);
            // The two ways a layer can go: the scene drops its children without the front being
            // told, or the player presses the layer's own close button.
            if (sceneChange)
                runningScene()->removeAllChildrenWithCleanup(true);
            else
                layer->closeButton()->activate();
        }
        EXPECT_EQ(front()->waitingLayer(), nullptr) << "held weakly: gone with its scene";
        const int32_t before = gold();
        // The answer is matched by its serial and the pending table, so it needs no waiting layer
        // to arrive at.
        answer(StoreEvent::PaymentSucceeded, 0, serial);
        EXPECT_EQ(gold(), before + 11358);
    }
}

// ---- Login ----------------------------------------------------------------------------------------------

TEST_F(StoreFront, LoginAnswersRestartTheFrameLoopAndOnlySuccessAsksForScores) {
    // A new recorder in each round keeps the lines of the two outcomes apart.
    for (auto outcome : {TestStoreChannel::LoginOutcome::Succeeds, TestStoreChannel::LoginOutcome::Fails}) {
        const bool succeeds = outcome == TestStoreChannel::LoginOutcome::Succeeds;
        RecordedCalls calls;
        channel->setLoggedIn(false);
        channel->loginOutcome = outcome;
        channel->scriptedUserId = "channel-user-42";
        // Paused beforehand, since otherwise a frame loop that had been running all along would
        // pass the check below.
        CCDirector::sharedDirector()->pause();
        FaceBook::getSingleton()->myFbInfo()->setFBId("");
        front()->sale(kProduct2);
        EXPECT_FALSE(CCDirector::sharedDirector()->isPaused()) << "the frame loop runs again";
        // The sale that led to the login is not carried on, even when the login succeeds; the
        // player has to tap again.
        EXPECT_TRUE(channel->paidRecords().empty()) << "the purchase is not resumed after the login";
        // Both outcomes record the sale. The line with getAllScores comes after a success only,
        // with the user id the channel gave.
        const std::vector<std::string> expected =
            succeeds ? std::vector<std::string>{"sale " + kProduct2, "getAllScores channel-user-42"}
                     : std::vector<std::string>{"sale " + kProduct2};
        EXPECT_EQ(calls.lines, expected);
        EXPECT_EQ(FaceBook::getSingleton()->myFbInfo()->fBId(), succeeds ? "channel-user-42" : "");
    }
}

TEST_F(StoreFront, EveryCallReachesTheRecorderWithSerialsAndGrants) {
    RecordedCalls calls;
    // Success with code 0 and no delay: the answer comes during the sale itself, so the grant
    // follows right behind the pending line.
    channel->payments.push_back({true, 0, 0, true});
    // The fixture set the delegate before the recorder existed, so it is set again here to have
    // the call recorded.
    front()->setDelegate(app.get());
    front()->sale(kProduct2);
    const std::string serial = lastSerial();
    // A product outside the table leaves its sale line and no pending line.
    front()->sale("com.quillaby.iphone.quillabyobel99");
    // The order was used up by the grant, so the same answer is now recorded as unmatched instead
    // of granting again.
    answer(StoreEvent::PaymentSucceeded, 0, serial);
    front()->getAllScores("p-1");
    const std::vector<std::string> expected = {
        "setDelegate CountingAppDelegate", "sale " + kProduct2,      "pending " + serial,     "grant " + serial,
        "sale com.quillaby.iphone.quillabyobel99", "unmatched " + serial, "getAllScores p-1"};
    // Compares the complete list, so a missing, additional or misplaced line fails.
    EXPECT_EQ(calls.lines, expected);
}

// ---- Stand-in and sandbox -------------------------------------------------------------------------------

TEST_F(StoreFront, TheStandinIsTheDefaultAndAPurchaseShowsTheNotAvailablePanel) {
    // Removes the setting for the length of the test, so a value in the environment of whoever
    // runs the tests cannot choose another channel.
    ScopedEnv unset{"OBEL_STORE_CHANNEL", std::nullopt};
    // The fixture's front is registered with the scripted channel. Both have to go, so that the
    // next use picks a channel by the setting and a new front registers with it.
    zozedIAPSales::purgeSharedInstance();
    platform::setStoreChannel(nullptr);
    EXPECT_EQ(platform::storeChannel().kind(), "standin");
    deliveryfixture::HeardNotifications* closed = notes.get();
    // Closing the panel is reported as a closed page, so the list has to listen for that before
    // the panel goes.
    closed->listen(zozedJorvBridge::notificationName(StoreEvent::PageClosed));
    front()->setDelegate(app.get());
    const int32_t before = gold();
    front()->sale(kProduct2);
    StoreUnavailablePanel* panel = StoreUnavailablePanel::showing();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->message(), StoreUnavailablePanel::kMessage);
    EXPECT_TRUE(panel->isModal());
    EXPECT_EQ(GameDataManager::singleton()->pendingOrderCount(), 0u);
    EXPECT_EQ(front()->waitingLayer(), nullptr);
    front()->sale(kProduct2);
    EXPECT_EQ(StoreUnavailablePanel::showing(), panel) << "one panel at a time";
    // A touch in the corner, outside the box, is enough to close the panel; it takes the beginning
    // and the end of the touch.
    panel->touchBegan(CGPointMake(1, 1));
    panel->touchEnded(CGPointMake(1, 1));
    EXPECT_EQ(StoreUnavailablePanel::showing(), nullptr);
    // Two sales shared one panel, so closing it must be reported once and not twice.
    EXPECT_EQ(pagesClosed(), 1);
    EXPECT_EQ(gold(), before);
}

// The world map's user-centre and forum buttons reach the channel's own pages; the stand-in has none, so
// each shows the panel a purchase shows, and closing it answers that the page closed, once.
TEST_F(StoreFront, TheStandinsUserCentreAndForumShowTheNotAvailablePanel) {
    ScopedEnv unset{"OBEL_STORE_CHANNEL", std::nullopt};
    zozedIAPSales::purgeSharedInstance();
    platform::setStoreChannel(nullptr);
    front();  // registers the game with the channel, which gives the stand-in its page
    ASSERT_EQ(platform::storeChannel().kind(), "standin");
    notes->listen(zozedJorvBridge::notificationName(StoreEvent::PageClosed));
    const struct {
        const char* name;
        void (*open)();
    } pages[] = {{"user centre", zozedJorvBridge::showCenter}, {"forum", zozedJorvBridge::showForum}};
    for (const auto& page : pages) {
        SCOPED_TRACE(page.name);
        // pagesClosed counts the list since it was last cleared, so without this the second page
        // would see the report of the first as well.
        notes->heard.clear();
        ASSERT_EQ(StoreUnavailablePanel::showing(), nullptr);
        page.open();
        StoreUnavailablePanel* panel = StoreUnavailablePanel::showing();
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(panel->message(), StoreUnavailablePanel::kMessage);
        // Asks for the same page again while its panel is up; the panel has to be the same object,
        // not a second one on top.
        page.open();
        EXPECT_EQ(StoreUnavailablePanel::showing(), panel) << "one panel at a time";
        panel->touchBegan(CGPointMake(1, 1));
        panel->touchEnded(CGPointMake(1, 1));
        EXPECT_EQ(StoreUnavailablePanel::showing(), nullptr);
        EXPECT_EQ(pagesClosed(), 1);
    }
}

TEST_F(StoreFront, TheSandboxGrantsProductTwoOnceWithItsMark) {
    ScopedEnv sandbox{"OBEL_STORE_CHANNEL", std::string("sandbox")};
    // Drops the scripted channel and the front that registered with it, so the setting above
    // decides which channel the next use creates.
    zozedIAPSales::purgeSharedInstance();
    platform::setStoreChannel(nullptr);
    ASSERT_TRUE(platform::storeChannel().isSandbox());
    front()->setDelegate(app.get());
    RecordedCalls calls;
    front()->sale(kProduct2);  // logs in at once; the player buys again
    EXPECT_TRUE(platform::storeChannel().isLoggedIn());
    EXPECT_EQ(platform::storeChannel().userId(), platform::SandboxStoreChannel::kSandboxUserId);
    front()->sale(kProduct2);
    // This second sale finds the player logged in and so gets as far as the waiting layer; the
    // first one was spent on the login.
    ASSERT_NE(front()->waitingLayer(), nullptr);
    EXPECT_TRUE(front()->waitingLayer()->hasSandboxMark());
    ASSERT_EQ(GameDataManager::singleton()->pendingOrderCount(), 1u);
    // lastSerial would ask the scripted channel, which is not in use here, so the serial comes
    // from the one pending order.
    const std::string serial = ordersOf(save()).begin()->first;
    const int32_t before = gold();
    deliveryfixture::SaveWrites writes;
    // 40 frames of 1/60 s make about 0.67 s. Going through the director's scheduler also checks
    // that the front is updated by the frame loop, without a direct call of its update.
    for (int frame = 0; frame < 40; ++frame) CCDirector::sharedDirector()->scheduler()->update(1.0f / 60);
    EXPECT_EQ(gold(), before + 11358);
    EXPECT_EQ(writes.count(), 1);
    EXPECT_EQ(front()->waitingLayer(), nullptr);
    // A replay of the same success grants nothing more.
    NSNotificationCenter::defaultCenter()->postNotificationName(
        zozedJorvBridge::notificationName(StoreEvent::PaymentSucceeded), zozedJorvResult::resultWith({0, serial}));
    EXPECT_EQ(gold(), before + 11358);
    // Sale, frames and replay together must have left one grant line for this serial.
    EXPECT_EQ(std::count(calls.lines.begin(), calls.lines.end(), "grant " + serial), 1);
}

// What a player sees: the waiting layer with and without the sandbox mark, and the stand-in's panel over
// the scene (pixels read back; the pictures are written for a person to look at).
TEST_F(StoreFront, TheSandboxMarkAndTheNotAvailablePanelAreDrawn) {
    AutoreleasePool pool;
    // Created directly and not through a sale, so the picture depends on the layer alone and no
    // order is involved.
    AndroidIAPWaitingLayer* layer = AndroidIAPWaitingLayer::node<AndroidIAPWaitingLayer>();
    ASSERT_NE(layer, nullptr);
    runningScene()->addChild(layer);
    view->frame();
    // Taken before the mark is switched on; the two shots differ in nothing but that switch, so
    // their difference is the mark.
    const platform::Image plain = view->view->readPixels();
    layer->setSandboxMark(true);
    view->frame();
    const platform::Image marked = view->view->readPixels();
    obeltest::writeShot(plain, "store-waiting.png");
    obeltest::writeShot(marked, "store-waiting-sandbox.png");
    // The mark sits under the spinner; nothing else changes.
    EXPECT_GT(obeltest::differingPixels(plain, marked, 110, 276, 210, 300), 60);
    // The area from 0 to 270 over the full width of 320 must be identical, so a mark that moved
    // the spinner or the veil would be noticed.
    EXPECT_EQ(obeltest::differingPixels(plain, marked, 0, 0, 320, 270), 0);
    // The layer goes and a frame is drawn before the next shot, so that the panel is compared with
    // the bare scene.
    layer->removeFromParentAndCleanup(true);
    view->frame();
    const platform::Image bare = view->view->readPixels();
    ASSERT_NE(StoreUnavailablePanel::show({}), nullptr);
    view->frame();
    const platform::Image panel = view->view->readPixels();
    obeltest::writeShot(panel, "store-not-available.png");
    // The area is 240 × 110 = 26400 pixels, so more than 20000 changed ones mean that the box
    // fills about three quarters of it or more.
    EXPECT_GT(obeltest::differingPixels(bare, panel, 40, 185, 280, 295), 20000) << "the box";
    // The panel on show is found through a static call and not held by the test, so it is closed
    // here and does not reach into the next test.
    StoreUnavailablePanel::showing()->close();
}

// ---- Order serials -------------------------------------------------------------------------------------

TEST(StoreSerials, SerialsParseIntoTheirThreeFields) {
    // The digit e is a letter in hex, so the upper-case case in the table differs from a good
    // serial by its case alone.
    const std::string uuid(32, 'e');
    // The way there and back: the product put into a well-formed serial has to come out of it
    // unchanged.
    EXPECT_EQ(storeSerialProduct(storeOrderSerial(kProduct2, uuid)), kProduct2);
    struct Case {
        const char* what;
        std::string serial;
    };
    // Each breaks one rule of the shape and keeps the others.
    const Case malformed[] = {
        {"another word", "quillabyx" + kProduct2 + "_" + uuid + "zq"},
        {"an empty identifier", "quillaby__" + uuid + "zq"},
        {"a blank in the identifier", "quillaby_a b_" + uuid + "zq"},
        {"the tail ends in zz", "quillaby_" + kProduct2 + "_" + uuid + "zz"},
        {"the tail ends in qz", "quillaby_" + kProduct2 + "_" + uuid + "qz"},
        {"the tail ends in ZQ", "quillaby_" + kProduct2 + "_" + uuid + "ZQ"},
        {"two more digits in place of zq", "quillaby_" + kProduct2 + "_" + uuid + "ee"},
        {"zq before the digits", "quillaby_" + kProduct2 + "_zq" + uuid},
        {"a digit short", "quillaby_" + kProduct2 + "_" + uuid.substr(1) + "zq"},
        {"a digit long", "quillaby_" + kProduct2 + "_" + uuid + "ezq"},
        {"an upper-case digit", "quillaby_" + kProduct2 + "_E" + uuid.substr(1) + "zq"},
    };
    for (const Case& c : malformed) {
        EXPECT_FALSE(storeSerialProduct(c.serial)) << c.what << ": " << c.serial;
        // The pending table applies the same rule to its entries, so a malformed serial cannot get
        // in by way of a stored table either.
        EXPECT_FALSE(StorePendingOrders::isValidEntry(c.serial, kProduct2)) << c.what;
    }
    std::set<std::string> seen;
    for (int i = 0; i < 50; ++i) {
        const std::string u = newOrderUUID();
        EXPECT_TRUE(std::regex_match(u, std::regex("[0-9a-f]{32}"))) << u;
        seen.insert(u);
    }
    // 50 different values in the set mean that no digits were handed out twice.
    EXPECT_EQ(seen.size(), 50u);
}

// ---- Channel choice and the test channel's script -------------------------------------------------------

TEST(StoreChannelChoice, TheSettingNamesTheChannel) {
    // Gives the test a documents folder of its own for the two script files.
    TempAppHome home;
    const std::string script = platform::applicationDocumentsPath() + "/store-script.txt";
    const std::string bad = platform::applicationDocumentsPath() + "/store-bad.txt";
    // One line of each kind: a comment, a login with its user id, the payment keys, a failing
    // payment with code and delay, and a payment that stays silent.
    put(script, "# a purchase that fails\nlogin succeeds u-9\nkeys ext,orderSerial\npay fails 2009 0.25\npay silent\n");
    put(bad, "pay perhaps\n");
    struct Case {
        std::string setting;
        const char* kind;
    };
    const Case cases[] = {{"", "standin"},          {"standin", "standin"},      {"sandbox", "sandbox"},
                          {"test:" + script, "test"}, {"test:" + bad, "standin"},  {"test:/nonexistent/x", "standin"},
                          {"test:" + platform::applicationDocumentsPath(), "standin"}, {"Sandbox", "standin"}, {"paid", "standin"}};
    for (const Case& c : cases) EXPECT_EQ(platform::makeStoreChannel(c.setting)->kind(), c.kind) << c.setting;
    auto channel = std::dynamic_pointer_cast<TestStoreChannel>(platform::makeStoreChannel("test:" + script));
    ASSERT_TRUE(channel);
    EXPECT_EQ(channel->paymentKeys(), (std::vector<std::string>{"ext", "orderSerial"}));
    ASSERT_EQ(channel->payments.size(), 2u);
    EXPECT_FALSE(channel->payments[0].succeeds);
    EXPECT_EQ(channel->payments[0].code, 2009);
    EXPECT_EQ(channel->payments[0].delay, 0.25);
    // The silent payment is told apart by this field; it is queued like any other but will not
    // answer.
    EXPECT_FALSE(channel->payments[1].answers);
    // The login line of the script shows its effect here: it succeeds and brings the user id.
    channel->login();
    EXPECT_EQ(channel->userId(), "u-9");
}

TEST(StoreChannelChoice, BadScriptLinesAreRefusedWithTheirLine) {
    const struct {
        const char* script;
        const char* error;
    } cases[] = {
        {"pay fails", "store script line 1: unknown line \"pay fails\""},
        {"\npay fails x", "store script line 2: pay fails wants a whole code"},
        {"pay fails 1.5", "store script line 1: pay fails wants a whole code"},
        {"pay succeeds -1", "store script line 1: pay succeeds wants an optional delay of 0 to 3600 s"},
        {"pay succeeds 3600.5", "store script line 1: pay succeeds wants an optional delay of 0 to 3600 s"},
        {"pay succeeds nan", "store script line 1: pay succeeds wants an optional delay of 0 to 3600 s"},
        {"pay succeeds 1 2", "store script line 1: pay succeeds wants an optional delay of 0 to 3600 s"},
        {"keys ,,", "store script line 1: keys wants KEY,KEY,..."},
        {"login maybe", "store script line 1: unknown line \"login maybe\""},
    };
    for (const auto& c : cases) {
        // A new channel for each script, so that a payment accepted by mistake cannot come from an
        // earlier row.
        TestStoreChannel channel;
        std::string error;
        EXPECT_FALSE(channel.loadScript(c.script, &error)) << c.script;
        EXPECT_EQ(error, c.error);
        EXPECT_TRUE(channel.payments.empty()) << "the channel is as it was";
    }
    TestStoreChannel channel;
    std::string error;
    // Both ends of the range are allowed: 3600 and 0 are taken, while 3600.5 and -1 were refused
    // above.
    EXPECT_TRUE(channel.loadScript("pay succeeds 3600\npay succeeds 0\n", &error)) << error;
    EXPECT_EQ(channel.payments.size(), 2u);
}

TEST(StoreChannelTime, AnswersComeOutWhenTheirDelayHasRun) {
    TestStoreChannel channel;
    std::vector<std::string> heard;
    channel.setListener([&](StoreEvent e, const platform::StoreResult& r) { heard.push_back(std::string(platform::storeEventName(e)) + " " + r.object); });
    // The answer due later is posted first, so the order heard below has to come from the delays
    // and not from the order of posting.
    channel.post(StoreEvent::PaymentSucceeded, {0, "a"}, 1.0);
    channel.post(StoreEvent::PaymentFailed, {1, "b"}, 0.5);
    // The clock reads 0.49 s here and 0.51 s after the next step, which lets out the answer with
    // the delay of 0.5 s alone.
    channel.advance(0.49);
    EXPECT_TRUE(heard.empty());
    channel.advance(0.02);
    EXPECT_EQ(heard, std::vector<std::string>{"payment_failed b"});
    // 0.99 s in total, just short of the second answer; the next step makes 1.01 s and releases
    // it.
    channel.advance(0.48);
    EXPECT_EQ(heard.size(), 1u);
    channel.advance(0.02);
    EXPECT_EQ(heard, (std::vector<std::string>{"payment_failed b", "payment_succeeded a"}));
    EXPECT_FALSE(channel.hasWaitingAnswers());
}

// The reset of every shared instance (what a test's end and a full shutdown run) ends each service the game
// keeps one of: the instance is freed, not only forgotten, and the next use makes a new one.
TEST(SharedServices, TheResetEndsEachServiceAndTheNextUseMakesANewOne) {
    TempAppHome home;
    struct Case {
        const char* name;
        // Each entry hands its service out as the common base type, so one loop can watch them all
        // in the same way.
        std::function<NSObject*()> get;
    };
    const Case cases[] = {
        {"store front", [] { return static_cast<NSObject*>(zozedIAPSales::sharedInstance()); }},
        {"saved state", [] { return static_cast<NSObject*>(GameDataManager::singleton()); }},
        {"friends", [] { return static_cast<NSObject*>(FaceBook::getSingleton()); }},
        {"game centre", [] { return static_cast<NSObject*>(KXGameCenter::sharedInstance()); }},
        {"statistics", [] { return static_cast<NSObject*>(KXStatisticsEngine::sharedInstance()); }},
        {"push messages", [] { return static_cast<NSObject*>(KXPushMessageEngine::sharedInstance()); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears away whatever earlier tests or the previous case left, so the first instance is
        // really made here.
        SharedInstances::resetAll();
        NSObject* first = c.get();
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(c.get(), first) << "one instance";
        // A weak reference turns null when its object is freed. Comparing addresses would prove
        // less, because a new instance may be placed where the old one stood.
        WeakRef<NSObject> watch(first);
        SharedInstances::resetAll();
        EXPECT_EQ(watch.get(), nullptr) << "the reset left it alive";
        NSObject* second = c.get();
        ASSERT_NE(second, nullptr);
        // The second round catches a service that registers for the reset only the first time it
        // is made.
        WeakRef<NSObject> watchSecond(second);
        SharedInstances::resetAll();
        EXPECT_EQ(watchSecond.get(), nullptr) << "the instance made after a reset is reset too";
    }
    // All of them alive at once, one reset: each ends (no service's teardown stands in for another's).
    std::vector<WeakRef<NSObject>> all;
    // The cases above had one service each; here they may depend on one another while being ended,
    // and each still has to be freed.
    for (const Case& c : cases) all.emplace_back(c.get());
    SharedInstances::resetAll();
    for (std::size_t i = 0; i < all.size(); ++i) EXPECT_EQ(all[i].get(), nullptr) << cases[i].name;
}

TEST(StoreBridge, TheKeysAreSettingsWithTheShippedDefaults) {
    {
        // Both settings are removed within this block, so the defaults are seen even when the
        // environment sets them; the block ends before the other values are put in place.
        ScopedEnv a{"OBEL_STORE_APP_KEY", std::nullopt};
        ScopedEnv p{"OBEL_STORE_PLATFORM_KEY", std::nullopt};
        const platform::StoreConfiguration c = zozedJorvBridge::configuration();
        EXPECT_EQ(c.appKey, "Pq7hRnGa2LmWsKd9VbTy3JcXf6NuHe4Z");
        EXPECT_EQ(c.platformKey, "q3fmwpa8nhk2vzr5tgc9xuj4dlbe6oys");
        EXPECT_EQ(c.appId, "95032");
        EXPECT_EQ(c.platformAppId, "0931");
        EXPECT_EQ(c.appName, "quillaby");
        EXPECT_FALSE(c.clearAutoLoginAfterLogout);
        EXPECT_EQ(c.channelId, "3");
        EXPECT_EQ(c.orientations, 6);
    }
    ScopedEnv a{"OBEL_STORE_APP_KEY", std::string("deploy-app-key")};
    ScopedEnv p{"OBEL_STORE_PLATFORM_KEY", std::string("deploy-platform-key")};
    // The configuration is asked for again after the settings changed, so it has to read them on
    // each call and not keep the first answer.
    EXPECT_EQ(zozedJorvBridge::configuration().appKey, "deploy-app-key");
    EXPECT_EQ(zozedJorvBridge::configuration().platformKey, "deploy-platform-key");
    // The set drops repeats: two events sharing one name would leave fewer than 14, and an
    // observer could not tell them apart.
    std::set<std::string> names(zozedJorvBridge::notificationNames().begin(), zozedJorvBridge::notificationNames().end());
    EXPECT_EQ(names.size(), 14u) << "fourteen distinct notifications";
}


// A login success makes the channel's user id the player's own id before the score request leaves, so the
// server reads that id in method 4.
class StoreLoginOnline : public OnlineTest {
protected:
    void SetUp() override {
        OnlineTest::SetUp();
        ASSERT_TRUE(KXDevice::uuidForVelmora());
        channel = std::make_shared<TestStoreChannel>();
        // Nobody is logged in on this channel yet, so a sale in these tests turns into a login
        // that brings this id.
        channel->scriptedUserId = "channel-user-42";
        platform::setStoreChannel(channel);
    }
    void TearDown() override {
        // The front is a shared instance, so it is purged here and the next test registers a new
        // one with its own channel.
        zozedIAPSales::purgeSharedInstance();
        platform::setStoreChannel(nullptr);
        OnlineTest::TearDown();
    }
    TempAppHome home;
    std::shared_ptr<TestStoreChannel> channel;
};

TEST_F(StoreLoginOnline, TheScoreRequestCarriesTheChannelsUserId) {
    AutoreleasePool pool;
    // The prepared answer to method 4 is an empty list of results; the test is about what the
    // request carries, not about the scores.
    server.setEncipheredAnswer(KXScoredb::kPath, 4, {{"m", 4}, {"r", nlohmann::json::array()}});
    FaceBook::getSingleton()->myFbInfo()->setFBId("");
    zozedIAPSales::sharedInstance()->sale(kProduct2);
    EXPECT_EQ(FaceBook::getSingleton()->myFbInfo()->fBId(), "channel-user-42");
    // Waits for the request and also for the worker to finish, so that no thread is still at work
    // when the server and the front are torn down.
    ASSERT_TRUE(pumpUntil([&] { return server.hits(KXScoredb::kPath) == 1 && platform::runningWorkers() == 0; }, 8000));
    const std::vector<standin::Recorded> rs = server.requests(KXScoredb::kPath);
    ASSERT_EQ(rs.size(), 1u);
    EXPECT_EQ(rs[0].json["m"], 4);
    // The id travels in the request itself, so it must have been stored before the request was
    // built; setting it afterwards would send the old one.
    EXPECT_EQ(rs[0].json["i"], "channel-user-42");
    EXPECT_TRUE(channel->paidRecords().empty());
}

// A login whose channel gives no user id asks the server for nothing and leaves the player's id as it was.
TEST_F(StoreLoginOnline, ALoginWithoutAUserIdSendsNoScoreRequest) {
    AutoreleasePool pool;
    channel->scriptedUserId = "";
    // A recognisable id from before, so that an overwrite by the login would show.
    FaceBook::getSingleton()->myFbInfo()->setFBId("earlier-id");
    zozedIAPSales::sharedInstance()->sale(kProduct2);
    // The check that nothing was sent means something only when no worker is still running that
    // could send it later.
    ASSERT_TRUE(pumpUntil([&] { return platform::runningWorkers() == 0; }, 8000));
    EXPECT_EQ(server.hits(KXScoredb::kPath), 0);
    EXPECT_EQ(FaceBook::getSingleton()->myFbInfo()->fBId(), "earlier-id");
}

}  // namespace storefronttest
