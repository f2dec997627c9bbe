// The store behind the library's purchase front: products, a payment queue and receipts. This platform
// has no store: the Linux backend answers that payments are not allowed. Tests install a fake.
//
// Receipts reach the sales delegate unverified. Any real backend must verify a receipt (with the store's
// server, never on trust) before a delegate grants anything for it.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// Transaction states of the payment queue.
enum KXStoreTransactionState : int32_t {
    KXStoreTransactionPurchasing = 0,
    KXStoreTransactionPurchased = 1,
    KXStoreTransactionFailed = 2,
    KXStoreTransactionRestored = 3,
};

struct KXStoreTransaction {
    int32_t state = KXStoreTransactionPurchasing;
    std::string productIdentifier;
    std::vector<uint8_t> receipt;
    uint64_t id = 0;
};

class KXStoreObserver {
public:
    virtual ~KXStoreObserver() = default;
    virtual void paymentQueueUpdatedTransactions(const std::vector<KXStoreTransaction>& transactions) = 0;
};

class KXStoreBackend {
public:
    virtual ~KXStoreBackend() = default;
    virtual bool canMakePayments() = 0;
    // Asks for the products of the identifiers; the reply gets the identifiers found, or nothing when the
    // request failed. The reply may come at once or later, on the main thread.
    using ProductsReply = std::function<void(std::optional<std::vector<std::string>> products)>;
    virtual void requestProducts(const std::vector<std::string>& identifiers, ProductsReply reply) = 0;
    virtual void addPayment(const std::string& productIdentifier) = 0;
    virtual void finishTransaction(const KXStoreTransaction& transaction) = 0;
    // The queue's observer (nullptr: none); updates reach it on the main thread.
    virtual void setObserver(KXStoreObserver* observer) = 0;
};

// The backend in use: the one set, else the Linux backend (no store).
KXStoreBackend& KXCurrentStoreBackend();
void KXSetStoreBackend(std::shared_ptr<KXStoreBackend> backend);
// The Linux backend: payments are not allowed; requests fail and payments go nowhere.
std::shared_ptr<KXStoreBackend> KXMakeLinuxStoreBackend();
