/*
 * Turns a sound file into one heap block of PCM plus its size, OpenAL format and rate. The
 * extension picks the path: a small RIFF parser for wave files, or the platform decoder for the
 * rest. Either path ends by copying the samples into a calloc'ed block that passes to the caller,
 * and writes the size, format and rate only when it succeeds. A last helper hands the output rate
 * to an optional OpenAL extension.
 */
#include "sound/CDOpenALSupport.h"

#include <AL/al.h>
#include <AL/alc.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <vector>

#include "platform/AudioCodec.h"
#include "platform/ByteOrder.h"
#include "platform/FileRead.h"
#include "platform/SystemLog.h"

namespace {

// Wave files above this size are not effects; refusing them keeps a bad length from a huge allocation.
constexpr std::size_t kMaxWaveBytes = 256u * 1024u * 1024u;

// Uncompressed sound cut short keeps the whole frames before the cut; said once per load.
void logKeptPrefix(const std::string& path, long long bytes) {
    platform::systemLogf("sound %s ends inside its sample data; keeping the %lld bytes before the cut",
                 path.c_str(), bytes);
}

// Answers the lower-cased text after the last dot of the file name, or an empty string. Cutting
// the directory first keeps a dot in a folder from counting: a.b/HIT.WAV gives wav, while a.b/hit
// gives nothing, as does a name whose only dot is its first character, such as .wav.
std::string extensionOf(const std::string& path) {
    std::size_t slash = path.find_last_of('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    std::size_t dot = name.find_last_of('.');
    if (dot == std::string::npos || dot == 0) return "";
    std::string ext = name.substr(dot + 1);
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ext;
}
}  // namespace

void* CDParseWaveData(const uint8_t* bytes, std::size_t length, CDALsizei* outDataSize, CDALenum* outDataFormat,
                      CDALsizei* outSampleRate, bool* outTruncated) {
    if (outTruncated) *outTruncated = false;
    if (!bytes || length < 12) return nullptr;
    if (std::memcmp(bytes, "RIFF", 4) != 0 || std::memcmp(bytes + 8, "WAVE", 4) != 0) return nullptr;  // RIFX: big-endian
    bool haveFmt = false, linearPCM = false;
    unsigned channels = 0, bits = 0, blockAlign = 0;
    uint32_t rate = 0;
    const uint8_t* data = nullptr;
    std::size_t dataBytes = 0;
    bool truncated = false;
    std::size_t pos = 12;
    // Walks the chunks, each an 8-byte header and a body, until the data chunk. A fmt chunk must
    // come before it, since the walk stops there and a file without haveFmt is refused.
    while (pos + 8 <= length) {
        const uint8_t* chunk = bytes + pos;
        std::size_t size = platform::readLE32(chunk + 4);
        std::size_t bodyAt = pos + 8;
        std::size_t avail = length - bodyAt;
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            if (size < 16 || avail < 16) return nullptr;
            const uint8_t* f = chunk + 8;
            uint16_t tag = platform::readLE16(f);
            channels = platform::readLE16(f + 2);
            rate = platform::readLE32(f + 4);
            blockAlign = platform::readLE16(f + 12);
            bits = platform::readLE16(f + 14);
            linearPCM = tag == 1;
            if (tag == 0xFFFE && size >= 40 && avail >= 40) linearPCM = platform::readLE16(f + 24) == 1;  // extensible: PCM sub-format
            haveFmt = true;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            data = chunk + 8;
            // A length past the end of the file reads what is there, as the decoder does with uncompressed
            // data; the caller logs the cut.
            dataBytes = std::min(size, avail);
            truncated = size > avail;
            break;
        }
        // A data chunk has already left the loop, so stopping here means the file is refused. The
        // test also keeps a wild length from moving pos far off.
        if (size > length) break;
        // Chunk bodies are padded to an even length: a size of 5 moves pos by 8 + 5 + 1 = 14.
        pos = bodyAt + size + (size & 1);
    }
    if (!haveFmt || !data || !linearPCM) return nullptr;
    if (channels < 1 || channels > 2 || (bits != 8 && bits != 16)) return nullptr;
    // The same rates as the decoder, so a file is accepted or refused whichever reader gets it.
    if (!platform::isAcceptedSampleRate(rate)) return nullptr;
    (void)blockAlign;
    // This bound also lets the size fit the int it is returned in.
    if (dataBytes > kMaxWaveBytes) return nullptr;
    // Stereo 16-bit has 4-byte frames, so 1003 bytes of data are cut to 1000.
    std::size_t frameBytes = channels * (bits / 8);
    dataBytes -= dataBytes % frameBytes;  // OpenAL takes whole frames only
    if (dataBytes == 0) return nullptr;   // no sound in it: a failed load, not an empty buffer
    void* block = std::calloc(dataBytes, 1);
    if (!block) return nullptr;
    std::memcpy(block, data, dataBytes);
    *outDataSize = static_cast<CDALsizei>(dataBytes);
    *outDataFormat = 0x1100 + (channels == 2 ? 2 : 0) + (bits == 16 ? 1 : 0);
    *outSampleRate = static_cast<CDALsizei>(rate);
    if (outTruncated) *outTruncated = truncated;
    return block;
}

