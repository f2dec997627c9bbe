/*
 * Plays whole purchases through the shared KXIAPSales against a fake store and compares what its
 * delegate, the store and the panel saw. A sale asks the store for a product and waits; the test
 * then calls the captured reply, which leads to a payment, and hands transactions to the store's
 * observer, which leads to a finished transaction and a delegate call. Fades move when the
 * overlay's clock is advanced by hand. The sales object is one shared instance, so the fixtures
 * undo its delegate, store, parent and orientation after a test. The later tests cover the panel's
 * layout and turning, and the Linux store.
 */
#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "KXIAPSales.h"
#include "KXUIDialog.h"
#include "KXUtility/NSError.h"
#include "math/CGGeometry.h"
#include "OverlayFixture.h"
#include "support/NSData.h"
#include "support/NSDictionary.h"
#include "support/NSNotificationCenter.h"
#include "support/NSNumber.h"

namespace {

// A store whose answers the test gives by hand.
class FakeStore : public KXStoreBackend {
public:
    bool canMakePayments() override { return payments; }
    // The reply is stored, not called, so the sale stays in its asking state until the test calls
    // pendingReply. A second request would replace the stored reply; the requested list shows
    // whether one was made.
    void requestProducts(const std::vector<std::string>& ids, ProductsReply reply) override {
        requested.push_back(ids);
        pendingReply = std::move(reply);
    }
    void addPayment(const std::string& id) override { payments_added.push_back(id); }
    void finishTransaction(const KXStoreTransaction& t) override { finished.push_back(t.id); }
    void setObserver(KXStoreObserver* o) override { observer = o; }

    // Set to false, this makes a sale end with error 1 before the store is asked for products.
    bool payments = true;
    std::vector<std::vector<std::string>> requested;
    std::vector<std::string> payments_added;
    std::vector<uint64_t> finished;
    ProductsReply pendingReply;
    // Not owned. The tests deliver transactions through it, as a payment queue would.
    KXStoreObserver* observer = nullptr;
};

// Turns the callbacks into one line of text apiece, so comparing the log checks their order,
// arguments and number together.
class SalesRecorder : public KXIAPSalesDelegate {
public:
    void salesWillStartSale(KXIAPSales*, const std::string& id) override { log.push_back("will " + id); }
    void salesDidStartSale(KXIAPSales*, const std::string& id) override { log.push_back("did " + id); }
    void salse(KXIAPSales*, const std::string& id, NSData* receipt) override {
        // The receipt is raw bytes with no terminating zero, so the string is built with its
        // length: {'r', '1'} for coins gives "sold coins r1".
        log.push_back("sold " + id + " " + std::string(reinterpret_cast<const char*>(receipt->bytes()), receipt->length()));
    }
    void sales(KXIAPSales*, const std::optional<std::string>& id, NSError* e) override {
        // A missing product id is logged as "-", which keeps it apart from an empty one: "error 4
        // - KXIAPSalesErrorDomain".
        log.push_back("error " + std::to_string(e->code()) + " " + id.value_or("-") + " " + e->domain());
    }
    std::vector<std::string> log;
};

class KXIAPSalesTest : public OverlayFixture {
protected:
    void SetUp() override {
        OverlayFixture::SetUp();
        store = std::make_shared<FakeStore>();
        KXSetStoreBackend(store);
        sales = KXIAPSales::sharedInstance();
        sales->setDelegate(&rec);
    }
    void TearDown() override {
        // Some tests end with a sale still open. The same instance serves the next test, so it is
        // dismissed and taken off the overlay before the base fixture tears down, and it must let
        // go of rec, a member of this fixture that it holds by plain pointer.
        sales->dismiss();
        sales->removeFromParentAndCleanup(false);
        sales->setDelegate(nullptr);
        KXSetStoreBackend(nullptr);
        OverlayFixture::TearDown();
    }
    // Both conditions count: a view still attached but faded to zero is hidden, and so is an
    // opaque one without the overlay as parent.
    bool overlayShown() const { return sales->parent() == overlay && sales->alpha() > 0; }
    void run(double seconds) { overlay->advance(seconds); }

