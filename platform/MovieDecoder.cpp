/*
 * Decodes the video stream of a movie file into RGBA pictures, one per call. MovieDecoder forwards
 * to Impl, which owns the FFmpeg objects and frees them in close(). open() checks the container,
 * codec and size before it creates the decoder; next() then feeds packets in until a picture comes
 * out, and convert() turns that into RGBA. The end of the stream and an error both make next()
 * answer false, and only the failed flag tells them apart. seek() moves the reading position and
 * empties the decoder, so that next() carries on from there.
 */
#include "platform/MovieDecoder.h"

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/AudioCodec.h"

#include "platform/FFmpegCalls.h"

namespace platform {

namespace {

// The picture codecs the game's movies are made with (the content kit writes Motion-JPEG).
bool isAcceptedVideoCodec(AVCodecID id) {
    switch (id) {
        case AV_CODEC_ID_MJPEG:
        case AV_CODEC_ID_H264:
        case AV_CODEC_ID_MPEG4:
        case AV_CODEC_ID_PNG:
        case AV_CODEC_ID_RAWVIDEO:
            return true;
        default:
            return false;
    }
}

// A seconds figure from the file, made sane: NaN and negatives are 0, huge values are capped.
double saneSeconds(double s) {
    // Infinity also becomes 0 rather than the cap; a finite 20000 becomes 14400.
    if (!std::isfinite(s) || s <= 0) return 0;
    return std::min(s, kMaxMovieSeconds);
}

}  // namespace

// The pointers are null while nothing is open. dec is the one that the other methods test to see
// whether a movie is open.
struct MovieDecoder::Impl {
    AVFormatContext* fmt = nullptr;
    AVCodecContext* dec = nullptr;
    SwsContext* sws = nullptr;
    AVPacket* pkt = nullptr;
    AVFrame* frame = nullptr;
    int stream = -1;
    MovieInfo info;
    bool inputDone = false;
    bool failed = false;
    std::string error;
    int64_t framesOut = 0;
    double fps = 0;

    ~Impl() { close(); }

    // Works from any half-opened state, since each pointer is tested and is null again afterwards,
    // so a second call does nothing. The error text is left alone, so it can still be read after a
    // refusal.
    void close() {
        if (sws) ff::sws_freeContext(sws);
        sws = nullptr;
        if (dec) ff::avcodec_free_context(&dec);
        if (fmt) ff::avformat_close_input(&fmt);
        if (pkt) ff::av_packet_free(&pkt);
        if (frame) ff::av_frame_free(&frame);
        stream = -1;
        info = MovieInfo{};
        inputDone = failed = false;
        framesOut = 0;
        fps = 0;
    }

    // Every failed check in open() ends here, so whatever was allocated up to that point is
    // released. close() also resets failed, so a refused open is known by its return value and the
    // error text.
    bool refuse(const std::string& why) {
        error = why;
        close();
        error = why;
        return false;
    }

