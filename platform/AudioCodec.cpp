#include "platform/AudioCodec.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <cstring>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "platform/SafeFile.h"

#include "platform/FFmpegCalls.h"

namespace platform {

namespace {

std::string averr(int code) {
    char buf[AV_ERROR_MAX_STRING_SIZE] = {0};
    ff::av_strerror(code, buf, sizeof buf);
    return buf;
}

// FFmpeg's largest single allocation. A few hundred bytes of hostile MP4 can declare a sample table that
// FFmpeg would allocate hundreds of megabytes for before finding it missing; no sound or movie the game
// plays needs a block near this size.
constexpr std::size_t kMaxMediaAllocation = 64u * 1024u * 1024u;

// Opens FFmpeg's libraries at the first use and makes its process-wide settings once: no log output, and
// the allocation cap. False, with `error` set, when the libraries cannot be opened.
bool setUpFFmpeg(std::string* error) {
    if (!ff::load(error)) return false;
    static bool once = [] {
        ff::av_log_set_level(AV_LOG_QUIET);
        ff::av_max_alloc(kMaxMediaAllocation);
        return true;
    }();
    (void)once;
    return true;
}

// The demuxers an input may be opened with, by FFmpeg's demuxer names ("mov" covers .mov, .mp4 and .m4a).
constexpr const char* kFormatWhitelist = "wav,mp3,mov,mp4,m4a";

bool isUncompressed(AVCodecID id) { return id >= AV_CODEC_ID_FIRST_AUDIO && id < AV_CODEC_ID_ADPCM_IMA_QT; }

bool isMpegAudio(AVCodecID id) { return id == AV_CODEC_ID_MP3 || id == AV_CODEC_ID_MP2 || id == AV_CODEC_ID_MP1; }

// The length in bytes that an MPEG audio frame header declares; 0 when the bytes are no such header (or
// a free-format one, which declares none). FFmpeg's MP3 decoder quietly decodes a frame that is shorter,
// as the last frame of a cut file is, so the length is checked here.
int mpegAudioFrameBytes(const uint8_t* p, int size) {
    if (!p || size < 4) return 0;
    const uint32_t h = (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
    if ((h & 0xFFE00000u) != 0xFFE00000u) return 0;
    const int version = (h >> 19) & 3;      // 3: MPEG-1, 2: MPEG-2, 0: MPEG-2.5, 1: reserved
    const int layer = 4 - ((h >> 17) & 3);  // 1..3, 4: reserved
    const int bitrateIndex = (h >> 12) & 15, rateIndex = (h >> 10) & 3, padding = (h >> 9) & 1;
    if (version == 1 || layer == 4 || bitrateIndex == 0 || bitrateIndex == 15 || rateIndex == 3) return 0;
    static constexpr int kKbps[2][3][15] = {
        {{0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448},
         {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384},
         {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320}},
        {{0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256},
         {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160},
         {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160}}};
    static constexpr int kRates[3] = {44100, 48000, 32000};
    const bool mpeg1 = version == 3;
    const int rate = kRates[rateIndex] >> (mpeg1 ? 0 : version == 2 ? 1 : 2);
    const int bitrate = kKbps[mpeg1 ? 0 : 1][layer - 1][bitrateIndex] * 1000;
    if (layer == 1) return (12 * bitrate / rate + padding) * 4;
    if (layer == 3 && !mpeg1) return 72 * bitrate / rate + padding;
    return 144 * bitrate / rate + padding;
}

// One open input: demuxer, decoder and a converter to interleaved s16 at the stream's first rate and
// channel count. Frames come out through `pull`.
//
// What counts as a failed decode: a read error, a damaged packet (the demuxer found it cut short, or an
// MPEG audio frame shorter than its header says), a packet or frame the decoder refuses, and a stream whose
// packets end before the length the container declares (an MP3 info header's frame count, an MP4 sample
// table). Uncompressed data cut short instead ends the
// stream with `truncated` set: its frames up to the cut are exact, and the caller logs that it kept them.
struct DecodeSession {
    AVFormatContext* fmt = nullptr;
    AVCodecContext* dec = nullptr;
    SwrContext* swr = nullptr;
    // What the converter was set up for: a frame that differs (a stream may switch between mono and
    // stereo, or change its rate or sample format, mid-way) gets a new converter.
    int swrInFormat = -1;
    int swrInRate = 0;
    AVChannelLayout swrInLayout{};
    AVPacket* pkt = nullptr;
    AVFrame* frame = nullptr;
    int stream = -1;
    int channels = 0;
    int rate = 0;
    bool uncompressed = false;
    bool mpegAudio = false;
    bool inputDone = false;   // demuxer exhausted, decoder flushed
    bool failed = false;
    bool truncated = false;
    std::vector<int16_t> pending;  // converted frames not yet handed out
    std::size_t pendingPos = 0;    // in samples
    std::size_t framesOut = 0;
    std::size_t frameLimit = SIZE_MAX;  // the container's declared length, where it trims codec padding
    int64_t declaredDuration = 0;       // in the stream's time base; 0 when the container gives none exactly
    int64_t packetDuration = 0;         // sum of the durations of the packets read
    bool packetDurationsKnown = true;
    std::string error;

    ~DecodeSession() { close(); }

    void close() {
        if (swr) ff::swr_free(&swr);
        // A session that never opened has no layout to free (and the libraries may not be open).
        if (ff::loaded()) ff::av_channel_layout_uninit(&swrInLayout);
        swrInFormat = -1;
        swrInRate = 0;
        if (dec) ff::avcodec_free_context(&dec);
        if (fmt) ff::avformat_close_input(&fmt);
        if (pkt) ff::av_packet_free(&pkt);
        if (frame) ff::av_frame_free(&frame);
        stream = -1;
        channels = rate = 0;
        uncompressed = mpegAudio = inputDone = failed = truncated = false;
        framesOut = 0;
        frameLimit = SIZE_MAX;
        declaredDuration = packetDuration = 0;
        packetDurationsKnown = true;
        pending.clear();
        pendingPos = 0;
    }

    void fail(std::string why) {
        if (!failed) error = std::move(why);
        failed = true;
    }

    bool open(const std::string& path) {
        close();
        error.clear();
        if (!setUpFFmpeg(&error)) return false;
        if (openMediaInput(&fmt, path, &error) < 0) return false;
        int r = ff::avformat_find_stream_info(fmt, nullptr);
        if (r < 0) { error = "no stream info: " + averr(r); return false; }
        const AVCodec* codec = nullptr;
        stream = ff::av_find_best_stream(fmt, AVMEDIA_TYPE_AUDIO, -1, -1, &codec, 0);
        if (stream < 0 || !codec) { error = "no audio stream"; return false; }
        dec = ff::avcodec_alloc_context3(codec);
        if (!dec) { error = "no memory"; return false; }
        if (ff::avcodec_parameters_to_context(dec, fmt->streams[stream]->codecpar) < 0) { error = "bad parameters"; return false; }
        r = ff::avcodec_open2(dec, codec, nullptr);
        if (r < 0) { error = "cannot open decoder: " + averr(r); return false; }
        channels = dec->ch_layout.nb_channels;
        rate = dec->sample_rate;
        if (channels < 1 || channels > 2) { error = "unsupported channel count"; return false; }
        if (!isAcceptedSampleRate(rate)) { error = "unsupported sample rate " + std::to_string(rate); return false; }
        uncompressed = isUncompressed(codec->id);
        mpegAudio = isMpegAudio(codec->id);
        for (unsigned i = 0; i < fmt->nb_streams; ++i)
            if (static_cast<int>(i) != stream) fmt->streams[i]->discard = AVDISCARD_ALL;
        AVStream* st = fmt->streams[stream];
        if (!uncompressed && !mediaIndexInsideFile(fmt, st)) { error = "the file ends before its last sample"; return false; }
        // A length read from the container's header (not guessed from the file size) is what a whole
        // stream delivers.
        if (fmt->duration_estimation_method == AVFMT_DURATION_FROM_STREAM && st->duration > 0 &&
            st->duration != AV_NOPTS_VALUE)
            declaredDuration = st->duration;
        // MP4 edit lists give the exact length; the AAC decoder would add the last packet's padding.
        if (std::strstr(fmt->iformat->name, "mov") && st->duration > 0 && st->time_base.num > 0)
            frameLimit = static_cast<std::size_t>(ff::av_rescale_q(st->duration, st->time_base, AVRational{1, rate}));
        pkt = ff::av_packet_alloc();
        frame = ff::av_frame_alloc();
        if (!pkt || !frame) { error = "no memory"; return false; }
        return true;
    }

    bool converterFits(const AVFrame* f) const {
        return swr && f->format == swrInFormat && f->sample_rate == swrInRate &&
               ff::av_channel_layout_compare(&f->ch_layout, &swrInLayout) == 0;
    }

    bool setUpConverter(const AVFrame* f) {
        drainConverter();  // what the old converter still holds belongs before this frame
        ff::av_channel_layout_uninit(&swrInLayout);
        swrInFormat = -1;
        // The frame's own channel count says how many planes its data has; mono or stereo only.
        if (f->ch_layout.nb_channels < 1 || f->ch_layout.nb_channels > 2) { error = "unsupported channel count"; return false; }
        AVChannelLayout in{};
        if (f->ch_layout.order != AV_CHANNEL_ORDER_UNSPEC)
            ff::av_channel_layout_copy(&in, &f->ch_layout);
        else
            ff::av_channel_layout_default(&in, f->ch_layout.nb_channels);
        AVChannelLayout out{};
        ff::av_channel_layout_default(&out, channels);
        if (swr) ff::swr_free(&swr);
        int r = ff::swr_alloc_set_opts2(&swr, &out, AV_SAMPLE_FMT_S16, rate, &in, static_cast<AVSampleFormat>(f->format),
                                    f->sample_rate > 0 ? f->sample_rate : rate, 0, nullptr);
        ff::av_channel_layout_uninit(&in);
        ff::av_channel_layout_uninit(&out);
        if (r < 0 || !swr || ff::swr_init(swr) < 0) { error = "cannot convert samples"; return false; }
        if (ff::av_channel_layout_copy(&swrInLayout, &f->ch_layout) < 0) return false;
        swrInFormat = f->format;
        swrInRate = f->sample_rate;
        return true;
    }

    // Moves what the converter still buffers (a resampler's delay) into `pending`.
    void drainConverter() {
        if (!swr) return;
        int outMax = ff::swr_get_out_samples(swr, 0);
        if (outMax <= 0) return;
        std::vector<int16_t> buf(static_cast<std::size_t>(outMax) * channels);
        uint8_t* outPtr = reinterpret_cast<uint8_t*>(buf.data());
        int got = ff::swr_convert(swr, &outPtr, outMax, nullptr, 0);
        if (got <= 0) return;
        compactPending();
        pending.insert(pending.end(), buf.begin(), buf.begin() + static_cast<std::ptrdiff_t>(got) * channels);
    }

    // Converts one decoded frame into `pending`.
    bool convert(const AVFrame* f) {
        if (f->nb_samples <= 0) return true;
        if (!converterFits(f) && !setUpConverter(f)) return false;
        int outMax = ff::swr_get_out_samples(swr, f->nb_samples);
        if (outMax < 0) return false;
        std::vector<int16_t> buf(static_cast<std::size_t>(outMax) * channels);
        uint8_t* outPtr = reinterpret_cast<uint8_t*>(buf.data());
        int got = ff::swr_convert(swr, &outPtr, outMax, const_cast<const uint8_t**>(f->extended_data), f->nb_samples);
        if (got < 0) return false;
        compactPending();
        pending.insert(pending.end(), buf.begin(), buf.begin() + static_cast<std::ptrdiff_t>(got) * channels);
        return true;
    }

    void compactPending() {
        if (pendingPos > 0) {
            pending.erase(pending.begin(), pending.begin() + static_cast<std::ptrdiff_t>(pendingPos));
            pendingPos = 0;
        }
    }

    // The demuxer reached the end of the file: a compressed stream must have delivered its declared length.
    void checkLength() {
        if (!packetDurationsKnown || declaredDuration <= 0 || packetDuration >= declaredDuration) return;
        if (uncompressed) {
            truncated = true;
            return;
        }
        const AVRational tb = fmt->streams[stream]->time_base;
        fail("the stream ends early: " + std::to_string(ff::av_rescale_q(packetDuration, tb, AVRational{1, rate})) +
             " of " + std::to_string(ff::av_rescale_q(declaredDuration, tb, AVRational{1, rate})) + " frames");
    }

    // Hands one packet of our stream to the decoder; false when the decode has failed.
    bool sendPacket() {
        if (pkt->flags & AV_PKT_FLAG_CORRUPT) {
            // The demuxer read it short: the file ends inside it.
            if (!uncompressed) { fail("damaged packet"); return false; }
            truncated = true;
            // Uncompressed frames up to the cut are exact; a partial last frame is dropped.
            const int align = dec->block_align > 0 ? dec->block_align : 1;
            ff::av_shrink_packet(pkt, pkt->size - pkt->size % align);
            if (pkt->size == 0) return true;
        }
        if (mpegAudio && pkt->size < mpegAudioFrameBytes(pkt->data, pkt->size)) {
            fail("damaged packet: a frame cut short");
            return false;
        }
        if (pkt->duration > 0) packetDuration += pkt->duration;
        else packetDurationsKnown = false;
        int s = ff::avcodec_send_packet(dec, pkt);
        if (s < 0 && s != AVERROR(EAGAIN)) { fail("undecodable packet: " + averr(s)); return false; }
        return true;
    }

    // Decodes until at least one more frame is pending or the input ends.
    void decodeMore() {
        while (!inputDone && !failed) {
            int r = ff::avcodec_receive_frame(dec, frame);
            if (r == 0) {
                bool ok = convert(frame);
                ff::av_frame_unref(frame);
                if (!ok) { fail(error.empty() ? "cannot convert samples" : error); return; }
                if (pending.size() > pendingPos) return;
                continue;
            }
            if (r == AVERROR_EOF) {
                drainConverter();
                inputDone = true;
                return;
            }
            if (r != AVERROR(EAGAIN)) {
                fail("decoding stopped: " + averr(r));
                return;
            }
            // The decoder wants input.
            r = ff::av_read_frame(fmt, pkt);
            if (r == AVERROR_EOF) {
                checkLength();
                if (failed) return;
                ff::avcodec_send_packet(dec, nullptr);  // flush
                continue;
            }
            if (r < 0) {
                fail("read error: " + averr(r));
                return;
            }
            bool ok = pkt->stream_index != stream || sendPacket();
            ff::av_packet_unref(pkt);
            if (!ok) return;
        }
    }

    std::size_t pull(int16_t* dst, std::size_t maxFrames) {
        std::size_t done = 0;
        if (framesOut >= frameLimit) return 0;
        maxFrames = std::min(maxFrames, frameLimit - framesOut);
        while (done < maxFrames) {
            std::size_t availFrames = (pending.size() - pendingPos) / static_cast<std::size_t>(channels);
            if (availFrames == 0) {
                if (inputDone || failed) break;
                decodeMore();
                continue;
            }
            std::size_t n = std::min(availFrames, maxFrames - done);
            std::memcpy(dst + done * channels, pending.data() + pendingPos, n * channels * sizeof(int16_t));
            pendingPos += n * channels;
            done += n;
        }
        framesOut += done;
        return done;
    }
};

}  // namespace

bool mediaIndexInsideFile(AVFormatContext* ctx, AVStream* st) {
    const int64_t size = ff::avio_size(ctx->pb);
    if (size <= 0) return true;
    const int entries = ff::avformat_index_get_entries_count(st);
    for (int i = 0; i < entries; ++i) {
        const AVIndexEntry* e = ff::avformat_index_get_entry(st, i);
        if (e && e->pos >= 0 && e->size > 0 && e->pos + e->size > size) return false;
    }
    return true;
}

int openMediaInput(AVFormatContext** ctx, const std::string& path, std::string* error) {
    auto refuse = [&](int code, const std::string& why) {
        if (error) *error = why;
        return code;
    };
    if (std::string why; !setUpFFmpeg(&why)) return refuse(AVERROR(ENOSYS), why);
    if (!ctx || *ctx) return refuse(AVERROR(EINVAL), "bad context");
    struct stat st {};
    if (path.empty() || path.find('\0') != std::string::npos || ::stat(path.c_str(), &st) != 0)
        return refuse(AVERROR(ENOENT), "cannot open: no such file");
    if (!S_ISREG(st.st_mode)) return refuse(AVERROR(EINVAL), "cannot open: not a regular file");
    AVDictionary* options = nullptr;
    ff::av_dict_set(&options, "format_whitelist", kFormatWhitelist, 0);
    ff::av_dict_set(&options, "protocol_whitelist", "file", 0);
    // The "file:" prefix keeps a name with a colon from choosing another protocol.
    int r = ff::avformat_open_input(ctx, ("file:" + path).c_str(), nullptr, &options);
    ff::av_dict_free(&options);
    if (r < 0) {
        *ctx = nullptr;
        return refuse(r, "cannot open as wav, mp3 or mp4: " + averr(r));
    }
    return 0;
}

bool decodeAudioFile(const std::string& path, PCM16& out, std::string* error) {
    out = PCM16{};
    DecodeSession s;
    if (!s.open(path)) {
        if (error) *error = s.error;
        return false;
    }
    const std::size_t chunk = 8192;
    std::vector<int16_t> all;
    for (;;) {
        std::size_t old = all.size();
        if ((old + chunk * s.channels) * sizeof(int16_t) > kMaxDecodedBytes) {
            if (error) *error = "decoded sound too large";
            return false;
        }
        all.resize(old + chunk * s.channels);
        std::size_t got = s.pull(all.data() + old, chunk);
        all.resize(old + got * s.channels);
        if (got == 0) break;
    }
    if (s.failed || all.empty()) {
        if (error) *error = s.failed ? s.error : "no audio decoded";
        return false;
    }
    out.samples = std::move(all);
    out.channels = s.channels;
    out.sampleRate = s.rate;
    out.truncated = s.truncated;
    return true;
}

struct AudioStreamDecoder::Impl {
    DecodeSession s;
};

AudioStreamDecoder::AudioStreamDecoder() = default;
AudioStreamDecoder::~AudioStreamDecoder() = default;

bool AudioStreamDecoder::open(const std::string& path) {
    close();
    auto impl = std::make_unique<Impl>();
    if (!impl->s.open(path)) {
        _openError = impl->s.error;
        return false;
    }
    _openError.clear();
    _impl = std::move(impl);
    _path = path;
    return true;
}

void AudioStreamDecoder::close() { _impl.reset(); }
bool AudioStreamDecoder::isOpen() const { return _impl != nullptr; }
int AudioStreamDecoder::channels() const { return _impl ? _impl->s.channels : 0; }
int AudioStreamDecoder::sampleRate() const { return _impl ? _impl->s.rate : 0; }
bool AudioStreamDecoder::failed() const { return _impl && _impl->s.failed; }
bool AudioStreamDecoder::truncated() const { return _impl && _impl->s.truncated; }
const std::string& AudioStreamDecoder::error() const { return _impl ? _impl->s.error : _openError; }

std::size_t AudioStreamDecoder::read(int16_t* dst, std::size_t maxFrames) {
    return _impl ? _impl->s.pull(dst, maxFrames) : 0;
}

bool AudioStreamDecoder::rewind() {
    if (!_impl) return false;
    int ch = _impl->s.channels, rate = _impl->s.rate;
    std::string path = _path;
    if (!open(path)) return false;
    // A file that changed under us must keep the format the player was set up with.
    if (_impl->s.channels != ch || _impl->s.rate != rate) { close(); return false; }
    return true;
}

PCM16 makeTone(double frequency, double seconds, int sampleRate, int channels, double amplitude) {
    PCM16 p;
    p.channels = channels;
    p.sampleRate = sampleRate;
    std::size_t frames = static_cast<std::size_t>(std::llround(seconds * sampleRate));
    p.samples.resize(frames * channels);
    for (std::size_t i = 0; i < frames; ++i) {
        double v = amplitude * std::sin(2.0 * M_PI * frequency * static_cast<double>(i) / sampleRate);
        auto s = static_cast<int16_t>(std::lround(v * 32767.0));
        for (int c = 0; c < channels; ++c) p.samples[i * channels + c] = s;
    }
    return p;
}

namespace {
void put16(std::string& s, uint16_t v) { s.push_back(char(v & 0xFF)); s.push_back(char(v >> 8)); }
void put32(std::string& s, uint32_t v) { for (int i = 0; i < 4; ++i) s.push_back(char((v >> (8 * i)) & 0xFF)); }

// A RIFF/WAVE file's bytes.
std::string wavBytes(int channels, int sampleRate, int bitsPerSample, const void* data, std::size_t bytes) {
    std::string h;
    h += "RIFF";
    put32(h, static_cast<uint32_t>(36 + bytes + (bytes & 1)));
    h += "WAVEfmt ";
    put32(h, 16);
    put16(h, 1);
    put16(h, static_cast<uint16_t>(channels));
    put32(h, static_cast<uint32_t>(sampleRate));
    int blockAlign = channels * ((bitsPerSample + 7) / 8);
    put32(h, static_cast<uint32_t>(sampleRate) * static_cast<uint32_t>(blockAlign));
    put16(h, static_cast<uint16_t>(blockAlign));
    put16(h, static_cast<uint16_t>(bitsPerSample));
    h += "data";
    put32(h, static_cast<uint32_t>(bytes));
    if (bytes > 0 && data) h.append(static_cast<const char*>(data), bytes);
    if (bytes & 1) h.push_back('\0');
    return h;
}
}  // namespace

bool writeWavFile(const std::string& path, int channels, int sampleRate, int bitsPerSample, const void* data,
                  std::size_t bytes) {
    return writeOutputFile(path, wavBytes(channels, sampleRate, bitsPerSample, data, bytes));
}

bool writeWavFile(const std::string& path, const PCM16& pcm) {
    return writeWavFile(path, pcm.channels, pcm.sampleRate, 16, pcm.samples.data(), pcm.samples.size() * sizeof(int16_t));
}

bool hasAudioEncoder(const char* name) { return setUpFFmpeg(nullptr) && ff::avcodec_find_encoder_by_name(name) != nullptr; }

bool encodeAudioFile(const std::string& path, const PCM16& pcm, int bitRate, std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error) *error = why;
        return false;
    };
    if (std::string why; !setUpFFmpeg(&why)) return fail(why);
    if (pcm.channels < 1 || pcm.channels > 2 || pcm.sampleRate <= 0) return fail("bad input");
    std::string ext = path.size() >= 4 ? path.substr(path.size() - 4) : "";
    for (auto& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (ext == ".wav")
        return writeOutputFile(path, wavBytes(pcm.channels, pcm.sampleRate, 16, pcm.samples.data(),
                                              pcm.samples.size() * sizeof(int16_t)),
                               error);
    const char* encName = ext == ".mp3" ? "libmp3lame" : ext == ".m4a" ? "aac" : nullptr;
    if (!encName) return fail("unknown extension");
    const AVCodec* codec = ff::avcodec_find_encoder_by_name(encName);
    if (!codec) return fail(std::string("no encoder ") + encName);
    const AVOutputFormat* format = ff::av_guess_format(nullptr, path.c_str(), nullptr);
    if (!format) return fail("no muxer");
    if (!outputTargetAllowed(path, error)) return false;
    // The muxer writes into a file in memory (it seeks back to put the MP4 index in front); the finished
    // bytes then go to the target through the output writer, so a failed encode leaves no half file.
    MemoryFile scratch;
    if (!scratch.valid()) return fail(std::string("no memory file: ") + std::strerror(errno));
    const std::string& scratchPath = scratch.path();

    AVFormatContext* oc = nullptr;
    AVCodecContext* enc = nullptr;
    SwrContext* swr = nullptr;
    AVFrame* frame = nullptr;
    AVPacket* pkt = nullptr;
    bool ok = false;
    std::string why;
    do {
        if (ff::avformat_alloc_output_context2(&oc, format, nullptr, scratchPath.c_str()) < 0 || !oc) { why = "no muxer"; break; }
        AVStream* st = ff::avformat_new_stream(oc, nullptr);
        enc = ff::avcodec_alloc_context3(codec);
        if (!st || !enc) { why = "no memory"; break; }
        enc->sample_rate = pcm.sampleRate;
        ff::av_channel_layout_default(&enc->ch_layout, pcm.channels);
        enc->sample_fmt = codec->sample_fmts ? codec->sample_fmts[0] : AV_SAMPLE_FMT_FLTP;
        enc->bit_rate = bitRate;
        enc->time_base = AVRational{1, pcm.sampleRate};
        if (oc->oformat->flags & AVFMT_GLOBALHEADER) enc->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        int r = ff::avcodec_open2(enc, codec, nullptr);
        if (r < 0) { why = "cannot open encoder: " + averr(r); break; }
        if (ff::avcodec_parameters_from_context(st->codecpar, enc) < 0) { why = "bad parameters"; break; }
        st->time_base = enc->time_base;
        if (!(oc->oformat->flags & AVFMT_NOFILE)) {
            AVDictionary* fileOnly = nullptr;
            ff::av_dict_set(&fileOnly, "protocol_whitelist", "file", 0);
            r = ff::avio_open2(&oc->pb, ("file:" + scratchPath).c_str(), AVIO_FLAG_WRITE, nullptr, &fileOnly);
            ff::av_dict_free(&fileOnly);
            if (r < 0) { why = "cannot create file"; break; }
        }
        // MP4 family: the index goes in front of the samples, as in files made for streaming, so a file cut
        // short still opens and the cut is found while decoding.
        AVDictionary* muxOptions = nullptr;
        if (std::strstr(oc->oformat->name, "mp4") || std::strstr(oc->oformat->name, "ipod"))
            ff::av_dict_set(&muxOptions, "movflags", "+faststart", 0);
        r = ff::avformat_write_header(oc, &muxOptions);
        ff::av_dict_free(&muxOptions);
        if (r < 0) { why = "cannot write header"; break; }
        AVChannelLayout layout{};
        ff::av_channel_layout_default(&layout, pcm.channels);
        r = ff::swr_alloc_set_opts2(&swr, &enc->ch_layout, enc->sample_fmt, pcm.sampleRate, &layout, AV_SAMPLE_FMT_S16,
                                pcm.sampleRate, 0, nullptr);
        ff::av_channel_layout_uninit(&layout);
        if (r < 0 || ff::swr_init(swr) < 0) { why = "cannot convert"; break; }
        int frameSize = enc->frame_size > 0 ? enc->frame_size : 1024;
        frame = ff::av_frame_alloc();
        pkt = ff::av_packet_alloc();
        if (!frame || !pkt) { why = "no memory"; break; }
        auto drain = [&]() -> bool {
            for (;;) {
                int rr = ff::avcodec_receive_packet(enc, pkt);
                if (rr == AVERROR(EAGAIN) || rr == AVERROR_EOF) return true;
                if (rr < 0) return false;
                ff::av_packet_rescale_ts(pkt, enc->time_base, st->time_base);
                pkt->stream_index = st->index;
                if (ff::av_interleaved_write_frame(oc, pkt) < 0) return false;
            }
        };
        std::size_t frames = pcm.frames();
        int64_t pts = 0;
        bool good = true;
        for (std::size_t pos = 0; pos < frames && good; pos += static_cast<std::size_t>(frameSize)) {
            int n = static_cast<int>(std::min<std::size_t>(frameSize, frames - pos));
            ff::av_frame_unref(frame);
            frame->nb_samples = n;
            frame->format = enc->sample_fmt;
            frame->sample_rate = enc->sample_rate;
            ff::av_channel_layout_copy(&frame->ch_layout, &enc->ch_layout);
            if (ff::av_frame_get_buffer(frame, 0) < 0) { good = false; break; }
            const uint8_t* in = reinterpret_cast<const uint8_t*>(pcm.samples.data() + pos * pcm.channels);
            if (ff::swr_convert(swr, frame->data, n, &in, n) != n) { good = false; break; }
            frame->pts = pts;
            pts += n;
            if (ff::avcodec_send_frame(enc, frame) < 0 || !drain()) good = false;
        }
        if (!good) { why = "encoding failed"; break; }
        if (ff::avcodec_send_frame(enc, nullptr) < 0 || !drain()) { why = "flush failed"; break; }
        if (ff::av_write_trailer(oc) < 0) { why = "cannot write trailer"; break; }
        ok = true;
    } while (false);
    if (frame) ff::av_frame_free(&frame);
    if (pkt) ff::av_packet_free(&pkt);
    if (swr) ff::swr_free(&swr);
    if (enc) ff::avcodec_free_context(&enc);
    if (oc) {
        if (!(oc->oformat->flags & AVFMT_NOFILE) && oc->pb) ff::avio_closep(&oc->pb);
        ff::avformat_free_context(oc);
    }
    if (!ok) return fail(why);
    std::vector<uint8_t> encoded;
    if (!scratch.read(encoded) || encoded.empty()) return fail("nothing encoded");
    return writeOutputFile(path, encoded.data(), encoded.size(), error);
}

}  // namespace platform
