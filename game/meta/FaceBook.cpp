/*
 * Keeps the friends, their pictures and the rank list of each level in one shared object.
 * getFriendReachIndex sends the friends' ids; didReciveScores writes the answered indexes into the
 * records, raises _state to 5 and starts the picture fetches. Each picture that arrives is stored
 * in its friend's record and announced, and _state becomes 6 once no friend lacks one. Rank lists
 * take a separate path: rankEntriesOfAnswer reads them, setRankInfo stores them, and
 * updateRankInfoWithLevel enters the player's score and returns the overtaken people. Background
 * fetches hand results over on the main queue, so worker threads do not touch the records.
 */
#include "meta/FaceBook.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <memory>
#include <utility>
#include <vector>

#include "KXUtility/KXApplicationInformation.h"
#include "KXUtility/NSString+KXCategories.h"
#include "KXUtility/UIImage.h"
#include "ui/CheatSprite.h"
#include "nodes/CCNode.h"
#include "overlay/UIAlertView.h"
#include "platform/HTTP.h"
#include "platform/RasterImage.h"
#include "platform/SystemLog.h"
#include "render/CCTexture2D.h"
#include "sprites/CCSprite.h"
#include "support/MainQueue.h"
#include "support/NSData.h"
#include "support/NSNotificationCenter.h"
#include "support/NSNumber.h"
#include "support/NSString.h"
#include "support/SharedInstances.h"
#include "support/Value.h"

// ---- FBInfo, PassFriendInfo -----------------------------------------------------------------------------------

FBInfo* FBInfo::infoWithId(std::string_view id, std::string_view name) {
    return obelCreate<FBInfo>([&](FBInfo* f) {
        f->_fBId = id;
        f->_fBName = name;
        return true;
    });
}

void FBInfo::setPhoto(UIImage* photo) { _photo = photo; }

PassFriendInfo* PassFriendInfo::infoWithId(const std::string& id, const std::string& name, UIImage* photo, int score,
                                           int rank) {
    return obelCreate<PassFriendInfo>(
        [&](PassFriendInfo* p) { return p->initWithId(id, name, photo, score, rank); });
}

bool PassFriendInfo::initWithId(const std::string& id, const std::string& name, UIImage* photo, int score, int rank) {
    if (!init()) return false;
    _fBId = id;
    _fBName = name;
    _photo = photo;
    _score = score;
    _rank = rank;
    return true;
}

// ---- ImageFetcher ---------------------------------------------------------------------------------------------

namespace {

struct PictureFetch {
    bool ok = false;                                // completed, status 200, a body
    std::unique_ptr<platform::RasterImage> image;   // none when the body is no picture
};

// A plain GET on the calling thread, the body decoded by the engine's decoders.
PictureFetch fetchPicture(const std::string& url) {
    PictureFetch out;
    platform::HttpRequest rq;
    rq.url = url;
    platform::HttpResponse r = platform::httpPerform(rq);
    if (!r.ok() || r.body.empty()) {
        platform::systemLogf("Obel friends: picture fetch failed (%s, status %ld)",
                             r.error.empty() ? "no body" : r.error.c_str(), r.status);
        return out;
    }
    // Set before decoding, so a body that is no picture still counts as a completed fetch, only
    // without an image. Transport errors, other statuses and empty bodies are what callers report
    // as errors.
    out.ok = true;
    std::string error;
    out.image = platform::RasterImage::fromBytes(r.body.data(), r.body.size(), &error);
    if (!out.image) platform::systemLogf("Obel friends: the picture answer is no picture (%s)", error.c_str());
    return out;
}

// The fetcher's reference held for a fetch whose report is queued, given back on the main thread when the
// report has run or was dropped unrun.
struct FetcherReference {
    // Takes over the reference that startWaiting already retained and does not retain again.
    explicit FetcherReference(ImageFetcher* f) : fetcher(f) {}
    ~FetcherReference() { fetcher->release(); }
    // A copy would release the same reference a second time.
    FetcherReference(const FetcherReference&) = delete;
    FetcherReference& operator=(const FetcherReference&) = delete;
    ImageFetcher* fetcher;
};

}  // namespace

bool ImageFetcher::init() { return NSObject::init(); }

ImageFetcher::~ImageFetcher() = default;

ImageFetcherDelegate* ImageFetcher::delegate() const {
    return _delegate.get();
}

