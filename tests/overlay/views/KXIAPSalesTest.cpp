#include <optional>
#include <string>
#include <vector>

#include "KXIAPSales.h"
#include "KXUIDialog.h"
#include "KXUtility/NSError.h"
#include "math/CGGeometry.h"
#include "OverlayFixture.h"
#include "support/NSData.h"

namespace {

// A store whose answers the test gives by hand.
class FakeStore : public KXStoreBackend {
public:
    bool canMakePayments() override { return payments; }
    void requestProducts(const std::vector<std::string>& ids, ProductsReply reply) override {
        requested.push_back(ids);
        pendingReply = std::move(reply);
    }
    void addPayment(const std::string& id) override { payments_added.push_back(id); }
    void finishTransaction(const KXStoreTransaction& t) override { finished.push_back(t.id); }
    void setObserver(KXStoreObserver* o) override { observer = o; }

    bool payments = true;
    std::vector<std::vector<std::string>> requested;
    std::vector<std::string> payments_added;
    std::vector<uint64_t> finished;
    ProductsReply pendingReply;
    KXStoreObserver* observer = nullptr;
};

class SalesRecorder : public KXIAPSalesDelegate {
public:
    void salesWillStartSale(KXIAPSales*, const std::string& id) override { log.push_back("will " + id); }
    void salesDidStartSale(KXIAPSales*, const std::string& id) override { log.push_back("did " + id); }
    void salse(KXIAPSales*, const std::string& id, NSData* receipt) override {
        log.push_back("sold " + id + " " + std::string(reinterpret_cast<const char*>(receipt->bytes()), receipt->length()));
    }
    void sales(KXIAPSales*, const std::optional<std::string>& id, NSError* e) override {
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
        sales->dismiss();
        sales->removeFromParentAndCleanup(false);
        sales->setDelegate(nullptr);
        KXSetStoreBackend(nullptr);
        OverlayFixture::TearDown();
    }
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
    std::optional<std::vector<std::string>> products;
};
class KXIAPSalesProducts : public KXIAPSalesTest, public ::testing::WithParamInterface<ProductReplyCase> {};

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

TEST(KXIAPLinuxStore, AnswersErrorOne) {
    auto linuxStore = KXMakeLinuxStoreBackend();
    EXPECT_FALSE(linuxStore->canMakePayments());
    bool failed = false;
    linuxStore->requestProducts({"coins"}, [&](std::optional<std::vector<std::string>> p) { failed = !p; });
    EXPECT_TRUE(failed);
    KXSetStoreBackend(nullptr);  // the default
    EXPECT_FALSE(KXIAPSales::canMakePayments());
    SalesRecorder rec;
    KXIAPSales::sharedInstance()->setDelegate(&rec);
    KXIAPSales::sharedInstance()->sale("coins");
    KXIAPSales::sharedInstance()->setDelegate(nullptr);
    EXPECT_EQ(rec.log, std::vector<std::string>{"error 1 coins KXIAPSalesErrorDomain"});
}

}  // namespace
