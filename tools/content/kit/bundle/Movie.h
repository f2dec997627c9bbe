// The intro movie: a short QuickTime clip (Motion-JPEG pictures and a PCM sound track) written through
// FFmpeg's libraries with bit-exact settings, so the same frames give the same file.
#pragma once

#include <string>
#include <vector>

#include "draw/Picture.h"
#include "platform/AudioCodec.h"

namespace content {

// The frames (all one size, even width and height) at `fps` with the sound; false with a message on failure.
bool writeMovie(const std::string& path, const std::vector<Picture>& frames, int fps, const platform::PCM16& sound,
                std::string* error);

// The kit's intro: a ball rolling across a backdrop with the title, two seconds, with a chord.
bool writeIntroMovie(const std::string& path, std::string* error);

}  // namespace content
