/*
 * Encodes pictures and a mono sound into a QuickTime file in memory, then hands the finished bytes
 * to the output writer. writeMovie sets up two streams, opens the encoders, writes the header,
 * sends the pictures, then the sound, flushes both encoders and writes the trailer; drain moves
 * packets from an encoder to the muxer after each send. writeIntroMovie supplies the title frames
 * and one channel of the synthesized music. A failed encoding step leads to one shared cleanup,
 * and the target is written only after the whole encoding succeeded.
 */
#include "bundle/Movie.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <algorithm>
#include <cmath>

#include "bundle/BundleData.h"
#include "art/LoadingArt.h"
#include "platform/SafeFile.h"

namespace content {

namespace {

// Both pointers may still be null when an early step fails. writeMovie frees the codec context
// itself, while the stream belongs to the format context and goes with it.
struct Stream {
    AVCodecContext* codec = nullptr;
    AVStream* stream = nullptr;
};

// Takes packets until the encoder asks for more input (EAGAIN) or, after a flush, has none left
// (EOF); both count as success. Emptying the encoder after each send is what lets it accept the
// next frame.
bool drain(AVFormatContext* oc, Stream& s, AVPacket* pkt) {
    for (;;) {
        const int r = avcodec_receive_packet(s.codec, pkt);
        if (r == AVERROR(EAGAIN) || r == AVERROR_EOF) return true;
        if (r < 0) return false;
        // A picture lasts one frame: without a duration the muxer gives the last picture none, and players
        // drop it (the movie would end a frame early).
        if (pkt->duration <= 0 && s.codec->codec_type == AVMEDIA_TYPE_VIDEO) pkt->duration = 1;
        // The muxer may choose another stream time base when it writes the header, so the times
        // are converted packet by packet. From 1/10 in the encoder to 1/10240 in the stream, for
        // example, picture 3 moves from 3 to 3072.
        av_packet_rescale_ts(pkt, s.codec->time_base, s.stream->time_base);
        pkt->stream_index = s.stream->index;
        // The muxer takes over the packet's data and leaves pkt blank, so one packet can serve the
        // whole movie.
        if (av_interleaved_write_frame(oc, pkt) < 0) return false;
    }
}

}  // namespace

bool writeMovie(const std::string& path, const std::vector<Picture>& frames, int fps, const platform::PCM16& sound,
                std::string* error) {
    // Even sizes are needed because 4:2:0 keeps one colour sample for each block of two by two
    // pixels.
    if (frames.empty() || frames[0].width % 2 || frames[0].height % 2 || sound.channels != 1) {
        *error = "a movie needs frames of even size and a mono sound";
        return false;
    }
    const AVCodec* jpeg = avcodec_find_encoder(AV_CODEC_ID_MJPEG);
    const AVCodec* pcm = avcodec_find_encoder(AV_CODEC_ID_PCM_S16LE);
    if (!jpeg || !pcm) {
        *error = "no Motion-JPEG or PCM encoder";
        return false;
    }
    // The muxer seeks back to finish the file: it writes into memory, and the finished bytes go to the
    // target through the output writer.
    platform::MemoryFile scratch;
    if (!scratch.valid()) {
        *error = "no memory file";
        return false;
    }
    AVFormatContext* oc = nullptr;
    Stream video, audio;
    AVFrame* frame = av_frame_alloc();
    AVPacket* pkt = av_packet_alloc();
    bool ok = false;
    std::string why;
    // The body runs once: a break leaves the reason in `why` and goes to the cleanup with ok still
    // false.
    do {
        if (avformat_alloc_output_context2(&oc, nullptr, "mov", scratch.path().c_str()) < 0 || !oc) { why = "no muxer"; break; }
        oc->flags |= AVFMT_FLAG_BITEXACT;
        for (Stream* s : {&video, &audio}) {
            s->stream = avformat_new_stream(oc, nullptr);
            s->codec = avcodec_alloc_context3(s == &video ? jpeg : pcm);
            if (!s->stream || !s->codec) break;
            s->codec->flags |= AV_CODEC_FLAG_BITEXACT;
            if (oc->oformat->flags & AVFMT_GLOBALHEADER) s->codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        }
        if (!video.codec || !audio.codec) { why = "no memory"; break; }
        video.codec->width = frames[0].width;
        video.codec->height = frames[0].height;
        video.codec->pix_fmt = AV_PIX_FMT_YUVJ420P;
        video.codec->time_base = AVRational{1, fps};
        video.codec->framerate = AVRational{fps, 1};
        video.codec->flags |= AV_CODEC_FLAG_QSCALE;
        // Together with the QSCALE flag this asks for a fixed quantiser of 4 instead of a bit
        // rate. Like the other settings, it must be in place before avcodec_open2.
        video.codec->global_quality = FF_QP2LAMBDA * 4;
        audio.codec->sample_rate = sound.sampleRate;
        audio.codec->sample_fmt = AV_SAMPLE_FMT_S16;
        av_channel_layout_default(&audio.codec->ch_layout, 1);
        audio.codec->time_base = AVRational{1, sound.sampleRate};
        bool opened = true;
        for (Stream* s : {&video, &audio}) {
            opened = opened && avcodec_open2(s->codec, s->codec->codec, nullptr) >= 0 &&
                     avcodec_parameters_from_context(s->stream->codecpar, s->codec) >= 0;
            s->stream->time_base = s->codec->time_base;
        }
        if (!opened) { why = "cannot open the encoders"; break; }
        AVDictionary* fileOnly = nullptr;
        av_dict_set(&fileOnly, "protocol_whitelist", "file", 0);
        const int r = avio_open2(&oc->pb, ("file:" + scratch.path()).c_str(), AVIO_FLAG_WRITE, nullptr, &fileOnly);
        av_dict_free(&fileOnly);
        if (r < 0 || avformat_write_header(oc, nullptr) < 0) { why = "cannot write the header"; break; }
        bool good = true;
        // Pictures: RGB to full-range YCbCr 4:2:0.
        for (std::size_t i = 0; i < frames.size() && good; ++i) {
            const Picture& p = frames[i];
            // The encoder may still hold a reference to the last picture, so the frame lets go of
            // its buffer and gets a new one. Unref also resets the fields, which is why format and
            // size are set again each time.
            av_frame_unref(frame);
            frame->format = AV_PIX_FMT_YUVJ420P;
            frame->width = p.width;
            frame->height = p.height;
            if (av_frame_get_buffer(frame, 0) < 0) { good = false; break; }
            for (int y = 0; y < p.height; ++y)
                for (int x = 0; x < p.width; ++x) {
                    const uint8_t* c = p.at(x, y);
                    frame->data[0][y * frame->linesize[0] + x] =
                        static_cast<uint8_t>(std::lround(0.299 * c[0] + 0.587 * c[1] + 0.114 * c[2]));
                }
            for (int y = 0; y < p.height / 2; ++y)
                for (int x = 0; x < p.width / 2; ++x) {
                    // The top left pixel of each block stands for all four; the colours are not
                    // averaged.
                    const uint8_t* c = p.at(2 * x, 2 * y);
                    const double cb = 128 - 0.168736 * c[0] - 0.331264 * c[1] + 0.5 * c[2];
                    const double cr = 128 + 0.5 * c[0] - 0.418688 * c[1] - 0.081312 * c[2];
                    // Pure blue gives cb = 128 + 127.5 = 255.5, which rounds to 256 and would wrap
                    // to 0 in a byte without the clamp. Brightness needs none, as its weights add
                    // up to 1.
                    frame->data[1][y * frame->linesize[1] + x] = static_cast<uint8_t>(std::clamp(std::lround(cb), 0L, 255L));
                    frame->data[2][y * frame->linesize[2] + x] = static_cast<uint8_t>(std::clamp(std::lround(cr), 0L, 255L));
                }
            frame->pts = static_cast<int64_t>(i);
            good = avcodec_send_frame(video.codec, frame) >= 0 && drain(oc, video, pkt);
        }
        // Sound in blocks of 1024 samples.
        for (std::size_t at = 0; at < sound.samples.size() && good; at += 1024) {
            // The last block may be shorter: 88200 samples make 86 full blocks and one of 136.
            const int n = static_cast<int>(std::min<std::size_t>(1024, sound.samples.size() - at));
            av_frame_unref(frame);
            frame->format = AV_SAMPLE_FMT_S16;
            frame->nb_samples = n;
            frame->sample_rate = sound.sampleRate;
            av_channel_layout_default(&frame->ch_layout, 1);
            if (av_frame_get_buffer(frame, 0) < 0) { good = false; break; }
            std::copy_n(sound.samples.data() + at, n, reinterpret_cast<int16_t*>(frame->data[0]));
            frame->pts = static_cast<int64_t>(at);
            good = avcodec_send_frame(audio.codec, frame) >= 0 && drain(oc, audio, pkt);
        }
        // A null frame tells the encoder that the input has ended, and drain then fetches what it
        // still holds. This has to come before the trailer.
        for (Stream* s : {&video, &audio}) good = good && avcodec_send_frame(s->codec, nullptr) >= 0 && drain(oc, *s, pkt);
        if (!good || av_write_trailer(oc) < 0) { why = "encoding failed"; break; }
        ok = true;
    } while (false);
    av_frame_free(&frame);
    av_packet_free(&pkt);
    for (Stream* s : {&video, &audio})
        if (s->codec) avcodec_free_context(&s->codec);
    if (oc) {
        // Freeing the format context does not close its output, so the file is closed first, and
        // before the bytes are read back.
        if (oc->pb) avio_closep(&oc->pb);
        avformat_free_context(oc);
    }
    if (!ok) {
        *error = path + ": " + why;
        return false;
    }
    std::vector<uint8_t> bytes;
    if (!scratch.read(bytes) || bytes.empty()) {
        *error = path + ": nothing encoded";
        return false;
    }
    return platform::writeOutputFile(path, bytes.data(), bytes.size(), error);
}

bool writeIntroMovie(const std::string& path, std::string* error) {
    constexpr int kFps = 10, kFrames = 20, kW = 160, kH = 240;
    std::vector<Picture> frames;
    // The title scene: the chain rolls in towards its hole and the game's name grows in, then holds.
    for (int i = 0; i < kFrames; ++i) {
        // t reaches 1 at frame 15, so the last five frames are the same picture. The squared term
        // slows the movement towards the end: frame 5 has t = 1/3 and is already at 1 - 4/9, about
        // 0.56.
        const double t = std::min(1.0, i / (kFrames * 0.75));
        frames.push_back(drawTitleFrame(kW, kH, 1, 1 - (1 - t) * (1 - t)));
    }
    platform::PCM16 music = synthesizeMusic("start.mov");
    platform::PCM16 mono;
    mono.channels = 1;
    mono.sampleRate = music.sampleRate;
    const std::size_t n = music.sampleRate * kFrames / kFps;
    // Takes the first of each pair of interleaved samples. Music shorter than the pictures ends
    // the copy early, and the sound track is then shorter too.
    for (std::size_t i = 0; i < n && 2 * i < music.samples.size(); ++i) mono.samples.push_back(music.samples[2 * i]);
    return writeMovie(path, frames, kFps, mono, error);
}

}  // namespace content