void ImageFetcher::setDelegate(ImageFetcherDelegate* delegate) {
    _delegate = delegate;
}

// Blocks the calling thread and runs the completion on it. After a failed fetch the completion is
// not called; the delegate hears of it later from the main queue.
void ImageFetcher::fetchImageWithUrl(const std::string& url, const std::function<void(UIImage*)>& completion) {
    PictureFetch got = fetchPicture(url);
    if (!got.ok) {
        Ref<ImageFetcher> keep(this);
        MainQueue::post([keep, url] { keep->reportError(url); });
        return;
    }
    if (completion) completion(UIImage::imageWithRasterImage(std::move(got.image)));
}

void ImageFetcher::fetchImageWithUrl(const std::string& url) {
    // The empty completion marks a fetch whose result goes to the delegate: startWaiting stores
    // nothing for it, and the report then finds no completion.
    _waiting.push_back({url, {}});
    startWaiting();
}

void ImageFetcher::fetchImageInBackground(const std::string& url, std::function<void(UIImage*)> completion) {
    // An empty completion is replaced by one that does nothing, since otherwise the picture would
    // go to the delegate as in fetchImageWithUrl.
    _waiting.push_back({url, completion ? std::move(completion) : [](UIImage*) {}});
    startWaiting();
}

// Starts queued fetches in order until kMaxConcurrentOperations are running; each report calls it
// again to fill the freed slot. The queue, the counter and the completions are used here and in
// the reports without a lock, so calls belong on the main thread.
void ImageFetcher::startWaiting() {
    while (_running < kMaxConcurrentOperations && !_waiting.empty()) {
        std::string url = std::move(_waiting.front().url);
        // The number identifies the fetch, as two fetches may share a URL. The worker carries only
        // this number while the completion stays in the map, so whatever the completion captured
        // is not handled off the main thread.
        const uint64_t operation = ++_lastOperation;
        if (_waiting.front().completion) _completions[operation] = std::move(_waiting.front().completion);
        _waiting.pop_front();
        ++_running;
        retain();  // the operation's, given back on the main thread with its report
        const bool started = platform::startWorker([this, url, operation] {
            AutoreleasePool pool;
            PictureFetch got = fetchPicture(url);
            auto reference = std::make_shared<FetcherReference>(this);
            // The shared_ptr keeps the lambda below copyable, which a captured unique_ptr would
            // not allow.
            auto image = std::make_shared<std::unique_ptr<platform::RasterImage>>(std::move(got.image));
            const bool ok = got.ok;
            // Nothing of the fetcher is touched here afterwards.
            MainQueue::post([reference = std::move(reference), image = std::move(image), ok, url, operation]() mutable {
                ImageFetcher* self = reference->fetcher;
                // The slot is freed before the report, so a completion that queues another fetch
                // can start it at once.
                --self->_running;
                std::function<void(UIImage*)> completion;
                if (auto it = self->_completions.find(operation); it != self->_completions.end()) {
                    // Moved out and erased before it is called, because the completion may queue
                    // new fetches and so change the map.
                    completion = std::move(it->second);
                    self->_completions.erase(it);
                }
                // After a failure a stored completion is dropped uncalled, and only the delegate
                // is told.
                if (!ok) self->reportError(url);
                else if (completion) completion(UIImage::imageWithRasterImage(std::move(*image)));
                else self->reportSuccess(UIImage::imageWithRasterImage(std::move(*image)));
                self->startWaiting();
                // This may free the fetcher, so it has to come after the last use of self.
                reference.reset();
            });
        });
        if (!started) {
            // Shutting down: the operation never runs.
            --_running;
            _completions.erase(operation);
            // The fetches still queued are dropped without a report.
            _waiting.clear();
            // Gives back the reference taken for the operation that did not start. It could be the
            // last one, so no member is used after it.
            release();
            return;
        }
    }
}

// Blocks only for the download; the result reaches the delegate later from the main queue, with
// the fetcher kept alive until then.
void ImageFetcher::fetchImageSyncWithString(const std::string& url) {
    PictureFetch got = fetchPicture(url);
    Ref<ImageFetcher> keep(this);
    auto image = std::make_shared<std::unique_ptr<platform::RasterImage>>(std::move(got.image));
    if (got.ok) MainQueue::post([keep, image] { keep->reportSuccess(UIImage::imageWithRasterImage(std::move(*image))); });
    else MainQueue::post([keep, url] { keep->reportError(url); });
}

