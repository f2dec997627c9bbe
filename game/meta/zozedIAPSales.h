// The store front: the one object every screen buys through. It knows the ten products, makes sure the
// player is logged in to the store channel (zozedJorvBridge), starts the payment behind a waiting layer,
// hears the channel's fourteen notifications and hands each completed purchase to its delegate (the
// application delegate, which grants the goods).
//
//   zozedIAPSales::sharedInstance()->setDelegate(appDelegate);   // held weakly
//   zozedIAPSales::sharedInstance()->sale("com.quillaby.iphone.quillabyobel7");
//
// Grants: every payment this client starts is first written to the pending-order table, which the save
// record holds (GameDataManager::addPendingOrder). A payment answer - a success, or a failure with code
// 2009 or 2012, which the channel uses for payments that did complete - grants only the product recorded
// for a serial in that table, once: the delegate grants inside the transaction that takes the serial out,
// so the save file receives both in one write (GameDataManager::grantPendingOrder). An answer without a
// code, with a serial of another shape, a serial that is not pending, or the same answer twice, grants
// nothing. Any other failure takes the waiting layer away and posts "notification_iap_failed". A sale that
// found the player logged out asks the channel to log in and stops there (the player buys again); when
// that login fails, or its page closes with nobody logged in (the stand-in's "not available" panel), the
// purchase is over without a payment and "notification_iap_failed" is posted as for a failed payment.
//
// Every call of the front is also handed to the call recorder when one is set (the play harness's store
// log): the operation's name and its argument (the product identifier, the user id, the delegate's class),
// and "pending" / "grant" with the order serial when an order is recorded / granted.
#pragma once

#include <functional>
#include <string>

#include "support/NSObject.h"
#include "support/WeakDelegate.h"

class AndroidIAPWaitingLayer;
class zozedIAPSales;

// Told of every completed purchase with the product identifier.
class zozedIAPSalesDelegate {
public:
    virtual ~zozedIAPSalesDelegate() = default;
    virtual void sales(zozedIAPSales* front, const std::string& didCancelVerify) { (void)front, (void)didCancelVerify; }
};

class zozedIAPSales : public NSObject {
public:
    using CallRecorder = std::function<void(const std::string& operation, const std::string& argument)>;
    static constexpr const char* kPurchaseFailedNotification = "notification_iap_failed";
    static constexpr int64_t kCompletedCodeA = 2009;
    static constexpr int64_t kCompletedCodeB = 2012;

    static zozedIAPSales* sharedInstance();
    // Forgets the front (as at the end of the game); the next sharedInstance makes a new one.
    static void purgeSharedInstance();
    // Hears every call of the front from now on (an empty function: none). Kept across the front's resets.
    static void setCallRecorder(CallRecorder recorder);

    // Observes the channel's notifications and configures the channel.
    bool init() override;
    ~zozedIAPSales() override;

    // The delegate while it lives (nil once it was freed).
    zozedIAPSalesDelegate* delegate() const;
    void setDelegate(zozedIAPSalesDelegate* delegate);

    // Buys a product for the application: its delegate, when it is one, becomes the front's delegate and
    // grants the goods. What the screens' buy buttons do.
    static void saleForApplication(const std::string& productId);
    // Buys a product. Not logged in: the channel's login, and nothing more (the player buys again; a login
    // that fails or closes its page without one answers as a failed purchase). An identifier outside the
    // product table is refused. Else the order is recorded, the waiting layer shows and the channel is
    // asked to pay.
    void sale(const std::string& productId);
    // The waiting layer onto the running scene / off it.
    void present();
    void dismiss();
    AndroidIAPWaitingLayer* waitingLayer() const;
    // After the player logged in to the store channel: the user id becomes the friends wrapper's own id,
    // and the score database is asked for all of the player's scores (request type 4, {"i": user id}).
    void getAllScores(const std::string& userId);

    // ---- Notification handlers ------------------------------------------------------------------------
    void didReceiveInitSucceedNotification(NSObject*) {}
    void didReceiveInitFailedNotification(NSObject*) {}
    void didReceiveLoginSucceedNotification(NSObject* notification);
    void didReceiveLoginFailedNotification(NSObject* notification);
    void didReceivePaymentSucceedNotification(NSObject* notification);
    void didReceivePaymentFailedNotification(NSObject* notification);
    void didReceiveLogoutSucceedNotification(NSObject*) {}
    void didReceiveClosePageNotification(NSObject* notification);
    void didReceiveLeaveGameHelpNotification(NSObject*) {}
    void didReceiveLeaveSettingNotification(NSObject*) {}
    void didReceiveUserPortraitChangedNotification(NSObject*) {}
    void didReceiveUserInfoChangedNotification(NSObject*) {}
    void didReceiveUserImproveAccountNotification(NSObject*) {}
    void didReceiveKeyboardNeedDismissNotification(NSObject*) {}

    // Moves the channel's time on (answers that wait for a delay); scheduled while a payment runs.
    void update(float dt) override;

private:
    void restartFrameLoop();
    // Grants the pending order the serial names, if any; answers whether something was granted.
    bool completeOrder(const std::string& serial);
    void scheduleChannelTime();

    // The purchase ended before its payment began: the screen that asked hears it as a failure.
    void saleEndedWithoutPayment();

    WeakDelegate<zozedIAPSalesDelegate> _delegate;
    bool _loginForSale = false;  // a sale asked the channel to log in and waits for its answer
    WeakRef<AndroidIAPWaitingLayer> _waitingLayer;
};
