// Least form: the purchase front of the store channel. It keeps its delegate and answers the score
// request of a logged-in player; there is no store channel on this platform, so no purchase ever
// completes and nothing is granted. The store issue replaces this class in place.
//
//   zozedIAPSales::sharedInstance()->setDelegate(appDelegate);   // told of completed purchases (never here)
#pragma once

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
    static zozedIAPSales* sharedInstance();

    zozedIAPSalesDelegate* delegate() const { return _delegate; }
    void setDelegate(zozedIAPSalesDelegate* delegate) { _delegate = delegate; }  // not retained
    // After the player logged in to the store channel: the user id becomes the friends wrapper's own id,
    // and the score database is asked for all of the player's scores (request type 4, {"i": user id}).
    void getAllScores(const std::string& userId);

private:
    zozedIAPSalesDelegate* _delegate = nullptr;
};