    bool open(const std::string& path) {
        close();
        error.clear();
        if (openMediaInput(&fmt, path, &error) < 0) return refuse(error);
        // FFmpeg names this demuxer with a comma-separated list of formats, hence the search for a
        // part of the name instead of a comparison.
        if (!fmt->iformat || !std::strstr(fmt->iformat->name, "mov")) return refuse("not a QuickTime or MP4 movie");
        if (ff::avformat_find_stream_info(fmt, nullptr) < 0) return refuse("no stream information");
        const AVCodec* codec = nullptr;
        stream = ff::av_find_best_stream(fmt, AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
        if (stream < 0 || !codec) return refuse("no video stream");
        AVStream* st = fmt->streams[stream];
        if (!isAcceptedVideoCodec(st->codecpar->codec_id)) return refuse("unsupported picture codec");
        const int w = st->codecpar->width, h = st->codecpar->height;
        if (w <= 0 || h <= 0 || w > kMaxMovieSide || h > kMaxMovieSide) return refuse("unsupported picture size");
        // Sound is only noted, not decoded. Discarding the other streams lets the demuxer skip
        // their packets.
        for (unsigned i = 0; i < fmt->nb_streams; ++i) {
            AVStream* s = fmt->streams[i];
            if (static_cast<int>(i) == stream) continue;
            if (s->codecpar->codec_type == AVMEDIA_TYPE_AUDIO) info.hasAudio = true;
            s->discard = AVDISCARD_ALL;
        }
        if (!mediaIndexInsideFile(fmt, st)) return refuse("the file ends before its last picture");
        dec = ff::avcodec_alloc_context3(codec);
        if (!dec || ff::avcodec_parameters_to_context(dec, st->codecpar) < 0) return refuse("bad picture parameters");
        dec->thread_count = 1;
        if (ff::avcodec_open2(dec, codec, nullptr) < 0) return refuse("cannot open the picture decoder");
        pkt = ff::av_packet_alloc();
        frame = ff::av_frame_alloc();
        if (!pkt || !frame) return refuse("no memory");
        info.width = w;
        info.height = h;
        // The stream's own duration comes first, counted in its time base: 6000 units of 1/600 s
        // are 10 s. The container's duration, in AV_TIME_BASE units, is used when the stream gives
        // none.
        double seconds = 0;
        if (st->duration > 0 && st->duration != AV_NOPTS_VALUE && st->time_base.num > 0 && st->time_base.den > 0)
            seconds = static_cast<double>(st->duration) * av_q2d(st->time_base);
        else if (fmt->duration > 0 && fmt->duration != AV_NOPTS_VALUE)
            seconds = static_cast<double>(fmt->duration) / AV_TIME_BASE;
        info.duration = saneSeconds(seconds);
        const AVRational rate = st->avg_frame_rate.num > 0 ? st->avg_frame_rate : st->r_frame_rate;
        fps = rate.num > 0 && rate.den > 0 ? av_q2d(rate) : 0;
        // 0 stands for an unknown rate. frameTime() and seek() test for it before they use the
        // rate.
        if (!std::isfinite(fps) || fps <= 0 || fps > 1000) fps = 0;
        return true;
    }

    bool convert(std::vector<uint8_t>& rgba) {
        // The caller's buffer is laid out by the size open() reported, so a picture of another
        // size ends the movie instead of being scaled.
        if (frame->width != info.width || frame->height != info.height) {
            failed = true;
            error = "a picture changed its size";
            return false;
        }
        // The context is reused while size and pixel format stay the same, and replaced when a
        // picture arrives in another format. The returned pointer must be stored, as the old
        // context may have been freed.
        sws = ff::sws_getCachedContext(sws, frame->width, frame->height, static_cast<AVPixelFormat>(frame->format),
                                   info.width, info.height, AV_PIX_FMT_RGBA, SWS_BILINEAR, nullptr, nullptr, nullptr);
        if (!sws) {
            failed = true;
            error = "cannot convert the picture";
            return false;
        }
        // Rows are packed without padding, width × 4 bytes each. At the largest accepted size,
        // 4096 × 4096, this is 64 MiB.
        rgba.resize(static_cast<std::size_t>(info.width) * info.height * 4);
        uint8_t* dst[4] = {rgba.data(), nullptr, nullptr, nullptr};
        int dstStride[4] = {info.width * 4, 0, 0, 0};
        ff::sws_scale(sws, frame->data, frame->linesize, 0, frame->height, dst, dstStride);
        return true;
    }

    // Takes the time stamp if there is one: 300 units of 1/600 s are 0.5 s, and negative times
    // become 0. Otherwise the time is counted from the pictures delivered: after 50 pictures at 25
    // per second the next is at 2 s.
    double frameTime() const {
        const AVStream* st = fmt->streams[stream];
        int64_t pts = frame->best_effort_timestamp;
        if (pts == AV_NOPTS_VALUE) pts = frame->pts;
        if (pts != AV_NOPTS_VALUE && st->time_base.num > 0 && st->time_base.den > 0) {
            const double t = static_cast<double>(pts) * av_q2d(st->time_base);
            if (std::isfinite(t)) return std::max(0.0, t);
        }
        return fps > 0 ? static_cast<double>(framesOut) / fps : 0;
    }

    bool next(std::vector<uint8_t>& rgba, double* seconds) {
        if (!dec || failed) return false;
        // The decoder is asked for a picture before more input is read, because one packet may
        // yield none at first and pictures may still be waiting. Only when it answers EAGAIN is
        // another packet read.
        for (;;) {
            int r = ff::avcodec_receive_frame(dec, frame);
            if (r == 0) {
                // The time is read before av_frame_unref, which resets the frame's fields.
                const double t = frameTime();
                const bool ok = convert(rgba);
                ff::av_frame_unref(frame);
                if (!ok) return false;
                ++framesOut;
                if (seconds) *seconds = t;
                return true;
            }
            if (r == AVERROR_EOF) return false;
            if (r != AVERROR(EAGAIN)) {
                failed = true;
                error = "a damaged picture";
                return false;
            }
            if (inputDone) return false;
            r = ff::av_read_frame(fmt, pkt);
            if (r == AVERROR_EOF) {
                inputDone = true;
                // A null packet tells the decoder that the input is over. It then hands out the
                // pictures it still holds and finally answers AVERROR_EOF, so the last ones are
                // not lost.
                ff::avcodec_send_packet(dec, nullptr);
                continue;
            }
            if (r < 0) {
                failed = true;
                error = "cannot read the movie";
                return false;
            }
            if (pkt->stream_index != stream) {
                ff::av_packet_unref(pkt);
                continue;
            }
            if (pkt->flags & AV_PKT_FLAG_CORRUPT) {
                ff::av_packet_unref(pkt);
                failed = true;
                error = "a damaged picture";
                return false;
            }
            r = ff::avcodec_send_packet(dec, pkt);
            // The packet is released whether or not it was accepted; the decoder keeps its own
            // reference to the data it needs.
            ff::av_packet_unref(pkt);
            if (r < 0 && r != AVERROR(EAGAIN)) {
                failed = true;
                error = "a picture the decoder refuses";
                return false;
            }
        }
    }

    bool seek(double seconds) {
        if (!dec) return false;
        seconds = saneSeconds(seconds);
        const AVStream* st = fmt->streams[stream];
        if (st->time_base.num <= 0 || st->time_base.den <= 0) return false;
        // Seconds become stream units: 2.5 s at a time base of 1/600 is 1500.
        const int64_t target = static_cast<int64_t>(seconds / av_q2d(st->time_base));
        // The backward flag lands on a key frame at or before the target, so the next picture can
        // be earlier than the time asked for. A caller that needs the exact place reads on and
        // compares times.
        if (ff::av_seek_frame(fmt, stream, target, AVSEEK_FLAG_BACKWARD) < 0) return false;
        // Drops pictures buffered from the old position and ends the draining state, so a movie
        // played to its end can be read again.
        ff::avcodec_flush_buffers(dec);
        inputDone = false;
        framesOut = fps > 0 ? static_cast<int64_t>(seconds * fps) : 0;
        return true;
    }
};

MovieDecoder::MovieDecoder() : _impl(std::make_unique<Impl>()) {}
// Defined here because unique_ptr needs the complete Impl to delete it, and the header only
// declares that type.
MovieDecoder::~MovieDecoder() = default;

bool MovieDecoder::open(const std::string& path) { return _impl->open(path); }
void MovieDecoder::close() { _impl->close(); }
// Stays true after a decoding error or the end of the stream, until close() or a refused open().
bool MovieDecoder::isOpen() const { return _impl->dec != nullptr; }
const MovieInfo& MovieDecoder::info() const { return _impl->info; }
bool MovieDecoder::nextFrame(std::vector<uint8_t>& rgba, double* seconds) { return _impl->next(rgba, seconds); }
bool MovieDecoder::seek(double seconds) { return _impl->seek(seconds); }
bool MovieDecoder::failed() const { return _impl->failed; }
const std::string& MovieDecoder::error() const { return _impl->error; }

bool probeMovie(const std::string& path, MovieInfo* info, std::string* error) {
    // The local decoder closes the file on return, so the info and the error text are copied out
    // first.
    MovieDecoder d;
    if (!d.open(path)) {
        if (error) *error = d.error();
        return false;
    }
    if (info) *info = d.info();
    return true;
}

}  // namespace platform
