// Least form: the purchase front of the store channel. It keeps its delegate, answers the score request
// of a logged-in player and takes purchase requests; there is no store channel on this platform, so no
// player is ever logged in to it, no purchase starts or completes and nothing is granted. The store issue
// replaces this class in place.
//
//   zozedIAPSales::sharedInstance()->setDelegate(appDelegate);   // told of completed purchases (never here)
//   zozedIAPSales::sharedInstance()->sale("com.quillaby.iphone.quillabyobel7");
//
// Every call of the front is also handed to the call recorder when one is set (the play harness's store
// log): the operation's name and its argument (the product identifier, the user id, the delegate's class).
#pragma once

#include <functional>
#include <string>

#include "support/NSObject.h"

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

    static zozedIAPSales* sharedInstance();
    // Hears every call of the front from now on (an empty function: none). Kept across the front's resets.
    static void setCallRecorder(CallRecorder recorder);

    zozedIAPSalesDelegate* delegate() const { return _delegate; }
    void setDelegate(zozedIAPSalesDelegate* delegate);  // not retained
    // Buys a product (its identifier). The player must first be logged in to the store channel; here no
    // one ever is, so the request ends there, and the player's tap is spent.
    void sale(const std::string& productId);
    // After the player logged in to the store channel: the user id becomes the friends wrapper's own id,
    // and the score database is asked for all of the player's scores (request type 4, {"i": user id}).
    void getAllScores(const std::string& userId);

private:
    zozedIAPSalesDelegate* _delegate = nullptr;
};
