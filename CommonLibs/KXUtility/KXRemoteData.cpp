#include "KXRemoteData.h"

#include <memory>

#include "NSError.h"
#include "platform/HTTP.h"
#include "support/MainQueue.h"
#include "support/NSData.h"

KXRemoteData* KXRemoteData::remoteDataWithURL(std::string_view url, KXRemoteDataDelegate* delegate) {
    return obelCreate<KXRemoteData>([&](KXRemoteData* r) { return r->initWithURL(url, delegate); });
}

bool KXRemoteData::initWithURL(std::string_view url, KXRemoteDataDelegate* delegate) {
    if (!init()) return false;
    _url = url;
    _delegate = delegate;
    _loading = false;
    return true;
}

void KXRemoteData::request() {
    bool idle = false;
    if (!_loading.compare_exchange_strong(idle, true)) return;
    // The worker's reference, given back on the main thread once the callback has run.
    retain();
    if (!platform::startWorker([this] { threadLoad(); })) {
        _loading = false;
        release();
    }
}

namespace {
// Gives the worker's reference back on the main thread, also when the hand-back task is dropped unrun.
struct WorkerReference {
    explicit WorkerReference(KXRemoteData* r) : remote(r) {}
    ~WorkerReference() {
        remote->release();
    }
    KXRemoteData* remote;
};
}  // namespace

void KXRemoteData::threadLoad() {
    AutoreleasePool pool;
    platform::HttpRequest rq;
    rq.url = _url;
    rq.headers = {{"Cache-Control", "no-cache"}};
    platform::HttpResponse r = platform::httpPerform(rq);
    auto reference = std::make_shared<WorkerReference>(this);
    const bool ok = r.ok();
    const long code = !r.error.empty() ? (r.error == "timeout" ? -1001 : -1004) : r.status;
    const std::string reason = r.error.empty() ? "status " + std::to_string(r.status) : r.error;
    auto body = std::make_shared<std::vector<uint8_t>>(std::move(r.body));
    // Waits for the main thread; nothing of this loader is touched here afterwards.
    MainQueue::postAndWait([reference = std::move(reference), ok, code, reason, body]() mutable {
        KXRemoteData* self = reference->remote;
        if (ok) self->onLoad(NSData::dataWithVector(std::move(*body)));
        else self->onError(NSError::errorWithDomain("NSURLErrorDomain", code, reason));
        self->_loading = false;
        reference.reset();
    });
}

void KXRemoteData::onLoad(NSData* data) {
    if (_delegate && _delegate->respondsToDidLoadData()) _delegate->remote(this, data);
}

void KXRemoteData::onError(NSError* error) {
    if (_delegate && _delegate->respondsToDidFailLoadWithError()) _delegate->remote(this, error);
}