void ImageFetcher::reportSuccess(UIImage* image) {
    if (ImageFetcherDelegate* d = delegate()) d->imageFetcherDidFetch(this, image);
}

void ImageFetcher::reportError(const std::string& url) {
    if (ImageFetcherDelegate* d = delegate()) d->imageFetcherDidFailToFetch(this, url);
}

// ---- FaceBook -------------------------------------------------------------------------------------------------

namespace {

FaceBook* gSharedFaceBook = nullptr;

constexpr const char* kPicturePath = "/picture?width=100&height=100";

// Unreserved characters stay; everything else, "." included (so an id cannot be a dot segment that the
// transport folds away), is sent as %XX.
std::string percentEncoded(std::string_view text) {
    std::string out;
    // Only dots are changed in this second pass, so the % signs of the first are not encoded
    // twice: ".." becomes "%2E%2E".
    for (char c : NSString_KXURLEncodingDecoding::URLEncodedString(text)) {
        if (c == '.') out += "%2E";
        else out += c;
    }
    return out;
}

// A rank entry's id and score, read leniently: the entries may come from any caller of setRankInfo.
std::string entryId(NSObject* entry) {
    auto* d = dynamic_cast<NSDictionary*>(entry);
    NSObject* i = d ? d->objectForKey("i") : nullptr;
    if (auto* s = dynamic_cast<NSString*>(i)) return s->str();
    if (auto* n = dynamic_cast<NSNumber*>(i)) return std::to_string(n->longLongValue());
    return {};
}

// A missing or unusable score counts as 0.
int entryScore(NSObject* entry) {
    auto* d = dynamic_cast<NSDictionary*>(entry);
    NSObject* c = d ? d->objectForKey("c") : nullptr;
    if (auto* n = dynamic_cast<NSNumber*>(c)) return n->intValue();
    if (auto* s = dynamic_cast<NSString*>(c)) return s->intValue();
    return 0;
}

NSDictionary* rankEntry(const std::string& id, int score) {
    return NSDictionary::dictionaryWithEntries(
        {{"i", NSString::stringWithUTF8String(id)}, {"c", NSNumber::numberWithInt(score)}});
}

// The range test comes before any narrowing to int: 3000000000 is an integer but is refused here.
bool isIntValue(const Value& v) {
    return v.isInteger() && v.longLongValue() >= INT_MIN && v.longLongValue() <= INT_MAX;
}

// The answer's root when it parses as a JSON object whose "m" is the integer `method`.
bool answerOfMethod(NSData* reply, int method, Value& root) {
    if (!reply) return false;
    bool ok = false;
    // root is overwritten before the checks, so callers may use it only when the result is true.
    root = Value::fromJSONString(
        std::string_view(reinterpret_cast<const char*>(reply->bytes()), reply->length()), &ok);
    if (!ok || !root.isDictionary()) return false;
    const Value& m = root["m"];
    return m.isInteger() && m.longLongValue() == method;
}

// Draws the picture into a new one of the given pixel size (bilinear, on premultiplied colours so that
// transparent edges keep no fringe).
std::unique_ptr<platform::RasterImage> resized(const platform::RasterImage& src, uint32_t width, uint32_t height) {
    const uint32_t sw = src.width(), sh = src.height();
    // A zero size gives no picture. getPhotoSprite relies on this when its placeholder has no
    // texture and so passes 0 by 0.
    if (sw == 0 || sh == 0 || width == 0 || height == 0) return nullptr;
    const std::vector<uint8_t>& in = src.pixels();
    std::vector<uint8_t> out(static_cast<std::size_t>(width) * height * 4);
    // Reads one source pixel with its colours multiplied by its opacity; the alpha itself stays in
    // 0 to 255. A red of 200 at alpha 128 becomes about 100.4, so a nearly clear pixel adds little
    // colour to the blend.
    auto texel = [&](uint32_t x, uint32_t y, float premul[4]) {
        const uint8_t* p = &in[(static_cast<std::size_t>(y) * sw + x) * 4];
        const float a = p[3] / 255.0f;
        premul[0] = p[0] * a;
        premul[1] = p[1] * a;
        premul[2] = p[2] * a;
        premul[3] = p[3];
    };
    for (uint32_t y = 0; y < height; ++y) {
        // Maps the centre of the target pixel to source coordinates. Across, from 100 pixels to
        // 56, x = 0 gives 0.5 * 100 / 56 - 0.5 = 0.39, a blend of columns 0 and 1, and x = 55
        // gives 98.61, a blend of 98 and 99. The clamp matters when enlarging: from 2 to 4 pixels,
        // x = 0 gives -0.25, which becomes 0.
        const float fy = std::clamp((y + 0.5f) * sh / height - 0.5f, 0.0f, static_cast<float>(sh - 1));
        const uint32_t y0 = static_cast<uint32_t>(fy), y1 = std::min(y0 + 1, sh - 1);
        const float ty = fy - y0;
        for (uint32_t x = 0; x < width; ++x) {
            const float fx = std::clamp((x + 0.5f) * sw / width - 0.5f, 0.0f, static_cast<float>(sw - 1));
            const uint32_t x0 = static_cast<uint32_t>(fx), x1 = std::min(x0 + 1, sw - 1);
            const float tx = fx - x0;
            float a[4], b[4], c[4], d[4], v[4];
            texel(x0, y0, a);
            texel(x1, y0, b);
            texel(x0, y1, c);
            texel(x1, y1, d);
            for (int k = 0; k < 4; ++k)
                v[k] = (a[k] * (1 - tx) + b[k] * tx) * (1 - ty) + (c[k] * (1 - tx) + d[k] * tx) * ty;
            uint8_t* o = &out[(static_cast<std::size_t>(y) * width + x) * 4];
            // Turns the colours back to unmultiplied ones. A fully clear pixel would divide by
            // zero, so it becomes black with alpha 0.
            const float alpha = v[3] / 255.0f;
            for (int k = 0; k < 3; ++k)
                o[k] = static_cast<uint8_t>(std::lround(std::clamp(alpha > 0 ? v[k] / alpha : 0.0f, 0.0f, 255.0f)));
            o[3] = static_cast<uint8_t>(std::lround(std::clamp(v[3], 0.0f, 255.0f)));
        }
    }
    return platform::RasterImage::fromRGBA(width, height, std::move(out));
}

}  // namespace

