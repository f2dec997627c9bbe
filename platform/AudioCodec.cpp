#include "platform/AudioCodec.h"

#include <cmath>
#include <cstdio>
#include <cstdint>
#include <cstring>
#include <fstream>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

namespace platform {

namespace {

std::string averr(int code) {
    char buf[AV_ERROR_MAX_STRING_SIZE] = {0};
    av_strerror(code, buf, sizeof buf);
    return buf;
}

void quietLogs() {
    static bool once = [] {
        av_log_set_level(AV_LOG_QUIET);
        return true;
    }();
    (void)once;
}

// One open input: demuxer, decoder and a converter to interleaved s16 at the stream's first rate and
// channel count. Frames come out through `pull`.
struct DecodeSession {
    AVFormatContext* fmt = nullptr;
    AVCodecContext* dec = nullptr;
    SwrContext* swr = nullptr;
    AVPacket* pkt = nullptr;
    AVFrame* frame = nullptr;
    int stream = -1;
    int channels = 0;
    int rate = 0;
    bool inputDone = false;   // demuxer exhausted, decoder flushed
    bool failed = false;
    std::vector<int16_t> pending;  // converted frames not yet handed out
    std::size_t pendingPos = 0;    // in samples
    std::size_t framesOut = 0;
    std::size_t frameLimit = SIZE_MAX;  // the container's declared length, where it trims codec padding
    std::string error;

    ~DecodeSession() { close(); }

    void close() {
        if (swr) swr_free(&swr);
        if (dec) avcodec_free_context(&dec);
        if (fmt) avformat_close_input(&fmt);
        if (pkt) av_packet_free(&pkt);
        if (frame) av_frame_free(&frame);
        stream = -1;
        channels = rate = 0;
        inputDone = failed = false;
        framesOut = 0;
        frameLimit = SIZE_MAX;
        pending.clear();
        pendingPos = 0;
    }

    bool open(const std::string& path) {
        quietLogs();
        close();
        int r = avformat_open_input(&fmt, path.c_str(), nullptr, nullptr);
        if (r < 0) { error = "cannot open: " + averr(r); fmt = nullptr; return false; }
        r = avformat_find_stream_info(fmt, nullptr);
        if (r < 0) { error = "no stream info: " + averr(r); return false; }
        const AVCodec* codec = nullptr;
        stream = av_find_best_stream(fmt, AVMEDIA_TYPE_AUDIO, -1, -1, &codec, 0);
        if (stream < 0 || !codec) { error = "no audio stream"; return false; }
        dec = avcodec_alloc_context3(codec);
        if (!dec) { error = "no memory"; return false; }
        if (avcodec_parameters_to_context(dec, fmt->streams[stream]->codecpar) < 0) { error = "bad parameters"; return false; }
        r = avcodec_open2(dec, codec, nullptr);
        if (r < 0) { error = "cannot open decoder: " + averr(r); return false; }
        channels = dec->ch_layout.nb_channels;
        rate = dec->sample_rate;
        if (channels < 1 || channels > 2) { error = "unsupported channel count"; return false; }
        if (rate <= 0 || rate > 768000) { error = "bad sample rate"; return false; }
        for (unsigned i = 0; i < fmt->nb_streams; ++i)
            if (static_cast<int>(i) != stream) fmt->streams[i]->discard = AVDISCARD_ALL;
        // MP4 edit lists give the exact length; the AAC decoder would add the last packet's padding.
        const AVStream* st = fmt->streams[stream];
        if (std::strstr(fmt->iformat->name, "mov") && st->duration > 0 && st->time_base.num > 0)
            frameLimit = static_cast<std::size_t>(av_rescale_q(st->duration, st->time_base, AVRational{1, rate}));
        pkt = av_packet_alloc();
        frame = av_frame_alloc();
        if (!pkt || !frame) { error = "no memory"; return false; }
        return true;
    }

    bool setUpConverter(const AVFrame* f) {
        AVChannelLayout in{};
        if (f->ch_layout.nb_channels > 0 && f->ch_layout.order != AV_CHANNEL_ORDER_UNSPEC)
            av_channel_layout_copy(&in, &f->ch_layout);
        else
            av_channel_layout_default(&in, f->ch_layout.nb_channels > 0 ? f->ch_layout.nb_channels : channels);
        if (in.nb_channels < 1 || in.nb_channels > 2) { av_channel_layout_uninit(&in); return false; }
        AVChannelLayout out{};
        av_channel_layout_default(&out, channels);
        if (swr) swr_free(&swr);
        int r = swr_alloc_set_opts2(&swr, &out, AV_SAMPLE_FMT_S16, rate, &in, static_cast<AVSampleFormat>(f->format),
                                    f->sample_rate > 0 ? f->sample_rate : rate, 0, nullptr);
        av_channel_layout_uninit(&in);
        av_channel_layout_uninit(&out);
        if (r < 0 || !swr || swr_init(swr) < 0) { error = "cannot convert samples"; return false; }
        return true;
    }

