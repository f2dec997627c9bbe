// The decoding movie player: pictures through platform::MovieDecoder into a texture drawn, fitted and
// centred on black, in the player's view; the sound track through a streaming OpenAL player (silent when
// no OpenAL context is current). See MoviePlayer.h.
#pragma once

#include <memory>
#include <vector>

#include "overlay/MoviePlayer.h"
#include "platform/MovieDecoder.h"

namespace platform {
class StreamingPlayer;
}
class CCTexture2D;
class CCSprite;

class FFmpegMoviePlayer : public MoviePlayer {
public:
    FFmpegMoviePlayer();
    ~FFmpegMoviePlayer() override;
    // The number of pictures shown so far.
    int picturesShown() const { return _shown; }
    CCSprite* pictureSprite() const { return _sprite; }
    // The sound track's player (nullptr: the movie plays silent).
    platform::StreamingPlayer* soundPlayer() const { return _sound.get(); }

protected:
    bool openMovie(double* duration) override;
    bool showTime(double time) override;
    bool picturesEnded() const override { return _ended; }
    void startSound() override;
    void pauseSound() override;
    void seekTo(double time) override;

private:
    void upload(const std::vector<uint8_t>& rgba);

    platform::MovieDecoder _decoder;
    std::unique_ptr<platform::StreamingPlayer> _sound;
    Ref<CCTexture2D> _texture;
    CCSprite* _sprite = nullptr;  // in the view
    std::vector<uint8_t> _pending;  // decoded, not yet due
    double _pendingTime = -1;
    bool _ended = false;
    int _shown = 0;
};