FaceBook* FaceBook::getSingleton() {
    if (!gSharedFaceBook) {
        gSharedFaceBook = new FaceBook();
        gSharedFaceBook->init();
        SharedInstances::registerReset("FaceBook", 40, [] {
            FaceBook* f = gSharedFaceBook;
            // Cleared before the release, so a getSingleton call made during the teardown does not
            // return the object being freed.
            gSharedFaceBook = nullptr;
            if (f) f->release();
        });
    }
    return gSharedFaceBook;
}

bool FaceBook::init() {
    if (!NSObject::init()) return false;
    _myFbInfo = obelCreate<FBInfo>();
    _friendsInfo = NSMutableArray::arrayWithCapacity(10);
    _rankInfo = NSMutableDictionary::dictionaryWithCapacity(20);
    _fbAppId = KXApplicationInformation::informationDictionary()["FacebookAppID"].stringValue();
    _state = 0;
    return _myFbInfo != nullptr;
}

FaceBook::~FaceBook() {
    // A reach request still out must not call back into a freed wrapper.
    if (_reachRequest && _reachRequest->delegate() == this) _reachRequest->setDelegate(nullptr);
}

std::string FaceBook::pictureURL(std::string_view friendId) {
    // Without an id the path would name no friend. The empty address tells
    // getImageWithFriendArrayIndex to skip the fetch. An id "12.5" gives the path
    // "/12%2E5/picture?width=100&height=100".
    if (friendId.empty()) return {};
    return platform::addressUnder(platform::httpSettings().graphHostBase, "/" + percentEncoded(friendId) + kPicturePath);
}

void FaceBook::setRankInfo(NSDictionary* rankInfo) {
    // Kept mutable: the overtaking writes into it.
    _rankInfo = rankInfo ? NSMutableDictionary::dictionaryWithDictionary(rankInfo)
                         : NSMutableDictionary::dictionaryWithCapacity(20);
}

bool FaceBook::addFriend(FBInfo* info) {
    if (!info || info->fBId().empty()) return false;
    _friendsInfo->addObject(info);
    return true;
}

void FaceBook::removeAllFriends() { _friendsInfo->removeAllObjects(); }

