// Movie files in: the pictures of a movie's video stream as RGBA, one after the other, through FFmpeg's
// libraries (opened only through openMediaInput, with its format and protocol whitelist).
//
//   platform::MovieDecoder d;
//   if (d.open("start.mov")) { std::vector<uint8_t> rgba; double t; while (d.nextFrame(rgba, &t)) show(rgba, t); }
//   if (d.failed()) log(d.error());
//
// A movie is outside data: `open` refuses a file that is missing, not a regular file, not a QuickTime/MP4
// container, without a video stream, with a codec outside the short list the game's movies use, with a
// picture larger than kMaxMovieSide on a side, or whose sample table points past the end of the file (a
// cut file). A picture the decoder refuses mid-way ends the movie with `failed()` set; nothing throws.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform {

constexpr int kMaxMovieSide = 4096;
// Longer declared durations are taken as this (a damaged header must not make a player wait for days).
constexpr double kMaxMovieSeconds = 4 * 3600;

struct MovieInfo {
    int width = 0, height = 0;
    double duration = 0;  // seconds, 0 when the file declares none
    bool hasAudio = false;
};

class MovieDecoder {
public:
    MovieDecoder();
    ~MovieDecoder();
    MovieDecoder(const MovieDecoder&) = delete;
    MovieDecoder& operator=(const MovieDecoder&) = delete;

    bool open(const std::string& path);
    void close();
    bool isOpen() const;
    const MovieInfo& info() const;

    // The next picture, width × height × 4 bytes of RGBA (top row first), and its time in seconds. False at
    // the end of the stream or on an error (then `failed()`).
    bool nextFrame(std::vector<uint8_t>& rgba, double* seconds);
    // Goes back to the picture at or before `seconds` (the next nextFrame answers from there).
    bool seek(double seconds);

    bool failed() const;
    const std::string& error() const;

private:
    struct Impl;
    std::unique_ptr<Impl> _impl;
};

// Opens the file as `MovieDecoder::open` does and answers what it holds.
bool probeMovie(const std::string& path, MovieInfo* info, std::string* error = nullptr);

}  // namespace platform