    std::shared_ptr<FakeStore> store;
    KXIAPSales* sales = nullptr;
    SalesRecorder rec;
};

TEST_F(KXIAPSalesTest, PaymentsDisabledGiveErrorOneAndNoOverlay) {
    store->payments = false;
    sales->sale("coins");
    run(0.3);
    // The whole log is compared, so a refused sale must not announce "will" or "did" first.
    EXPECT_EQ(rec.log, std::vector<std::string>{"error 1 coins KXIAPSalesErrorDomain"});
    EXPECT_FALSE(overlayShown());
    EXPECT_TRUE(store->requested.empty());
}

TEST_F(KXIAPSalesTest, PurchasedSaleReachesTheDelegateAndHidesTheOverlay) {
    sales->sale("coins");
    run(0.3);
    EXPECT_TRUE(overlayShown());
    EXPECT_EQ(sales->operatingView()->state(), 1);
    ASSERT_EQ(store->requested.size(), 1u);
    EXPECT_EQ(store->requested[0], std::vector<std::string>{"coins"});
    store->pendingReply(std::vector<std::string>{"coins"});
    EXPECT_EQ(store->payments_added, std::vector<std::string>{"coins"});
    // One batch with two states: transaction 6 is still purchasing and must be neither finished
    // nor reported, while 7 is purchased and is finished.
    store->observer->paymentQueueUpdatedTransactions({{KXStoreTransactionPurchasing, "coins", {}, 6},
                                                      {KXStoreTransactionPurchased, "coins", {'r', '1'}, 7}});
    EXPECT_EQ(store->finished, std::vector<uint64_t>{7});
    run(0.2);
    EXPECT_FALSE(overlayShown());
    EXPECT_EQ(sales->operatingView()->state(), 0);
    EXPECT_EQ(rec.log, (std::vector<std::string>{"will coins", "did coins", "sold coins r1"}));
}

TEST_F(KXIAPSalesTest, SecondSaleIsRefusedAndTheFirstGoesOn) {
    sales->sale("coins");
    sales->sale("gems");
    // The error carries the id of the refused sale, gems, while the request and the later payment
    // remain those of coins.
    EXPECT_EQ(rec.log.back(), "error 2 gems KXIAPSalesErrorDomain");
    EXPECT_EQ(store->requested.size(), 1u);
    EXPECT_EQ(sales->operatingView()->state(), 1);
    run(0.3);
    EXPECT_TRUE(overlayShown());
    store->pendingReply(std::vector<std::string>{"coins"});
    EXPECT_EQ(store->payments_added, std::vector<std::string>{"coins"});
}

struct ProductReplyCase {
    const char* name;
    // No value means the request itself failed; an empty list means it was answered without a
    // product.
    std::optional<std::vector<std::string>> products;
};
class KXIAPSalesProducts : public KXIAPSalesTest, public ::testing::WithParamInterface<ProductReplyCase> {};

// The reply must hold exactly one product: the pair is refused although it contains the coins
// asked for. The error names no product.
TEST_P(KXIAPSalesProducts, AnythingButOneProductIsErrorFour) {
    sales->sale("coins");
    run(0.3);
    store->pendingReply(GetParam().products);
    EXPECT_EQ(rec.log.back(), "error 4 - KXIAPSalesErrorDomain");
    EXPECT_TRUE(store->payments_added.empty());
    run(0.2);
    EXPECT_FALSE(overlayShown());
    EXPECT_EQ(sales->operatingView()->state(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Table, KXIAPSalesProducts,
    ::testing::Values(ProductReplyCase{"Failed", std::nullopt}, ProductReplyCase{"None", std::vector<std::string>{}},
                      ProductReplyCase{"Two", std::vector<std::string>{"coins", "gems"}}),
    [](const auto& info) { return std::string(info.param.name); });

struct TransactionCase {
    int32_t state;
    const char* last;
};
class KXIAPSalesTransactions : public KXIAPSalesTest, public ::testing::WithParamInterface<TransactionCase> {};

// The clock is not advanced here, so the panel must be back in state 0 as soon as the transaction
// arrives, not after the fade. A failed transaction is finished too.
TEST_P(KXIAPSalesTransactions, RestoredEqualsPurchasedAndFailedIsErrorFive) {
    sales->sale("coins");
    store->pendingReply(std::vector<std::string>{"coins"});
    store->observer->paymentQueueUpdatedTransactions({{GetParam().state, "coins", {'o', 'k'}, 9}});
    EXPECT_EQ(rec.log.back(), GetParam().last);
    EXPECT_EQ(store->finished, std::vector<uint64_t>{9});
    EXPECT_EQ(sales->operatingView()->state(), 0);
}

INSTANTIATE_TEST_SUITE_P(Table, KXIAPSalesTransactions,
                         ::testing::Values(TransactionCase{KXStoreTransactionPurchased, "sold coins ok"},
                                           TransactionCase{KXStoreTransactionRestored, "sold coins ok"},
                                           TransactionCase{KXStoreTransactionFailed, "error 5 coins KXIAPSalesErrorDomain"}));

TEST_F(KXIAPSalesTest, PanelIs160By120Centred) {
    sales->sale("coins");
    // Centred in 320 by 480: (320 - 160) / 2 = 80 and (480 - 120) / 2 = 180.
    EXPECT_TRUE(CGRectEqualToRect(sales->operatingView()->frame(), CGRectMake(80, 180, 160, 120)));
    auto* simple = dynamic_cast<KXIAPSimpleView*>(sales->operatingView());
    ASSERT_NE(simple, nullptr);
    EXPECT_TRUE(simple->isIndicatorAnimating());
    EXPECT_EQ(simple->labelOperating()->text(), "purchasing...");
}

// The panel turns by the dialog window's orientation table (its cases are in the dialog's tests): every
// orientation, the known and the unknown, gives the dialog's rotation and bounds.
TEST(KXIAPSalesOrientation, FollowsTheDialogsTable) {
    const CGRect key = CGRectMake(0, 0, 320, 480);
    for (int32_t orientation = -1; orientation <= 9; ++orientation) {
        SCOPED_TRACE(orientation);
        const auto sales = KXIAPSales::transformForOrientation(orientation, key);
        const auto dialog = KXUIDialog::orientationLayout(orientation, key);
        EXPECT_FLOAT_EQ(sales.rotation, dialog.rotation);
        EXPECT_TRUE(CGRectEqualToRect(sales.bounds, dialog.bounds));
    }
}

// The status bar's orientation announced while the overlay shows: the overlay turns and takes the swapped
// bounds of the key window (the overlay's size here, as no window is key), and the panel stays centred.
class KXIAPSalesOrientationNotice : public KXIAPSalesTest {
protected:
    void TearDown() override {
        announce(1);  // the shared front keeps the last orientation
        KXIAPSalesTest::TearDown();
    }
    // Callers check the layout straight after this without advancing the clock, so the turn must
    // be complete when the post returns.
    static void announce(long orientation) {
        NSNotificationCenter::defaultCenter()->postNotificationName(
            kUIApplicationWillChangeStatusBarOrientationNotification, nullptr,
            NSDictionary::dictionaryWithObject(NSNumber::numberWithInt(int(orientation)),
                                               kUIApplicationStatusBarOrientationUserInfoKey));
    }
    // The size and the panel are in the overlay's own unturned coordinates: after a quarter turn
    // it is 480 by 320, and the panel starts at (480 - 160) / 2 = 160 and (320 - 120) / 2 = 100.
    void expectLayout(float rotation, float width, float height, const CGRect& panel) {
        EXPECT_NEAR(sales->rotationRadians(), rotation, 1e-5);
        EXPECT_FLOAT_EQ(sales->frame().size.width, width);
        EXPECT_FLOAT_EQ(sales->frame().size.height, height);
        EXPECT_TRUE(CGRectEqualToRect(sales->operatingView()->frame(), panel))
            << sales->operatingView()->frame().origin.x << "," << sales->operatingView()->frame().origin.y;
        // Centred on the window whatever the turn.
        EXPECT_FLOAT_EQ(sales->center().x, 160);
        EXPECT_FLOAT_EQ(sales->center().y, 240);
    }
    // The middle of the panel's light pixels (its text), the indicator in the middle left out, in view points
    // measured from the window's middle.
    CGPoint textMiddle() {
        // Draws first, so the pixels read show the orientation just announced.
        frame();
        const platform::Image img = view->view->readPixels();
        double sx = 0, sy = 0;
        int n = 0;
        // A square of 200 points around the middle (160, 240) holds the 160 by 120 panel upright
        // or on its side.
        for (int y = 140; y < 340; ++y)
            for (int x = 60; x < 260; ++x) {
                if (std::abs(x - 160) < 30 && std::abs(y - 240) < 30) continue;
                const uint8_t* p = img.pixel(x, y);
                // The weights add up to 1000, so the brightness stays between 0 and 255. The
                // commas put all three sums under the condition.
                if ((p[0] * 299 + p[1] * 587 + p[2] * 114) / 1000 > 200) sx += x, sy += y, ++n;
            }
        EXPECT_GT(n, 20) << "the panel's text is drawn";
        // A failed EXPECT does not stop the test, so an empty count must not reach the division.
        // Positive y is downwards.
        return n ? CGPointMake(float(sx / n - 160), float(sy / n - 240)) : CGPointZero;
    }
};

TEST_F(KXIAPSalesOrientationNotice, LandscapeLeftTurnsAQuarterAndSwapsTheBounds) {
    sales->sale("coins");
    run(0.3);
    expectLayout(0, 320, 480, CGRectMake(80, 180, 160, 120));
    announce(4);
    expectLayout(-1.5707964f, 480, 320, CGRectMake(160, 100, 160, 120));
    EXPECT_EQ(sales->statusBarOrientation(), 4);
    announce(4);  // from the key window's bounds again: no second swap
    expectLayout(-1.5707964f, 480, 320, CGRectMake(160, 100, 160, 120));
    announce(3);
    // The angle is expected as -3π/2, not as the equal turn of +π/2.
    expectLayout(-4.712389f, 480, 320, CGRectMake(160, 100, 160, 120));
    announce(2);
    expectLayout(-3.1415927f, 320, 480, CGRectMake(80, 180, 160, 120));
    announce(1);
    expectLayout(0, 320, 480, CGRectMake(80, 180, 160, 120));
    announce(7);  // unknown: as portrait
    expectLayout(0, 320, 480, CGRectMake(80, 180, 160, 120));
}

TEST_F(KXIAPSalesOrientationNotice, ASaleShownLaterTakesTheOrientationAnnounced) {
    // Nothing is announced after the sale opens, so the layout has to come from the orientation
    // kept from before.
    announce(4);
    sales->sale("coins");
    run(0.3);
    expectLayout(-1.5707964f, 480, 320, CGRectMake(160, 100, 160, 120));
}

// The panel's text lies in its lower third: on the screen it goes where the user's "down" is. The phone turns
// a view counter-clockwise on the screen for a negative angle.
TEST_F(KXIAPSalesOrientationNotice, ThePanelTurnsTheWayThePhonesViewsTurn) {
    sales->sale("coins");
    run(0.3);
    CGPoint m = textMiddle();
    // The panel reaches 60 points below its middle and its lower third begins at 20, hence the
    // limit.
    EXPECT_GT(m.y, 20) << "portrait: below the middle";
    EXPECT_LT(std::fabs(m.x), 10);
    announce(4);  // -π/2: a quarter counter-clockwise, so the panel's bottom faces right
    m = textMiddle();
    EXPECT_GT(m.x, 20);
    EXPECT_LT(std::fabs(m.y), 10);
    announce(3);  // -3π/2: a quarter clockwise, the bottom faces left
    m = textMiddle();
    EXPECT_LT(m.x, -20);
    EXPECT_LT(std::fabs(m.y), 10);
    announce(2);  // upside down
    m = textMiddle();
    EXPECT_LT(m.y, -20);
}

TEST(KXIAPLinuxStore, AnswersErrorOne) {
    auto linuxStore = KXMakeLinuxStoreBackend();
    EXPECT_FALSE(linuxStore->canMakePayments());
    bool failed = false;
    // The flag is read right after the call, so this store must answer before requestProducts
    // returns.
    linuxStore->requestProducts({"coins"}, [&](std::optional<std::vector<std::string>> p) { failed = !p; });
    EXPECT_TRUE(failed);
    KXSetStoreBackend(nullptr);  // the default
    EXPECT_FALSE(KXIAPSales::canMakePayments());
    SalesRecorder rec;
    KXIAPSales::sharedInstance()->setDelegate(&rec);
    KXIAPSales::sharedInstance()->sale("coins");
    // Cleared before rec goes out of scope, as the shared instance lives on.
    KXIAPSales::sharedInstance()->setDelegate(nullptr);
    EXPECT_EQ(rec.log, std::vector<std::string>{"error 1 coins KXIAPSalesErrorDomain"});
}

}  // namespace