// Searches in list order, so the earlier of two records with the same id is found. The cast relies
// on the list holding only FBInfo objects, the type addFriend accepts.
FBInfo* FaceBook::getInfoWithId(std::string_view id) const {
    for (NSObject* o : *_friendsInfo) {
        auto* info = static_cast<FBInfo*>(o);
        if (info->fBId() == id) return info;
    }
    return nullptr;
}

void FaceBook::setFbId(std::string_view id, int reachIndex) {
    // An id that belongs to no friend is ignored.
    if (FBInfo* info = getInfoWithId(id)) info->setReachIndex(reachIndex);
}

// Wraps each id in its own dictionary: friends 12 and 34 give [{"i": "12"}, {"i": "34"}].
NSArray* FaceBook::getFrindIdList() const {
    NSMutableArray* list = NSMutableArray::arrayWithCapacity(_friendsInfo->count());
    for (NSObject* o : *_friendsInfo)
        list->addObject(NSDictionary::dictionaryWithObject(
            NSString::stringWithUTF8String(static_cast<FBInfo*>(o)->fBId()), "i"));
    return list;
}

void FaceBook::getFriendReachIndex() {
    // Detaches the earlier request, so that a late answer to it is not taken for the answer to the
    // new one.
    if (_reachRequest && _reachRequest->delegate() == this) _reachRequest->setDelegate(nullptr);
    _reachRequest = obelCreate<KXScoredb>();
    if (!_reachRequest) return;
    _reachRequest->setDelegate(this);
    // didReciveScores accepts only an answer whose "m" is this same 2.
    _reachRequest->asyncSendHttp(2, NSDictionary::dictionaryWithObject(getFrindIdList(), "s"));
}

void FaceBook::didReciveScores(NSData* reply) {
    Value root;
    if (!answerOfMethod(reply, 2, root)) return;
    const Value& r = root["r"];
    if (!r.isArray()) return;
    std::vector<std::pair<std::string, int>> reach;
    for (const Value& e : r.asArray()) {
        // A malformed entry is skipped on its own and the others still count.
        if (!e.isDictionary() || !e["i"].isString() || !isIntValue(e["x"])) continue;
        reach.emplace_back(e["i"].asString(), e["x"].intValue());
    }
    // With no usable entry nothing follows: no state change, no notification and no picture fetch.
    if (reach.empty()) return;
    // All indexes are stored before the notification, so its observers read the new values.
    for (const auto& [id, index] : reach) setFbId(id, index);
    Ref<FaceBook> keep(this);
    // The maximum keeps a later reach answer from taking _state back from 6 to 5.
    _state = std::max(_state, 5);
    NSNotificationCenter::defaultCenter()->postNotificationName(kNotificationGetFriendReach, nullptr);
    getAllPhoto();
}

void FaceBook::getAllPhoto() {
    if (platform::httpSettings().graphHostBase.empty()) {
        if (_friendsInfo->count() > 0) platform::systemLog("Obel friends: no picture host set (OBEL_GRAPH_HOST)");
        return;
    }
    // By index, as the list stood: a friend added by a notification's observer waits for the next call.
    const std::size_t n = _friendsInfo->count();
    for (std::size_t i = 0; i < n; ++i) getImageWithFriendArrayIndex(i);
}

void FaceBook::getImageWithFriendArrayIndex(std::size_t index) {
    if (index >= _friendsInfo->count()) return;
    // Holds the record itself, not its index, so the picture lands on the right friend even if the
    // list changes during the fetch.
    Ref<FBInfo> info(static_cast<FBInfo*>(_friendsInfo->objectAtIndex(index)));
    const std::string url = pictureURL(info->fBId());
    if (url.empty()) return;
    // One fetcher serves all friends, so its limit on concurrent operations covers all their
    // pictures together.
    if (!_pictureFetcher) _pictureFetcher = obelCreate<ImageFetcher>();
    if (!_pictureFetcher) return;
    // Off the main thread: a silent picture host must not hold the game still. The picture is handed over
    // on the main queue; a wrapper reset meanwhile (its records gone) takes nothing.
    WeakRef<FaceBook> self(this);
    _pictureFetcher->fetchImageInBackground(url, [self, info](UIImage* image) {
        FaceBook* wrapper = self.get();
        if (!wrapper) return;
        // Reached when the host answered with something that is no picture. A failed transfer does
        // not come here, as the fetcher then drops the completion.
        if (!image) {
            UIAlertView::alertWithTitle("错误", "取照片错误", nullptr, "确定", {})->show();
            return;
        }
        info->setPhoto(image);
        // Tested after the picture is stored, so the last one counts, and before the notification,
        // so its observer already sees 6. A friend whose picture never arrives holds the state
        // below 6.
        if (wrapper->isAllPhotoDownLoad()) wrapper->_state = std::max(wrapper->_state, 6);
        NSNotificationCenter::defaultCenter()->postNotificationName(
            kNotificationGetFriendPhoto, NSString::stringWithUTF8String(info->fBId()));
    });
}

