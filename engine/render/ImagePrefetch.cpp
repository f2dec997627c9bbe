#include "render/ImagePrefetch.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "platform/RasterImage.h"
#include "support/MainQueue.h"
#include "support/SharedInstances.h"

namespace {
ImagePrefetch* gShared = nullptr;
std::atomic<uint64_t> gDecodesFinished{0};

// Two workers where the machine has cores to spare beside the main thread, else one.
std::size_t workerCount() {
    const unsigned cores = std::thread::hardware_concurrency();
    return cores >= 3 ? 2 : 1;
}
}  // namespace

// One decode: its input, and its result once `done`. Shared by the table and the worker, so that a job
// dropped from the table still has somewhere to put its result.
struct ImagePrefetch::Job {
    std::vector<uint8_t> bytes;
    std::string file;
    std::mutex mutex;
    std::condition_variable finished;
    bool done = false;
    std::unique_ptr<platform::RasterImage> image;

    void run() {
        std::unique_ptr<platform::RasterImage> decoded = file.empty()
                                                             ? platform::RasterImage::fromBytes(bytes.data(), bytes.size())
                                                             : platform::RasterImage::fromFile(file);
        std::vector<uint8_t>().swap(bytes);
        {
            std::lock_guard<std::mutex> lock(mutex);
            image = std::move(decoded);
            done = true;
        }
        ++gDecodesFinished;
        finished.notify_all();
    }

    std::unique_ptr<platform::RasterImage> wait() {
        std::unique_lock<std::mutex> lock(mutex);
        finished.wait(lock, [this] { return done; });
        return std::move(image);
    }
};

ImagePrefetch& ImagePrefetch::shared() {
    if (!gShared) {
        gShared = new ImagePrefetch();
        SharedInstances::registerReset("ImagePrefetch", 55, [] { purgeShared(); });
    }
    return *gShared;
}

void ImagePrefetch::purgeShared() {
    ImagePrefetch* old = gShared;
    gShared = nullptr;
    delete old;
}

ImagePrefetch::ImagePrefetch() = default;

ImagePrefetch::~ImagePrefetch() {
    // Decodes not begun are not begun; one in progress finishes (each queue joins its worker).
    for (auto& w : _workers) w->cancelPending();
    _workers.clear();
    _pending.clear();
}

bool ImagePrefetch::start(const std::string& key, std::shared_ptr<Job> job) {
    if (key.empty() || _pending.count(key)) return false;
    if (_workers.empty())
        for (std::size_t i = 0; i < workerCount(); ++i) _workers.push_back(std::make_unique<SerialQueue>());
    _pending.emplace(key, job);
    // In turn over the workers, so that pictures asked for in a row decode side by side.
    _workers[_next++ % _workers.size()]->async([job] { job->run(); });
    return true;
}

bool ImagePrefetch::decodeBytes(const std::string& key, std::vector<uint8_t> bytes) {
    if (bytes.empty()) return false;
    auto job = std::make_shared<Job>();
    job->bytes = std::move(bytes);
    return start(key, std::move(job));
}

bool ImagePrefetch::decodeFile(const std::string& key, const std::string& fullPath) {
    if (fullPath.empty()) return false;
    auto job = std::make_shared<Job>();
    job->file = fullPath;
    return start(key, std::move(job));
}

bool ImagePrefetch::isPending(const std::string& key) const { return _pending.count(key) != 0; }

std::string ImagePrefetch::pendingFile(const std::string& key) const {
    const auto it = _pending.find(key);
    return it == _pending.end() ? std::string() : it->second->file;
}

bool ImagePrefetch::take(const std::string& key, std::unique_ptr<platform::RasterImage>& image) {
    const auto it = _pending.find(key);
    if (it == _pending.end()) return false;
    std::shared_ptr<Job> job = std::move(it->second);
    _pending.erase(it);
    image = job->wait();
    return true;
}

void ImagePrefetch::drop(const std::string& key) { _pending.erase(key); }

void ImagePrefetch::dropAll() { _pending.clear(); }

uint64_t ImagePrefetch::decodesFinished() { return gDecodesFinished.load(); }
