// Sound files in and out, through FFmpeg's libraries (libavformat, libavcodec, libswresample).
//
// Usage:
//   - `decodeAudioFile(path, pcm)` reads any file FFmpeg understands (.mp3, .m4a, .wav, .ogg, ...) into
//     interleaved signed 16-bit PCM at the file's own rate and channel count (mono or stereo; more
//     channels are refused). Malformed, truncated or non-audio files answer false; nothing throws.
//   - `AudioStreamDecoder` does the same piece by piece for the long-audio player.
//   - `makeTone`, `writeWavFile` and `encodeAudioFile` make fixtures for tests and tools.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform {

struct PCM16 {
    std::vector<int16_t> samples;  // interleaved
    int channels = 0;
    int sampleRate = 0;
    std::size_t frames() const { return channels > 0 ? samples.size() / static_cast<std::size_t>(channels) : 0; }
};

// Decoded sound is capped at this many bytes of PCM (a corrupt length must not become a huge allocation).
constexpr std::size_t kMaxDecodedBytes = 256u * 1024u * 1024u;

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
    // Starts again from the first frame (reopens the file, so codec priming is skipped again).
    bool rewind();

private:
    struct Impl;
    std::unique_ptr<Impl> _impl;
    std::string _path;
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
