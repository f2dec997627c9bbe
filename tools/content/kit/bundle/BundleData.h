// The bundle's small files: "Info.plist", the strings table, particle definitions, the glyph sets of the
// bitmap fonts, and the movie's sound track. Shared by the generators and the checker, so both agree on what
// each file must hold.
#pragma once

#include <string>
#include <vector>

#include "BitmapFontMaker.h"
#include "util/Manifest.h"
#include "platform/AudioCodec.h"
#include "support/Value.h"

namespace content {

// The strings tables (property-list dictionaries of key → text) and the keys the game reads from them: the
// development language's (English) at the bundle's top, and one per further language in "<tag>.lproj/".
inline constexpr const char* kStringsFile = "Localizable.strings";
inline constexpr const char* kChineseStringsFile = "zh-Hans.lproj/Localizable.strings";
std::vector<std::string> stringKeys();
// The table of a language: "en" (the default) or "zh-Hans".
Value stringsTable(const std::string& language = "en");

// "Info.plist" and the keys it must hold.
inline constexpr const char* kInfoKeys[] = {"CFBundleIdentifier", "CFBundleVersion", "CFBundleShortVersionString",
                                            "CFBundleDisplayName", "CFBundleName", "CFBundleIconFiles",
                                            "KXAppStoreID"};
Value infoPlist();

// The glyphs a font of the manifest needs ("glyphs=ascii": printable ASCII).
std::u32string glyphsFor(const Entry& font);

// A bitmap font of the manifest as the bundle ships it, at scale 1 or 2 (its "-hd" twin), drawn by the
// engine's font tool: numbers in the display face, the loading font's words (tips, menu words) in the body
// face, filled from a light top to the font's ball colour, with the ink outline. False with a message when
// the tool cannot draw it. The same entry and scale give the same page, wherever it is made.
bool makeBitmapFont(const Entry& font, int scale, bmfont::Font* out, std::string* error);

// The bundle texture every particle file names (a soft white dot; "c3.plist" uses "c1-%d.png" per colour).
inline constexpr const char* kParticleTexture = "particle.png";
// A particle definition for the file name: small, recognisable, tinted and timed per name (bursts end,
// kept emitters run until removed).
Value particleDefinition(const std::string& name);
// The particle definitions of a ball clear ("c2.plist", "c3.plist"); false for any other name.
bool clearParticleDefinition(const std::string& name, Value* out);
// The keys every particle definition shares: the eight colour variances at `variance`, and a finish colour
// of white faded out to nothing.
void setParticleFade(Value& d, double variance);
// The keys of an emitter that moves its particles in straight lines: no radial or tangential pull, no
// orbit.
void setNoOrbit(Value& d);
// A particle's size at its start and finish, each with its variance (points).
void setParticleSizes(Value& d, double start, double startVariance, double finish, double finishVariance);
// Where the emitter lets particles go: its position and the variance round it along x and y (points).
void setEmitterSource(Value& d, double x, double y, double varianceX, double varianceY);

// The intro movie's sound track: a few seconds of chords that loop seamlessly (the game's effects and
// music are made in SoundEffects.h and Music.h).
platform::PCM16 synthesizeMusic(const std::string& name);

}  // namespace content
