// Pictures decoded ahead of their use, on worker threads. A caller that knows which pictures a coming screen
// will load hands their bytes (or their file) over early, under the key the loader will ask with; the loader
// takes the decoded picture at the point of use, waiting for the worker when it is not done yet. The picture
// is the one a decode there would have given, whatever the threads' timing: only the decoding moves (GL
// uploads stay with the loader, on the main thread).
//
//   ImagePrefetch& ahead = ImagePrefetch::shared();
//   ahead.decodeBytes("arch-image.armappack-hd.png", std::move(bytes));   // main thread; false: one is pending
//   …
//   std::unique_ptr<platform::RasterImage> image;
//   if (ahead.take(key, image)) { /* image: the decoded picture, or null when the bytes did not decode */ }
//   ahead.drop(key);                                // a picture no longer wanted: its result is dropped
//
// The table is used on the main thread; only the decoding runs on the workers. A decode that finishes after
// its key was dropped (its screen left) is thrown away; the shared instance's reset waits for decodes in
// progress and drops everything.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

class SerialQueue;

namespace platform {
class RasterImage;
}

class ImagePrefetch {
public:
    static ImagePrefetch& shared();
    static void purgeShared();

    ImagePrefetch();
    ~ImagePrefetch();
    ImagePrefetch(const ImagePrefetch&) = delete;
    ImagePrefetch& operator=(const ImagePrefetch&) = delete;

    // Starts decoding the bytes (PNG or JPEG) under the key; false, and nothing started, when a decode is
    // already pending under it or there are no bytes.
    bool decodeBytes(const std::string& key, std::vector<uint8_t> bytes);
    // The same for a file, read on the worker (a regular file within the image size cap). `fullPath` is kept
    // with the result: the loader takes it only when it resolves the key to the same file.
    bool decodeFile(const std::string& key, const std::string& fullPath);

    bool isPending(const std::string& key) const;
    // The file a pending decode under the key reads, empty for bytes or no decode.
    std::string pendingFile(const std::string& key) const;
    // When a decode is pending under the key: waits for it to finish, forgets it and answers true, with the
    // picture in `image` (null when the data did not decode). Otherwise answers false and leaves `image`.
    bool take(const std::string& key, std::unique_ptr<platform::RasterImage>& image);
    // Forgets the decode under the key; its result is thrown away (when it finishes, if it has not).
    void drop(const std::string& key);
    void dropAll();
    std::size_t pendingCount() const { return _pending.size(); }

    // Decodes the workers have finished since the process started, results dropped or not (for tests).
    static uint64_t decodesFinished();

private:
    struct Job;
    bool start(const std::string& key, std::shared_ptr<Job> job);

    std::map<std::string, std::shared_ptr<Job>> _pending;
    std::vector<std::unique_ptr<SerialQueue>> _workers;
    std::size_t _next = 0;
};
