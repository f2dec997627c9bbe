// A one-shot background loader: reads the whole content of one address on a worker thread and hands the
// bytes, or the error, to its delegate on the main thread.
//
//   KXRemoteData* loader = new KXRemoteData();           // or remoteDataWithURL (autoreleased)
//   loader->initWithURL(url, this);
//   loader->request();                                   // returns at once
//   // main thread, later: this->remote(loader, data) or this->remote(loader, error); the delegate may
//   // release its reference to the loader inside either call.
//
// The worker holds a reference to the loader until the main-thread call has returned and waits for it.
// `request` marks the loader busy itself, so a second `request` before the worker starts does nothing
// either. Only a 200 answer counts as loaded; any other status is an error ("NSURLErrorDomain",
// code = the status). The delegate is not retained: it must outlive the load or clear itself.
#pragma once

#include <atomic>
#include <string>
#include <string_view>

#include "support/NSObject.h"

class KXRemoteData;
class NSData;
class NSError;

class KXRemoteDataDelegate {
public:
    virtual ~KXRemoteDataDelegate() = default;
    // Optional: answer false when the operation is not implemented.
    virtual bool respondsToDidLoadData() const { return false; }
    virtual bool respondsToDidFailLoadWithError() const { return false; }
    virtual void remote(KXRemoteData* remote, NSData* didLoadData) { (void)remote, (void)didLoadData; }
    virtual void remote(KXRemoteData* remote, NSError* didFailLoadWithError) { (void)remote, (void)didFailLoadWithError; }
};

class KXRemoteData : public NSObject {
public:
    static KXRemoteData* remoteDataWithURL(std::string_view url, KXRemoteDataDelegate* delegate);
    bool initWithURL(std::string_view url, KXRemoteDataDelegate* delegate);

    // Starts the load on a new worker; nothing while a load is under way (or when workers are shut down).
    void request();

    const std::string& URL() const { return _url; }
    KXRemoteDataDelegate* delegate() const { return _delegate; }
    void setDelegate(KXRemoteDataDelegate* delegate) { _delegate = delegate; }
    bool loading() const { return _loading.load(); }

    // The main-thread halves.
    void onLoad(NSData* data);
    void onError(NSError* error);

private:
    void threadLoad();

    std::string _url;
    KXRemoteDataDelegate* _delegate = nullptr;
    std::atomic<bool> _loading{false};
};