void* CDReadPCMFromWaveFile(const std::string& path, CDALsizei* outDataSize, CDALenum* outDataFormat,
                            CDALsizei* outSampleRate) {
    std::vector<uint8_t> bytes;
    if (platform::readFile(path, kMaxWaveBytes + 4096, bytes) != platform::FileRead::Ok || bytes.empty()) return nullptr;
    bool truncated = false;
    void* pcm = CDParseWaveData(bytes.data(), bytes.size(), outDataSize, outDataFormat, outSampleRate, &truncated);
    // The size is written only on success, so the block is tested before the size is logged.
    if (pcm && truncated) logKeptPrefix(path, *outDataSize);
    return pcm;
}

void* CDDecodeAudioFileToPCM(const std::string& path, CDALsizei* outDataSize, CDALenum* outDataFormat,
                             CDALsizei* outSampleRate) {
    platform::PCM16 pcm;
    std::string error;
    if (!platform::decodeAudioFile(path, pcm, &error)) {
        platform::systemLogf("sound %s refused: %s", path.c_str(), error.c_str());
        return nullptr;
    }
    if (pcm.channels < 1 || pcm.channels > 2) return nullptr;
    if (pcm.truncated) logKeptPrefix(path, static_cast<long long>(pcm.samples.size() * sizeof(int16_t)));
    std::size_t bytes = pcm.samples.size() * sizeof(int16_t);
    if (bytes > static_cast<std::size_t>(std::numeric_limits<CDALsizei>::max())) return nullptr;
    // calloc may answer null for zero bytes, which a caller would take for a failure, so at least
    // one byte is asked for.
    void* block = std::calloc(bytes > 0 ? bytes : 1, 1);
    if (!block) return nullptr;
    std::memcpy(block, pcm.samples.data(), bytes);
    *outDataSize = static_cast<CDALsizei>(bytes);
    *outDataFormat = pcm.channels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16;
    *outSampleRate = pcm.sampleRate;
    return block;
}

void* CDReadAudioFileForOpenAL(const std::string& path, CDALsizei* outDataSize, CDALenum* outDataFormat,
                               CDALsizei* outSampleRate) {
    std::string ext = extensionOf(path);
    if (!ext.empty() && ext != "wav") return CDDecodeAudioFileToPCM(path, outDataSize, outDataFormat, outSampleRate);
    return CDReadPCMFromWaveFile(path, outDataSize, outDataFormat, outSampleRate);
}

void cdApplyMixerOutputRate(double rate) {
    using MixerRateFn = ALvoid (*)(const ALdouble);
    // The pointer is kept once found; a failed lookup leaves it null, so the next call looks
    // again.
    static MixerRateFn fn = nullptr;
    if (!fn) fn = reinterpret_cast<MixerRateFn>(alcGetProcAddress(nullptr, "alcMacOSXMixerOutputRate"));
    if (fn) fn(rate);
}
