// Sound files in and out, through FFmpeg's libraries (libavformat, libavcodec, libswresample).
//
// Usage:
//   - `decodeAudioFile(path, pcm)` reads a regular file in one of the formats the game ships (WAV, MP3,
//     MP4/M4A/MOV audio) into interleaved signed 16-bit PCM at the file's own rate and channel count (mono
//     or stereo; more channels are refused). Malformed, truncated, corrupt or non-audio files answer false;
//     nothing throws. A compressed stream must decode whole: a packet the decoder refuses, a damaged
//     packet or a stream that ends before the length its container declares fails the decode.
//     Uncompressed (PCM) data cut short is the one kept prefix: the whole frames before the cut are
//     answered and `PCM16::truncated` says so, for the caller to log.
//   - `AudioStreamDecoder` does the same piece by piece for the long-audio player; `failed()` tells an
//     error from the end of the stream.
//   - `openMediaInput` is the only way the system opens an FFmpeg input (see there).
//   - `makeTone`, `writeWavFile` and `encodeAudioFile` make fixtures for tests and tools.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct AVFormatContext;
struct AVStream;

namespace platform {

struct PCM16 {
    std::vector<int16_t> samples;  // interleaved
    int channels = 0;
    int sampleRate = 0;
    // Uncompressed data that ended before its declared length: `samples` holds the frames before the cut.
    bool truncated = false;
    std::size_t frames() const { return channels > 0 ? samples.size() / static_cast<std::size_t>(channels) : 0; }
};

// Decoded sound is capped at this many bytes of PCM (a corrupt length must not become a huge allocation).
constexpr std::size_t kMaxDecodedBytes = 256u * 1024u * 1024u;

// Sample rates every sound reader accepts, the wave reader and the decoder alike. Below the lower bound no
// sound format stores audio (a one-second effect would play for minutes); the upper bound is the highest
// rate any codec the decoder carries produces.
constexpr int kMinSampleRate = 1000;
constexpr int kMaxSampleRate = 768000;
inline bool isAcceptedSampleRate(long long hertz) { return hertz >= kMinSampleRate && hertz <= kMaxSampleRate; }

// Opens `path` for FFmpeg (`*ctx` must be null; closed with avformat_close_input). Only a regular file is
// opened, through the "file" protocol alone, and only by the demuxers of the formats the game plays (wav,
// mp3, mov/mp4/m4a): a playlist or concatenation list saved under a sound's name is refused instead of
// opening the files it names. FFmpeg's single allocations are capped (64 MiB) from the first use on, so a
// small hostile header cannot make it reserve hundreds of megabytes. Answers 0 or a negative FFmpeg
// error, with `error` set on failure.
int openMediaInput(AVFormatContext** ctx, const std::string& path, std::string* error = nullptr);

// Whether every sample the stream's index names (the MP4 sample table) lies inside the opened file, so a
// cut file is refused before it plays. True when the file's size is unknown.
bool mediaIndexInsideFile(AVFormatContext* ctx, AVStream* st);

// Decodes the first audio stream of the file. False (and `error` set when given) on any failure.
bool decodeAudioFile(const std::string& path, PCM16& out, std::string* error = nullptr);

// Piecewise decoding: open, read frames until 0, rewind to start again.
class AudioStreamDecoder {
public:
    AudioStreamDecoder();
    ~AudioStreamDecoder();
    AudioStreamDecoder(const AudioStreamDecoder&) = delete;
    AudioStreamDecoder& operator=(const AudioStreamDecoder&) = delete;

    bool open(const std::string& path);
    void close();
    bool isOpen() const;
    int channels() const;
    int sampleRate() const;
    // Reads up to `maxFrames` interleaved frames into `dst`; answers the frames read, 0 at the end or on error.
    std::size_t read(int16_t* dst, std::size_t maxFrames);
    // After `read` answered 0: whether decoding stopped on an error (a damaged or cut compressed stream),
    // and why (also the reason `open` failed).
    bool failed() const;
    const std::string& error() const;
    // Whether uncompressed data ended before its declared length (the frames before the cut were read).
    bool truncated() const;
    // Starts again from the first frame (reopens the file, so codec priming is skipped again).
    bool rewind();

private:
    struct Impl;
    std::unique_ptr<Impl> _impl;
    std::string _path;
    std::string _openError;
};

// A sine tone of `frequency` Hz, `amplitude` 0..1, the same on every channel.
PCM16 makeTone(double frequency, double seconds, int sampleRate, int channels, double amplitude = 0.5);

// A RIFF/WAVE file with format tag 1 (PCM) and the given sample bytes; `bitsPerSample` is written as given,
// so tests can make 8-, 16- and 24-bit files.
bool writeWavFile(const std::string& path, int channels, int sampleRate, int bitsPerSample, const void* data,
                  std::size_t bytes);
bool writeWavFile(const std::string& path, const PCM16& pcm);

// Whether libavcodec has an encoder by that name ("libmp3lame", "aac").
bool hasAudioEncoder(const char* name);
// Encodes PCM into a file whose container follows the extension: ".mp3" (libmp3lame), ".m4a" (native AAC),
// ".wav" (PCM). False when the encoder is missing or anything fails.
bool encodeAudioFile(const std::string& path, const PCM16& pcm, int bitRate = 128000, std::string* error = nullptr);

}  // namespace platform