    // Converts one decoded frame into `pending`.
    bool convert(const AVFrame* f) {
        if (f->nb_samples <= 0) return true;
        if (!swr && !setUpConverter(f)) return false;
        int outMax = swr_get_out_samples(swr, f->nb_samples);
        if (outMax < 0) return false;
        std::vector<int16_t> buf(static_cast<std::size_t>(outMax) * channels);
        uint8_t* outPtr = reinterpret_cast<uint8_t*>(buf.data());
        int got = swr_convert(swr, &outPtr, outMax, const_cast<const uint8_t**>(f->extended_data), f->nb_samples);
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

    // Decodes until at least one more frame is pending or the input ends.
    void decodeMore() {
        while (!inputDone && !failed) {
            int r = avcodec_receive_frame(dec, frame);
            if (r == 0) {
                bool ok = convert(frame);
                av_frame_unref(frame);
                if (!ok) { failed = true; return; }
                if (pending.size() > pendingPos) return;
                continue;
            }
            if (r == AVERROR_EOF) {
                // Drain what the resampler still holds.
                if (swr) {
                    int outMax = swr_get_out_samples(swr, 0);
                    if (outMax > 0) {
                        std::vector<int16_t> buf(static_cast<std::size_t>(outMax) * channels);
                        uint8_t* outPtr = reinterpret_cast<uint8_t*>(buf.data());
                        int got = swr_convert(swr, &outPtr, outMax, nullptr, 0);
                        if (got > 0) {
                            compactPending();
                            pending.insert(pending.end(), buf.begin(), buf.begin() + static_cast<std::ptrdiff_t>(got) * channels);
                        }
                    }
                }
                inputDone = true;
                return;
            }
            if (r != AVERROR(EAGAIN)) {  // a broken stream: keep what was decoded
                inputDone = true;
                return;
            }
            // The decoder wants input.
            r = av_read_frame(fmt, pkt);
            if (r < 0) {
                avcodec_send_packet(dec, nullptr);  // flush
                continue;
            }
            if (pkt->stream_index == stream) {
                int s = avcodec_send_packet(dec, pkt);
                // A corrupt packet is skipped, as players do.
                (void)s;
            }
            av_packet_unref(pkt);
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
    if (!impl->s.open(path)) return false;
    _impl = std::move(impl);
    _path = path;
    return true;
}

void AudioStreamDecoder::close() { _impl.reset(); }
bool AudioStreamDecoder::isOpen() const { return _impl != nullptr; }
int AudioStreamDecoder::channels() const { return _impl ? _impl->s.channels : 0; }
int AudioStreamDecoder::sampleRate() const { return _impl ? _impl->s.rate : 0; }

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
}  // namespace

bool writeWavFile(const std::string& path, int channels, int sampleRate, int bitsPerSample, const void* data,
                  std::size_t bytes) {
    std::string h;
    h += "RIFF";
    put32(h, static_cast<uint32_t>(36 + bytes + (bytes & 1)));
    h += "WAVEfmt ";
    put32(h, 16);
    put16(h, 1);
    put16(h, static_cast<uint16_t>(channels));
    put32(h, static_cast<uint32_t>(sampleRate));
    int blockAlign = channels * ((bitsPerSample + 7) / 8);
    put32(h, static_cast<uint32_t>(sampleRate * blockAlign));
    put16(h, static_cast<uint16_t>(blockAlign));
    put16(h, static_cast<uint16_t>(bitsPerSample));
    h += "data";
    put32(h, static_cast<uint32_t>(bytes));
    std::ofstream f(path, std::ios::binary);
    if (!f) return false;
    f.write(h.data(), static_cast<std::streamsize>(h.size()));
    f.write(static_cast<const char*>(data), static_cast<std::streamsize>(bytes));
    if (bytes & 1) f.put('\0');
    return static_cast<bool>(f);
}

bool writeWavFile(const std::string& path, const PCM16& pcm) {
    return writeWavFile(path, pcm.channels, pcm.sampleRate, 16, pcm.samples.data(), pcm.samples.size() * sizeof(int16_t));
}

bool hasAudioEncoder(const char* name) { return avcodec_find_encoder_by_name(name) != nullptr; }

bool encodeAudioFile(const std::string& path, const PCM16& pcm, int bitRate, std::string* error) {
    quietLogs();
    auto fail = [&](const std::string& why) {
        if (error) *error = why;
        return false;
    };
    if (pcm.channels < 1 || pcm.channels > 2 || pcm.sampleRate <= 0) return fail("bad input");
    std::string ext = path.size() >= 4 ? path.substr(path.size() - 4) : "";
    for (auto& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (ext == ".wav") return writeWavFile(path, pcm) ? true : fail("cannot write");
    const char* encName = ext == ".mp3" ? "libmp3lame" : ext == ".m4a" ? "aac" : nullptr;
    if (!encName) return fail("unknown extension");
    const AVCodec* codec = avcodec_find_encoder_by_name(encName);
    if (!codec) return fail(std::string("no encoder ") + encName);

    AVFormatContext* oc = nullptr;
    AVCodecContext* enc = nullptr;
    SwrContext* swr = nullptr;
    AVFrame* frame = nullptr;
    AVPacket* pkt = nullptr;
    bool ok = false;
    std::string why;
    do {
        if (avformat_alloc_output_context2(&oc, nullptr, nullptr, path.c_str()) < 0 || !oc) { why = "no muxer"; break; }
        AVStream* st = avformat_new_stream(oc, nullptr);
        enc = avcodec_alloc_context3(codec);
        if (!st || !enc) { why = "no memory"; break; }
        enc->sample_rate = pcm.sampleRate;
        av_channel_layout_default(&enc->ch_layout, pcm.channels);
        enc->sample_fmt = codec->sample_fmts ? codec->sample_fmts[0] : AV_SAMPLE_FMT_FLTP;
        enc->bit_rate = bitRate;
        enc->time_base = AVRational{1, pcm.sampleRate};
        if (oc->oformat->flags & AVFMT_GLOBALHEADER) enc->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        int r = avcodec_open2(enc, codec, nullptr);
        if (r < 0) { why = "cannot open encoder: " + averr(r); break; }
        if (avcodec_parameters_from_context(st->codecpar, enc) < 0) { why = "bad parameters"; break; }
        st->time_base = enc->time_base;
        if (!(oc->oformat->flags & AVFMT_NOFILE) && avio_open(&oc->pb, path.c_str(), AVIO_FLAG_WRITE) < 0) {
            why = "cannot create file";
            break;
        }
        if (avformat_write_header(oc, nullptr) < 0) { why = "cannot write header"; break; }
        AVChannelLayout layout{};
        av_channel_layout_default(&layout, pcm.channels);
        r = swr_alloc_set_opts2(&swr, &enc->ch_layout, enc->sample_fmt, pcm.sampleRate, &layout, AV_SAMPLE_FMT_S16,
                                pcm.sampleRate, 0, nullptr);
        av_channel_layout_uninit(&layout);
        if (r < 0 || swr_init(swr) < 0) { why = "cannot convert"; break; }
        int frameSize = enc->frame_size > 0 ? enc->frame_size : 1024;
        frame = av_frame_alloc();
        pkt = av_packet_alloc();
        if (!frame || !pkt) { why = "no memory"; break; }
        auto drain = [&]() -> bool {
            for (;;) {
                int rr = avcodec_receive_packet(enc, pkt);
                if (rr == AVERROR(EAGAIN) || rr == AVERROR_EOF) return true;
                if (rr < 0) return false;
                av_packet_rescale_ts(pkt, enc->time_base, st->time_base);
                pkt->stream_index = st->index;
                if (av_interleaved_write_frame(oc, pkt) < 0) return false;
            }
        };
        std::size_t frames = pcm.frames();
        int64_t pts = 0;
        bool good = true;
        for (std::size_t pos = 0; pos < frames && good; pos += static_cast<std::size_t>(frameSize)) {
            int n = static_cast<int>(std::min<std::size_t>(frameSize, frames - pos));
            av_frame_unref(frame);
            frame->nb_samples = n;
            frame->format = enc->sample_fmt;
            frame->sample_rate = enc->sample_rate;
            av_channel_layout_copy(&frame->ch_layout, &enc->ch_layout);
            if (av_frame_get_buffer(frame, 0) < 0) { good = false; break; }
            const uint8_t* in = reinterpret_cast<const uint8_t*>(pcm.samples.data() + pos * pcm.channels);
            if (swr_convert(swr, frame->data, n, &in, n) != n) { good = false; break; }
            frame->pts = pts;
            pts += n;
            if (avcodec_send_frame(enc, frame) < 0 || !drain()) good = false;
        }
        if (!good) { why = "encoding failed"; break; }
        if (avcodec_send_frame(enc, nullptr) < 0 || !drain()) { why = "flush failed"; break; }
        if (av_write_trailer(oc) < 0) { why = "cannot write trailer"; break; }
        ok = true;
    } while (false);
    if (frame) av_frame_free(&frame);
    if (pkt) av_packet_free(&pkt);
    if (swr) swr_free(&swr);
    if (enc) avcodec_free_context(&enc);
    if (oc) {
        if (!(oc->oformat->flags & AVFMT_NOFILE) && oc->pb) avio_closep(&oc->pb);
        avformat_free_context(oc);
    }
    if (!ok) return fail(why);
    return true;
}

}  // namespace platform
