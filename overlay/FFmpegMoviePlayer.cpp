/*
 * Turns the playback time handed in by the base player into pictures and keeps the sound beside
 * them. Opening creates one texture of the movie's size, and later pictures overwrite its pixels
 * instead of making new textures. Decoding runs at most one picture ahead: `_pending` and
 * `_pendingTime` hold that picture between calls, and a seek empties them.
 */
#include "overlay/FFmpegMoviePlayer.h"

#include "platform/GL.h"
#include "platform/StreamingPlayer.h"
#include "platform/SystemLog.h"
#include "render/CCTexture2D.h"
#include "render/TextureBridge.h"
#include "sprites/CCSprite.h"

FFmpegMoviePlayer::FFmpegMoviePlayer() = default;

FFmpegMoviePlayer::~FFmpegMoviePlayer() {
    if (_sound) _sound->stop();
}

bool FFmpegMoviePlayer::openMovie(double* duration) {
    if (!_decoder.open(path())) {
        platform::systemLog("Movie: " + _decoder.error());
        return false;
    }
    const platform::MovieInfo& info = _decoder.info();
    *duration = info.duration;
    // Black until the first picture is due.
    const std::vector<uint8_t> black(static_cast<std::size_t>(info.width) * info.height * 4, 0);
    auto* texture = new CCTexture2D();
    if (!texture->initWithData(black.data(), kCCTexture2DPixelFormat_RGBA8888, static_cast<unsigned>(info.width),
                               static_cast<unsigned>(info.height),
                               CGSizeMake(static_cast<float>(info.width), static_cast<float>(info.height)))) {
        texture->release();
        return false;
    }
    _texture = texture;
    // `_texture` holds its own reference by now, so the one from `new` is given back.
    texture->release();
    _sprite = CCSprite::spriteWithTexture(_texture.get());
    if (!_sprite) return false;
    _view->setBackgroundColor(ccColor4B{0, 0, 0, 255});
    _view->addChild(_sprite);
    _view->setFrame(_view->frame());  // fits the picture
    if (info.hasAudio) {
        _sound = std::make_unique<platform::StreamingPlayer>();
        if (!_sound->load(path())) _sound.reset();  // no OpenAL context, or a sound track we cannot read
    }
    return true;
}

void FFmpegMoviePlayer::upload(const std::vector<uint8_t>& rgba) {
    const platform::MovieInfo& info = _decoder.info();
    // The size must match exactly, because GL reads width × height × 4 bytes from the buffer
    // without knowing its length.
    if (!_texture || rgba.size() != static_cast<std::size_t>(info.width) * info.height * 4) return;
    ccTextureBindUnit0(_texture->name());
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, info.width, info.height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    ++_shown;
}

bool FFmpegMoviePlayer::showTime(double time) {
    // Shows the last picture whose time has come; a later one waits in `_pending`.
    bool haveNew = false;
    std::vector<uint8_t> due;
    for (;;) {
        // A negative `_pendingTime` means the slot is empty. With pictures at 0, 0.04, 0.08 and
        // 0.12, a call for 0.1 decodes all four, uploads only the one at 0.08 and leaves 0.12
        // waiting.
        if (_pendingTime < 0) {
            if (_ended) break;
            double t = 0;
            if (!_decoder.nextFrame(_pending, &t)) {
                // Damage returns before anything is uploaded, while a normal end still shows the
                // last due picture.
                if (_decoder.failed()) return false;
                _ended = true;
                break;
            }
            _pendingTime = t;
        }
        if (_pendingTime > time) break;
        // Swapping hands the picture over without copying its pixels.
        due.swap(_pending);
        _pendingTime = -1;
        haveNew = true;
    }
    if (haveNew) upload(due);
    return true;
}

void FFmpegMoviePlayer::startSound() {
    if (_sound) _sound->play();
}

void FFmpegMoviePlayer::pauseSound() {
    if (_sound) _sound->pause();
}

void FFmpegMoviePlayer::seekTo(double time) {
    // A picture decoded before the jump would be judged against the new time, so it is dropped.
    _pending.clear();
    _pendingTime = -1;
    _ended = false;
    // When the target cannot be reached, picture and sound both restart from the beginning.
    if (!_decoder.seek(time)) {
        _decoder.seek(0);
        time = 0;
    }
    // The sound track follows the picture, so a movie resumed at a stored time stays in step.
    if (_sound) _sound->setCurrentTime(time > 0 ? time : 0);
}