// An empty list counts as complete.
bool FaceBook::isAllPhotoDownLoad() const {
    for (NSObject* o : *_friendsInfo)
        if (!static_cast<FBInfo*>(o)->photo()) return false;
    return true;
}

void FaceBook::replacePhotos(std::string_view id, NSArray* people, NSMutableArray* photos,
                             const std::function<std::string_view(NSObject*)>& idOf, int photoType) {
    if (!people || !photos) return;
    // The two lists run in parallel, photos[i] showing people[i], so the shorter one sets the
    // bound.
    const std::size_t count = std::min(people->count(), photos->count());
    for (std::size_t i = 0; i < count; ++i) {
        if (idOf(people->objectAtIndex(i)) != id) continue;
        // Held here because the removal from the parent and the replacement in the list each drop
        // a reference to the old node.
        Ref<CCNode> old(dynamic_cast<CCNode*>(photos->objectAtIndex(i)));
        CCNode* parent = old ? old->parent() : nullptr;
        // A photo that is not attached to a parent is left as it is.
        if (!parent) continue;
        // Made anew for each match, since a node can have only one parent.
        CCNode* fresh = getPhotoSprite(id, photoType);
        if (!fresh) continue;
        fresh->setPosition(old->position());
        parent->addChild(fresh, kReplacedPhotoZ);
        old->removeFromParentAndCleanup(true);
        photos->replaceObjectAtIndex(i, fresh);
    }
}

CCNode* FaceBook::getPhotoSprite(std::string_view id, int photoType) {
    FBInfo* info = getInfoWithId(id);
    UIImage* photo = info ? info->photo() : nullptr;
    const float scale = photoType == 3 ? 1.4f : photoType == 1 ? 1.1f : 1.0f;
    CCSprite* placeholder = CheatSprite::spriteWithFile("map_photo.png");
    CCSprite* frame = CheatSprite::spriteWithFile("map_kuang.png");
    if (!placeholder || !frame) return nullptr;
    uint32_t width = 56, height = 57;
    if (photoType != 2) {
        // A framed photo is drawn at the placeholder's pixel size, so both fill the frame alike.
        CCTexture2D* t = placeholder->texture();
        width = t ? t->pixelsWide() : 0;
        height = t ? t->pixelsHigh() : 0;
    }
    // The placeholder stays in use unless every step below succeeds, so a failed resize or texture
    // still gives a picture.
    CCSprite* picture = placeholder;
    if (photo && photo->image()) {
        if (auto drawn = resized(*photo->image(), width, height)) {
            CCTexture2D* texture =
                obelCreate<CCTexture2D>([&](CCTexture2D* t) { return t->initWithCGImage(drawn.get(), 0); });
            if (CCSprite* s = texture ? CCSprite::spriteWithTexture(texture) : nullptr) picture = s;
        }
    }
    if (photoType == 2) return picture;
    const CGSize fs = frame->contentSize();
    // Centred in the frame's own coordinates and put behind it at -1, so the frame is drawn over
    // the picture. The scale set on the frame then applies to both.
    picture->setPosition(CGPointMake(fs.width / 2, fs.height / 2));
    frame->addChild(picture, -1);
    frame->setScale(scale);
    return frame;
}

// Puts the highest score first. Ranks are taken from positions, so a list has to be in this order
// before they are read off.
void FaceBook::sortRankArray(NSMutableArray* entries) {
    if (!entries) return;
    // Stable: equal scores keep their order, so a tie overtakes nobody.
    entries->sortUsingComparator([](NSObject* a, NSObject* b) { return entryScore(a) > entryScore(b); });
}

// Null means the reply was no valid answer to method 3; an empty array means a valid answer
// without usable entries.
NSMutableArray* FaceBook::rankEntriesOfAnswer(NSData* reply) {
    Value root;
    if (!answerOfMethod(reply, 3, root)) return nullptr;
    const Value& r = root["r"];
    if (!r.isArray()) return nullptr;
    // The 64 limits only the room reserved in advance, not the number of entries.
    NSMutableArray* entries = NSMutableArray::arrayWithCapacity(std::min<std::size_t>(r.size(), 64));
    for (const Value& e : r.asArray()) {
        if (!e.isDictionary() || !e["i"].isString() || !isIntValue(e["c"])) continue;
        entries->addObject(rankEntry(e["i"].asString(), e["c"].intValue()));
    }
    sortRankArray(entries);
    return entries;
}

// The rank is the position in the stored list counted from 1, and nothing is sorted here. Equal
// scores therefore get successive ranks. Someone who is not in the friends list appears with an
// empty name and no photo.
NSArray* FaceBook::getRankArrayWithLevel(int level) {
    NSMutableArray* out = NSMutableArray::array();
    auto* entries = dynamic_cast<NSArray*>(_rankInfo->objectForKey(std::to_string(level)));
    if (!entries) return out;
    int rank = 0;
    for (NSObject* e : *entries) {
        const std::string id = entryId(e);
        FBInfo* info = getInfoWithId(id);
        out->addObject(PassFriendInfo::infoWithId(id, info ? info->fBName() : std::string(),
                                                  info ? info->photo() : nullptr, entryScore(e), ++rank));
    }
    return out;
}

// Returns the player followed by the people just overtaken, or null when nobody was. Example: A
// 900, B 700 and the player 300, with a new score of 800. The player's index goes from c = 2 to d
// = 1, and the result is the player at rank 2 and B at rank 3.
NSArray* FaceBook::updateRankInfoWithLevel(int level, int score) {
    const std::string key = std::to_string(level);
    auto* stored = dynamic_cast<NSArray*>(_rankInfo->objectForKey(key));
    // Without a stored list for the level the score is not recorded, and no list is created.
    if (!stored || stored->count() == 0) return nullptr;
    auto* entries = dynamic_cast<NSMutableArray*>(stored);
    if (!entries) {
        // An immutable list from setRankInfo: kept from now on as a mutable copy.
        entries = NSMutableArray::arrayWithArray(stored);
        _rankInfo->setObject(entries, key);
    }
    const std::string& myId = _myFbInfo->fBId();
    NSDictionary* mine = rankEntry(myId, score);
    // c becomes the player's index before sorting; comparing it with d, the index afterwards,
    // shows the climb.
    std::size_t c = entries->count();
    bool changed = true;
    std::size_t found = NSNotFound;
    for (std::size_t i = 0; i < entries->count(); ++i)
        if (entryId(entries->objectAtIndex(i)) == myId) {
            found = i;
            break;
        }
    if (found != NSNotFound) {
        // A better earlier score stays. An equal one is replaced, but in a sorted list the stable
        // sort leaves it where it was, so d equals c and the result is null.
        if (entryScore(entries->objectAtIndex(found)) > score) {
            changed = false;
            c = 100000;
        } else {
            entries->replaceObjectAtIndex(found, mine);
            c = found;
        }
    } else {
        entries->addObject(mine);
        // A player new to the list starts at the last index, so everyone who ends up behind counts
        // as overtaken.
        c = entries->count() - 1;
    }
    sortRankArray(entries);
    if (!changed || entries->count() < 2) return nullptr;
    // Looked up by identity, so the entry just written is found even if another has the same
    // content.
    const std::size_t d = entries->indexOfObjectIdenticalTo(mine);
    if (d == NSNotFound || d >= c) return nullptr;
    NSMutableArray* out = NSMutableArray::array();
    // At most four overtaken people are returned after the player. With d = 2 and c = 9, last is 6
    // and the result covers indexes 2 to 6, ranks 3 to 7.
    const std::size_t last = std::min(c, d + 4);
    for (std::size_t i = d; i <= last && i < entries->count(); ++i) {
        NSObject* e = entries->objectAtIndex(i);
        const std::string id = entryId(e);
        FBInfo* info = getInfoWithId(id);
        out->addObject(PassFriendInfo::infoWithId(id, info ? info->fBName() : std::string(),
                                                  info ? info->photo() : nullptr, entryScore(e),
                                                  static_cast<int>(i) + 1));
    }
    return out;
}
