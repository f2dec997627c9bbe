// Reads every name of the content manifest back through the game's own readers and checks it: archive
// members through the archive loader, sheets through the sprite-frame cache, images through the image
// decoder, fonts through the bitmap-font reader, particle files through the particle system, sounds through
// the audio decoder, the definition tables through their readers and every level through the path reader,
// with the level-data traps applied. Prints what is missing or wrong, with a count per issue, and exits 1
// when anything is.
//
//   contentcheck --manifest tools/content/manifest.txt --bundle BUNDLE [--test-bundle DIR]
//                [--contact-sheet OUT.png] [--anim-sheet OUT.png] [--guide-pages OUT.png] [--map-picture OUT.png]
//                [--stamp FILE]
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>

#include "bundle/Animations.h"
#include "art/Art.h"
#include "bundle/BundleData.h"
#include "checks/ScreenGrab.h"
#include "art/Clothes.h"
#include "levels/LevelTraps.h"
#include "util/Manifest.h"
#include "util/Output.h"
#include "levels/WorldMap.h"
#include "anim/AeAnimation.h"
#include "app/ArchiveExtensions.h"
#include "app/ArchiveLoader.h"
#include "ui/CheatSprite.h"
#include "app/MapDiffcultyReader.h"
#include "app/NewGameModeReader.h"
#include "director/CCDirector.h"
#include "director/CCDirectorDisplayLink.h"
#include "director/CCGLView.h"
#include "labels/CCBMFontConfiguration.h"
#include "labels/CCLabelTTF.h"
#include "nodes/CCLayer.h"
#include "nodes/CCScene.h"
#include "particles/CCParticleSystemQuad.h"
#include "platform/AppFolders.h"
#include "platform/AudioCodec.h"
#include "platform/CommandLine.h"
#include "platform/ImageIO.h"
#include "platform/RasterImage.h"
#include "play/MapReader.h"
#include "render/CCTextureCache.h"
#include "sprites/CCSprite.h"
#include "sprites/CCSpriteFrame.h"
#include "sprites/CCSpriteFrameCache.h"
#include "support/CCFileUtils.h"
#include "support/NSData.h"
#include "support/PropertyList.h"

using namespace content;

namespace {

// Walks the manifest one kind of entry at a time, loads what each entry names as the game would,
// and adds the findings to one set of counts per issue, from which the report and the exit code
// are made. The passes share process-wide state: the bundle path, the archive loader, the
// sprite-frame cache and the two level-definition readers. That is why the bundle path, the GL
// view and the archives are set up before the first pass, and why these singletons are ended
// before the levels of a test bundle go through the same level pass. The optional pictures are
// drawn after the checks on the main bundle, from the same loaders.
struct Tally {
    int checked = 0, missing = 0, wrong = 0;
};

// Collects the findings of all passes. A finding is printed at once and counted under the entry's
// issue; the passes go on after it, so one run shows as much as it can.
class Checker {
public:
    // Keyed by the issue's text, so the closing report comes out in text order: "10" stands before
    // "9".
    std::map<std::string, Tally> byIssue;

    // Counts absent files or members, not entries. An image whose plain and "-hd" files are both
    // absent adds 1 to checked and 2 to missing, so missing may exceed checked.
    void missing(const Entry& e, const std::string& what) {
        ++byIssue[issueOf(e)].missing;
        std::printf("contentcheck: MISSING %s %s (%s; manifest line %d)\n", e.kind.c_str(), what.c_str(),
                    e.container.c_str(), e.line);
    }
    // For something that is there but unreadable or different from what is expected. One entry may
    // add several of these.
    void wrong(const Entry& e, const std::string& what) {
        ++byIssue[issueOf(e)].wrong;
        std::printf("contentcheck: WRONG %s %s (%s; manifest line %d)\n", e.kind.c_str(), what.c_str(),
                    e.container.c_str(), e.line);
    }
    // Called by a pass once for each entry it takes up, before looking at the content, so entries
    // that turn out missing are in the count too.
    void checked(const Entry& e) { ++byIssue[issueOf(e)].checked; }
    bool failed() const {
        for (const auto& [issue, t] : byIssue)
            if (t.missing || t.wrong) return true;
        return false;
    }

private:
    // Entries without an issue are gathered under "?", so their findings still show in the report
    // and still fail the run.
    static std::string issueOf(const Entry& e) { return e.issue.empty() ? "?" : e.issue; }
};

std::string imageAr() { return resourceArchivePath("image.ar"); }
std::string mapAr() { return resourceArchivePath("map.ar"); }

// An image (archive member bytes) decodes at the expected pixel size.
void checkImageBytes(Checker& c, const Entry& e, const std::string& name, NSData* data, int scale) {
    // An empty member is treated like an absent one, so it is not reported as a decoding error.
    if (!data || data->length() == 0) return c.missing(e, name);
    std::string error;
    auto image = platform::RasterImage::fromBytes(data->bytes(), data->length(), &error);
    if (!image) return c.wrong(e, name + ": does not decode: " + error);
    // The scale is 1 for the plain file and 2 for its "-hd" twin, and the expected size is worked
    // out for that scale. An entry with width 0 states no size, and then decoding is all that is
    // asked of the picture.
    const PixelSize size = pixelSize(e, scale);
    if (e.width && (image->width() != static_cast<uint32_t>(size.width) || image->height() != static_cast<uint32_t>(size.height)))
        c.wrong(e, name + ": " + std::to_string(image->width()) + "x" + std::to_string(image->height()) +
                       " pixels, expected " + std::to_string(size.width) + "x" + std::to_string(size.height));
}

// Reads a loose file of the bundle now in use. The path is asked for on each call, so after main
// switches to the test bundle the same call reads from there.
NSData* bundleFile(const std::string& name) {
    const std::string path = CCFileUtils::sharedFileUtils()->bundlePath() + "/" + name;
    return NSData::dataWithContentsOfFile(path);
}

// The texture member's name (without ".png") of a sheet: its own, or the one it shares ("texture=").
std::string sheetTexture(const Entry& sheet) {
    auto named = sheet.attributes.find("texture");
    return named == sheet.attributes.end() ? sheet.name : named->second;
}

// Works in two steps per sheet: the four members must be in the archive, then the plain and the
// "-hd" sheet are loaded in turn and the manifest's frames are looked up by name in the cache.
void checkSheets(Checker& c, const Manifest& m) {
    CCSpriteFrameCache* cache = CCSpriteFrameCache::sharedSpriteFrameCache();
    for (const Entry* sheet : m.ofKind("sheet")) {
        c.checked(*sheet);
        const std::string texture = sheetTexture(*sheet);
        // The loop below does not stop at the first absent member, so all absent ones of the four
        // are printed in one run.
        bool present = true;
        for (const std::string& member : {sheet->name + ".plist", texture + ".png", sheet->name + "-hd.plist",
                                          texture + "-hd.png"}) {
            NSData* d = ArchiveLoader::singleton()->getData(member, imageAr());
            if (!d || d->length() == 0) {
                c.missing(*sheet, member);
                present = false;
            }
        }
        // Without all four members the frames are neither looked up nor counted as checked; the
        // missing member already tells the cause, and a line per frame would bury it.
        if (!present) continue;
        std::set<const Entry*> reported;  // a frame is blamed once, for the plain sheet or else its "-hd" twin
        for (const std::string& suffix : {std::string(), std::string("-hd")}) {
            // The cache finds frames by name alone. Emptying it before each load means that a
            // frame found below came from this very sheet, and not from the plain twin or a sheet
            // checked earlier.
            cache->removeSpriteFrames();
            // As the game loads a sheet: its own name for the image member, the sheet's metadata naming the
            // texture it shares.
            addArchiveFrameName(cache, sheet->name + suffix + ".plist", sheet->name + suffix + ".png", imageAr());
            // Must follow the load above, which brings the texture into the cache. The frames are
            // then compared with this texture object by address; if none is found under the key,
            // each frame that exists is reported as wrong.
            CCTexture2D* expected =
                CCTextureCache::sharedTextureCache()->textureForKey(archiveTextureKey(texture + suffix + ".png", imageAr()));
            for (const Entry* f : m.framesOf(sheet->name)) {
                // The frames are gone through twice, once per suffix, but counted in the plain
                // round only, so a frame adds 1 to checked.
                if (suffix.empty()) c.checked(*f);
                if (reported.count(f)) continue;
                CCSpriteFrame* frame = cache->spriteFrameByName(f->name);
                // Manifest sizes are those of the plain sheet. A frame given as 30 × 20 must
                // measure 60 × 40 pixels in the "-hd" sheet.
                const float scale = suffix.empty() ? 1.0f : 2.0f;
                if (!frame) {
                    c.missing(*f, f->name + " in sheet " + sheet->name + suffix);
                } else if (!expected || frame->texture() != expected) {
                    // Frame sizes are compared only when the manifest gives a width; 0 means that
                    // no size is stated.
                    c.wrong(*f, f->name + ": not drawn from " + texture + suffix + ".png");
                } else if (f->width && (frame->originalSizeInPixels().width != f->width * scale ||
                                        frame->originalSizeInPixels().height != f->height * scale)) {
                    c.wrong(*f, f->name + ": frame size differs from the manifest in " + sheet->name + suffix);
                } else {
                    continue;
                }
                // Reached only after one of the three reports above, since a good frame has
                // already left through continue. Marking it here keeps the "-hd" round from
                // reporting the same frame again.
                reported.insert(f);
            }
        }
    }
    // Leaves no frames of the last sheet behind for the passes that follow.
    cache->removeSpriteFrames();
}

void checkPictures(Checker& c, const Manifest& m) {
    for (const Entry* e : m.ofKind("image")) {
        c.checked(*e);
        checkImageBytes(c, *e, e->name, ArchiveLoader::singleton()->getData(e->name, imageAr()), 1);
        checkImageBytes(c, *e, hdName(e->name), ArchiveLoader::singleton()->getData(hdName(e->name), imageAr()), 2);
    }
    for (const Entry* e : m.ofKind("bundleimage")) {
        c.checked(*e);
        checkImageBytes(c, *e, e->name, bundleFile(e->name), 1);
        checkImageBytes(c, *e, hdName(e->name), bundleFile(hdName(e->name)), 2);
    }
}

// The plain and the "-hd" font are tested separately, so a fault in one does not hide a fault in
// the other.
void checkFonts(Checker& c, const Manifest& m) {
    for (const Entry* e : m.ofKind("font")) {
        c.checked(*e);
        for (const std::string& name : {e->name, hdName(e->name)}) {
            const std::string path = CCFileUtils::sharedFileUtils()->bundlePath() + "/" + name;
            if (!std::filesystem::is_regular_file(path)) {
                c.missing(*e, name);
                continue;
            }
            CCBMFontConfiguration* font = CCBMFontConfiguration::configurationWithFNTFile(path);
            if (!font) {
                c.wrong(*e, name + ": the bitmap-font reader refuses it");
                continue;
            }
            // The reader takes 16-bit character codes, so anything above 0xFFFF is refused before
            // the cast; otherwise U+1F600 would be cut to 0xF600 and the wrong glyph looked up.
            // The first absent glyph ends the search, giving at most one such line per font file.
            for (char32_t ch : glyphsFor(*e))
                if (ch > 0xFFFF || !font->characterIsMember(static_cast<uint16_t>(ch))) {
                    c.wrong(*e, name + ": glyph U+" + std::to_string(static_cast<unsigned>(ch)) + " is missing");
                    break;
                }
        }
    }
}

// Presence is tested first, so an absent file is told apart from one that the particle system does
// not accept.
void checkParticles(Checker& c, const Manifest& m) {
    for (const Entry* e : m.ofKind("particle")) {
        c.checked(*e);
        if (!std::filesystem::is_regular_file(CCFileUtils::sharedFileUtils()->bundlePath() + "/" + e->name)) {
            c.missing(*e, e->name);
            continue;
        }
        // Takes the bare name, not the full path tested above, so the file is found through
        // CCFileUtils and the bundle path set in main.
        CCParticleSystem* p = CCParticleSystemQuad::particleWithFile<CCParticleSystemQuad>(e->name);
        if (!p) c.wrong(*e, e->name + ": the particle reader refuses it");
        else if (!p->texture()) c.wrong(*e, e->name + ": no texture");
        else if (!(p->duration() > 0) && p->duration() != -1) c.wrong(*e, e->name + ": duration is neither finite nor -1");
    }
}

// Movies go through the audio decoder as well, so what is checked of them is their sound; nothing
// here looks at their pictures.
void checkSounds(Checker& c, const Manifest& m) {
    for (const std::string kind : {"sound", "music", "movie"}) {
        for (const Entry* e : m.ofKind(kind)) {
            c.checked(*e);
            const std::string path = CCFileUtils::sharedFileUtils()->bundlePath() + "/" + e->name;
            if (!std::filesystem::is_regular_file(path)) {
                c.missing(*e, e->name);
                continue;
            }
            platform::PCM16 pcm;
            std::string error;
            // Decoding without an error is not enough: a file that yields no frames of sound is
            // reported too.
            if (!platform::decodeAudioFile(path, pcm, &error)) c.wrong(*e, e->name + ": does not decode: " + error);
            else if (pcm.frames() == 0) c.wrong(*e, e->name + ": no sound");
        }
    }
}

// Chooses the test by the entry's name. A name with no branch of its own is checked for presence
// only.
void checkData(Checker& c, const Manifest& m) {
    for (const Entry* e : m.ofKind("data")) {
        c.checked(*e);
        // This table is a member of map.ar and not a loose file, so it is dealt with before the
        // bundle is searched for the name.
        if (e->name == "1.plist") {
            NSData* d = ArchiveLoader::singleton()->getData("1.plist", mapAr());
            if (!d || d->length() == 0) c.missing(*e, "1.plist");
            else if (MapDiffcultyReader::dictionaryFromData(d).size() == 0) c.wrong(*e, "1.plist: no dictionary");
            continue;
        }
        NSData* d = bundleFile(e->name);
        if (!d) {
            c.missing(*e, e->name);
            continue;
        }
        // The reader is called on the bytes directly, so the result does not depend on what its
        // singleton may already hold.
        if (e->name == "new.plist") {
            if (NewGameModeReader::dictionaryFromBytes(d->bytes(), d->length()).size() == 0)
                c.wrong(*e, "new.plist: no dictionary");
        } else if (e->name == "Info.plist") {
            const Value info = PropertyList::read(d->bytes(), d->length());
            // Goes through all the keys, so several absent ones give several findings.
            for (const char* key : kInfoKeys)
                if (!info.contains(key)) c.wrong(*e, std::string("Info.plist: no \"") + key + "\"");
        } else if (e->name == kBigMapFile) {
            bool parsed = false;
            const Value map = Value::fromJSONString(
                std::string_view(reinterpret_cast<const char*>(d->bytes()), d->length()), &parsed);
            // A parse failure does not end the branch. The value is still handed to bigMapProblems
            // and the picture lists below, so one bad file may bring more than one finding.
            if (!parsed) c.wrong(*e, std::string(kBigMapFile) + ": not JSON");
            for (const std::string& p : bigMapProblems(map)) c.wrong(*e, std::string(kBigMapFile) + ": " + p);
            // Collects the names from both places the map draws from, the backgrounds and the
            // buildings of each pack, so that one loop can look for them. A picture named twice is
            // looked for twice.
            std::vector<std::string> pictures;
            for (const Value& f : map["bg_filenames"].asArray()) pictures.push_back(f.asString());
            for (const Value& pack : map["builds_array"].asArray())
                for (const Value& r : pack.asArray()) pictures.push_back(r["file"].asString());
            for (const std::string& name : pictures)
                for (const std::string& member : {name, hdName(name)}) {
                    // Both the plain and the "-hd" member must be in image.ar. This m is the
                    // member's data and hides the manifest of the same name inside the loop.
                    NSData* m = ArchiveLoader::singleton()->getData(member, imageAr());
                    if (!m || m->length() == 0) c.missing(*e, std::string(kBigMapFile) + " picture " + member);
                }
        } else if (e->name == kClothesCatalogue) {
            // This is the loose catalogue in the bundle. The copy inside the clothes archive is
            // checked in the next branch, by the same function.
            const Value catalogue = Value::fromJSONString(
                std::string_view(reinterpret_cast<const char*>(d->bytes()), d->length()));
            for (const std::string& p : clothesCatalogueProblems(catalogue))
                c.wrong(*e, std::string(kClothesCatalogue) + ": " + p);
        } else if (e->name == kClothesArchive) {
            // Every member the catalogue needs, read back through the archive reader, at its pixel size.
            const std::string archive = resourceArchivePath(kClothesArchive);
            // Main opens only map.ar and image.ar, so the clothes archive is opened here before
            // its members are asked for. If that fails, the members are not tried.
            if (!ArchiveLoader::singleton()->openArchiveFile(archive)) {
                c.wrong(*e, std::string(kClothesArchive) + ": the archive reader refuses it");
                continue;
            }
            // The game reads the catalogue from the archive: it must parse and hold the default parts.
            NSData* cat = ArchiveLoader::singleton()->getData(kClothesCatalogue, archive);
            if (!cat || cat->length() == 0) c.missing(*e, std::string(kClothesArchive) + " member " + kClothesCatalogue);
            bool parsed = false;
            // When the member is absent the catalogue is an empty value: the part list below stays
            // empty, and no further members are looked for.
            const Value catalogue = cat ? Value::fromJSONString(std::string_view(
                                              reinterpret_cast<const char*>(cat->bytes()), cat->length()), &parsed)
                                        : Value();
            // An absent or empty member has been reported above and takes neither branch. The
            // content is judged only when the text parsed.
            if (cat && cat->length() > 0 && !parsed)
                c.wrong(*e, std::string(kClothesArchive) + " member " + kClothesCatalogue + ": not JSON");
            else if (cat && cat->length() > 0)
                for (const std::string& p : clothesCatalogueProblems(catalogue))
                    c.wrong(*e, std::string(kClothesArchive) + " member " + kClothesCatalogue + ": " + p);
            // Only the id, the type and the number of pieces are filled in, which is what the
            // catalogue gives here to derive the member names from. The pieces themselves stay at
            // their defaults.
            std::vector<ClothesPart> parts;
            for (const Value& p : catalogue.asArray()) {
                ClothesPart part;
                part.id = p["id"].intValue();
                part.type = p["type"].intValue();
                part.pieces.resize(p["pieces"].size());
                parts.push_back(part);
            }
            for (const ClothesMember& m : clothesMembers(parts)) {
                NSData* bytes = ArchiveLoader::singleton()->getData(m.name, archive);
                if (!bytes || bytes->length() == 0) {
                    c.missing(*e, std::string(kClothesArchive) + " member " + m.name);
                    continue;
                }
                // Only whether the picture decodes is asked here, so the error text is not
                // fetched.
                if (!platform::RasterImage::fromBytes(bytes->bytes(), bytes->length()))
                    c.wrong(*e, std::string(kClothesArchive) + " member " + m.name + " does not decode");
            }
        } else if (e->name == kStringsFile || e->name == kChineseStringsFile) {
            // One test for both languages. A key that is absent and a key with an empty text give
            // the same finding.
            const Value strings = PropertyList::read(d->bytes(), d->length());
            for (const std::string& key : stringKeys())
                if (strings[key].stringValue().empty()) c.wrong(*e, e->name + ": no \"" + key + "\"");
        }
    }
}

// Every animation file (and its "-iphone5" twin) through the game's own player: it loads with an end time,
// every image and particle track makes its node, and every layer the manifest lists for it is there, with
// its index and parent.
void checkAnimations(Checker& c, const Manifest& m) {
    for (const Entry* e : m.ofKind("anim")) {
        // Frees the autoreleased objects of one animation before the next one is loaded, so they
        // do not pile up over the whole manifest.
        AutoreleasePool animPool;
        c.checked(*e);
        std::vector<AnimLayer> layers;
        std::string error;
        // The expected layers come from the manifest entry. If they cannot be worked out there is
        // nothing to compare with, and neither file of the entry is opened.
        if (!animLayers(*e, &layers, &error)) {
            c.wrong(*e, e->name + ": " + error);
            continue;
        }
        for (const std::string& name : animFileNames(*e)) {
            const std::string path = CCFileUtils::sharedFileUtils()->bundlePath() + "/" + name;
            if (!std::filesystem::is_regular_file(path)) {
                c.missing(*e, name);
                continue;
            }
            AeAnimation* a = AeAnimation::animationWithJsonFile(path);
            if (!a || a->listTimeLines().empty()) {
                c.wrong(*e, name + ": the player finds no layers in it");
                continue;
            }
            // Written as a negation, so that a NaN end time is reported as well as zero or a
            // negative one.
            if (!(a->endPoint() > 0)) c.wrong(*e, name + ": no end time");
            for (const std::string& absent : a->absentFileList()) c.wrong(*e, name + ": no picture for track " + absent);
            for (const AnimLayer& l : layers) {
                // A picture may stand in two layers (two fingers): a named layer is its own track when one
                // of that name has its index, else any of that name (whose index is then reported).
                const AeAnimationTimeLine* found = nullptr;
                // Say a named layer is expected at index 7 and the tracks of that name have
                // indexes 5 and 7: track 5 is taken first, then 7 replaces it. With tracks 5 and
                // 6, track 5 stays and its index is reported below. The sound flag must agree too,
                // so a sound cannot stand in for a picture of the same name.
                for (const auto& t : a->listTimeLines()) {
                    const bool match = l.explicitName ? t->fileName() == l.name : t->index() == l.index;
                    if (match && t->isSound() == (l.kind == "sound") && (!found || t->index() == l.index)) found = t.get();
                }
                if (!found) {
                    c.missing(*e, name + ": layer " + l.name + " (index " + std::to_string(l.index) + ")");
                    continue;
                }
                // For a layer matched by index only the parent can differ here; a wrong index can
                // show up only for a named layer.
                if (found->index() != l.index || found->parent() != l.parent)
                    c.wrong(*e, name + ": layer " + l.name + " has index " + std::to_string(found->index()) +
                                    " and parent " + std::to_string(found->parent()));
                // Pictures and particles must have a node as soon as the file is loaded. Sounds
                // have no node to look for, and holders are tested for the opposite.
                const bool needsNode = l.kind == "image" || l.kind == "particle";
                // Looks under the index the manifest expects, not the one found. A layer at the
                // wrong index may therefore be reported here as well as above.
                if (needsNode && !a->spritesDictionary()->objectForKey(aeIndexKey(l.index)))
                    c.wrong(*e, name + ": layer " + l.name + " makes no node");
                // A holder is a place that the screen fills later. A node already standing there
                // would mean that its name was taken for a real picture.
                if (!needsNode && l.kind == "holder" && a->getSpriteWithFilename(found->fileName()))
                    c.wrong(*e, name + ": holder " + l.name + " has a node before the screen fills it");
            }
        }
    }
}

// Every animation file drawn at its end time by the real player and director, its holders filled the way a
// screen fills them (here with their own names), a quarter of the screen's size each, in rows of ten.
bool writeAnimationSheet(const Manifest& m, CCGLView* view, const std::string& out) {
    // A cell is 80 × 120, a quarter of the 320 × 480 view in each direction, with a strip of 14
    // below it for the name.
    constexpr int kColumns = 10, kW = 80, kH = 120, kTitle = 14, kGap = 4;
    std::vector<std::pair<std::string, Picture>> cells;
    // One clock for all the animations. Its address is passed to playAndGrab, so each play starts
    // from the time the one before left in it.
    double now = 1;
    for (const Entry* e : m.ofKind("anim")) {
        AutoreleasePool pool;
        AeAnimation* a = AeAnimation::animationWithJsonFile(CCFileUtils::sharedFileUtils()->bundlePath() + "/" + e->name);
        // An animation that does not load is left out of the picture. The check pass has already
        // reported it, so the sheet need not fail for it.
        if (!a) continue;
        CCScene* scene = CCScene::node();
        // The ground goes to depth -10, behind the animation's layer, which is added at the
        // default depth.
        scene->addChild(CCLayerColor::layerWithColor(ccc4(34, 38, 52, 255)), -10);
        scene->addChild(a->layer());
        for (const auto& t : a->listTimeLines()) {
            const std::string key = aeIndexKey(t->index());
            // Leaves alone the sounds, which show nothing, and the tracks that already have a
            // node. What remains are the holders, and a label with the track's own name shows
            // where each of them stands.
            if (t->isSound() || a->spritesDictionary()->objectForKey(key)) continue;
            CCLabelTTF* label = CCLabelTTF::labelWithString(t->fileName(), "Arial", 11);
            // Put in under the track's index key, the one its own node would have, and before
            // playing, so the label is there for the frame that is grabbed.
            if (label) a->spritesDictionary()->setObject(label, key);
        }
        std::optional<Picture> cell = playAndGrab(scene, a, view, &now, kW, kH, Shrink::Average);
        if (!cell) continue;
        cells.emplace_back(e->name, std::move(*cell));
    }
    // Rounds up: 23 animations in ten columns give (23 + 9) / 10 = 3 rows.
    const int rows = static_cast<int>((cells.size() + kColumns - 1) / kColumns);
    Picture sheet(kColumns * (kW + kGap) + kGap, std::max(1, rows * (kH + kTitle + kGap) + kGap));
    for (int i = 0; i < sheet.width * sheet.height; ++i) {
        uint8_t* px = sheet.rgba.data() + static_cast<std::size_t>(i) * 4;
        px[0] = 236, px[1] = 236, px[2] = 240, px[3] = 255;
    }
    for (std::size_t i = 0; i < cells.size(); ++i) {
        // Cell 12 stands in column 2 of row 1: x = 4 + 2 × 84 = 172 and y = 4 + 138 = 142. Its
        // name starts at y = 142 + 121 = 263, just below the picture.
        const int x = kGap + static_cast<int>(i % kColumns) * (kW + kGap);
        const int y = kGap + static_cast<int>(i / kColumns) * (kH + kTitle + kGap);
        blit(cells[i].second, &sheet, x, y);
        blend(drawLabelled(cells[i].first, kW, kTitle - 2, 1, false), &sheet, x, y + kH + 1);
    }
    return writeOutput(out, encodePNG(sheet));
}

// The start overlays composed as their screens show them, at full size: the guide pages with the OK button
// under key 3 (and the slow-shot ball's face in the bad-ball page's holders 7 and 8), a prop guide, the goal
// animations (the boss goal with boss 2 in both holders) and the start-prop show with three props and their
// glows, each at its end time, in rows of four.
bool writeGuidePages(CCGLView* view, const std::string& out) {
    // One overlay and what its screen puts into it. A fill's key starting with "#" is a layer's
    // file name, any other key a layer index as text. A picture starting with "frame:" is a sprite
    // frame in the cache, any other an image file.
    struct Page {
        const char* file;
        std::vector<std::pair<std::string, std::string>> fills;  // key or holder name → picture
    };
    const std::vector<Page> pages = {
        {"xinshou0.json", {{"3", "xsjc-qd.png"}}},
        {"xinshou3.json", {{"3", "xsjc-qd.png"}}},
        {"xinshou12.json", {{"3", "xsjc-qd.png"}}},
        {"xinshou16.json", {{"3", "xsjc-qd.png"}, {"7", "frame:im15_0.png"}, {"8", "frame:im15_0.png"}}},
        {"xinshou7.json", {}},
        {"ggtj_0.json", {}},
        {"ggtj_1.json", {}},
        {"ggtj_2.json", {}},
        {"ggtj_3.json", {{"#guoguantj_boss5-1.png", "guoguantj_boss2.png"}, {"#guoguantj_boss5.png", "guoguantj_boss2.png"}}},
        {"gmdj_show.json",
         {{"#kajm_djxz_zqpp1.png", "kajm_djxz_ycsj.png"}, {"#kajm_djxz_zqpp2.png", "kajm_djxz_wldz.png"},
          {"#kajm_djxz_zqpp3.png", "kajm_djxz_zqpp.png"}, {"#tilizhi_guang1.png", "tilizhi_guang.png"},
          {"#tilizhi_guang2.png", "tilizhi_guang.png"}, {"#tilizhi_guang3.png", "tilizhi_guang.png"}}},
    };
    CCSpriteFrameCache* cache = CCSpriteFrameCache::sharedSpriteFrameCache();
    // Must come before the pages: the "frame:" pictures are taken from the sprite-frame cache, and
    // both the sheet check and the contact sheet leave that cache empty.
    addArchiveFrameName(cache, "pack0.plist", "pack0.png", imageAr());
    constexpr int kColumns = 4, kW = 320, kH = 480, kGap = 8;
    std::vector<Picture> shots;
    double now = 100;
    for (const Page& page : pages) {
        AutoreleasePool pool;
        AeAnimation* a = AeAnimation::animationWithJsonFile(CCFileUtils::sharedFileUtils()->bundlePath() + "/" + page.file);
        // Here a page that fails to load ends the whole picture, unlike the animation sheet, which
        // leaves it out. The false returned makes main exit with 1.
        if (!a) {
            std::fprintf(stderr, "contentcheck: %s does not load\n", page.file);
            return false;
        }
        CCScene* scene = CCScene::node();
        scene->addChild(CCLayerColor::layerWithColor(ccc4(40, 70, 110, 255)), -10);
        // The start guides' black veil, as the overlay lays it.
        if (std::string(page.file).rfind("xinshou", 0) == 0 || std::string(page.file).rfind("gmdj", 0) == 0)
            scene->addChild(CCLayerColor::layerWithColor(ccc4(0, 0, 0, 150)), -5);
        // At the default depth, in front of the veil at -5 and the ground at -10, so both dim or
        // fill only what is behind the overlay.
        scene->addChild(a->layer());
        for (const auto& [key, picture] : page.fills) {
            // The prefix "frame:" is 6 characters long and is cut off before the lookup. The casts
            // give both branches of the choice the same type.
            CCSprite* sprite = picture.rfind("frame:", 0) == 0
                                   ? static_cast<CCSprite*>(CCSprite::spriteWithSpriteFrameName(picture.substr(6)))
                                   : static_cast<CCSprite*>(CheatSprite::spriteWithFile(picture));
            // The "#" belongs to the layer's name and is passed on with it. The other keys fill an
            // empty holder, as the labels do in the animation sheet.
            if (key[0] == '#') a->replaceSpriteWithFileName(sprite, key);
            else a->spritesDictionary()->setObject(sprite, key);
        }
        // The cell is as large as the view, so the pixels are sampled here and not averaged as for
        // the small cells.
        std::optional<Picture> shot = playAndGrab(scene, a, view, &now, kW, kH, Shrink::Sample);
        if (!shot) {
            std::fprintf(stderr, "contentcheck: the screen is smaller than a guide page\n");
            return false;
        }
        shots.push_back(std::move(*shot));
    }
    const int rows = static_cast<int>((shots.size() + kColumns - 1) / kColumns);
    Picture sheet(kColumns * (kW + kGap) + kGap, rows * (kH + kGap) + kGap);
    // Page 5 stands in column 1 of row 1: x = 8 + 328 = 336 and y = 8 + 488 = 496.
    for (std::size_t i = 0; i < shots.size(); ++i)
        blit(shots[i], &sheet, kGap + static_cast<int>(i % kColumns) * (kW + kGap),
             kGap + static_cast<int>(i / kColumns) * (kH + kGap));
    return writeOutput(out, encodePNG(sheet));
}

// The world map as the description lays it out, from the pictures of image.ar.
bool writeMapPicture(const std::string& out) {
    NSData* d = bundleFile(kBigMapFile);
    if (!d) return false;
    const Value map = Value::fromJSONString(std::string_view(reinterpret_cast<const char*>(d->bytes()), d->length()));
    // drawBigMap asks for the pictures by name and this function fetches them. An absent or
    // undecodable one comes back as an empty picture, so the map can still be drawn around it; the
    // data check reports absent members.
    const Picture picture = drawBigMap(map, [](const std::string& name) {
        NSData* m = ArchiveLoader::singleton()->getData(name, imageAr());
        Picture p;
        if (!m || m->length() == 0) return p;
        auto image = platform::RasterImage::fromBytes(m->bytes(), m->length());
        if (!image) return p;
        // The picture is given the image's own size before the copy, so its buffer has room for
        // all the pixels at 4 bytes each.
        p = Picture(static_cast<int>(image->width()), static_cast<int>(image->height()));
        std::copy(image->pixels().begin(), image->pixels().end(), p.rgba.begin());
        return p;
    });
    return writeOutput(out, encodePNG(picture));
}

// Every level of the manifest: its members, then the traps through the path reader.
void checkLevels(Checker& c, const Manifest& m, const std::string& archive) {
    // The archive is a parameter because main runs this pass twice, on the main bundle and on the
    // test bundle. The definition tables and the guide files are not passed in: they come from
    // whatever bundle is set at the time.
    for (const Entry* e : m.ofKind("level")) {
        AutoreleasePool levelPool;  // a sampled level holds thousands of objects: free them level by level
        c.checked(*e);
        int pack = 0, level = 0;
        // Both numbers must be read: "3-12" gives pack 3, level 12, while "3" gives only one and
        // is refused.
        if (std::sscanf(e->name.c_str(), "%d-%d", &pack, &level) != 2) {
            c.wrong(*e, e->name + ": not P-L");
            continue;
        }
        const std::string key = levelDefinitionKey(pack, level);
        NSData* file = ArchiveLoader::singleton()->getData(levelPathFileName(pack, level), archive);
        // The path file is what the rest of the checks stand on, from the reader to the number of
        // shadow pictures, so without it the level is left here.
        if (!file || file->length() == 0) {
            c.missing(*e, levelPathFileName(pack, level));
            continue;
        }
        // An absent definition does not end the level; its path and pictures are still checked.
        if (!NewGameModeReader::getSingleton()->dataDic().contains(key)) c.missing(*e, key + " in new.plist");
        if (!MapDiffcultyReader::getSingleton()->dataDic().contains(key)) c.missing(*e, key + " in 1.plist");
        MapReader* map = obelCreate<MapReader>([&](MapReader* r) { return r->initWithPathFileData(pack, level, file); });
        // Has to run before the traps, which look at the computed map. The result is handed on
        // instead of being judged here, so that a failure is reported in the same form as the
        // other traps.
        const bool computed = map->comput();
        // The same bytes are parsed once more as plain JSON, so the traps can compare what the
        // file says with what the reader made of it.
        const Value pathFile = Value::fromJSONString(
            std::string_view(reinterpret_cast<const char*>(file->bytes()), file->length()));
        // Tells whether the start guide of a given type has an OK button. It is passed as a
        // function, so guide files are read only for the types asked about. A guide file that is
        // absent counts as having no button.
        auto guideOK = [](int type) {
            NSData* d = bundleFile("xinshou" + std::to_string(type) + ".json");
            return d && startGuideHasOKButton(Value::fromJSONString(
                            std::string_view(reinterpret_cast<const char*>(d->bytes()), d->length())));
        };
        // A level may fall into several traps, and each adds its own finding.
        for (const LevelProblem& p : checkLevelTraps(map, computed, pathFile, guideOK))
            c.wrong(*e, key + ": " + trapName(p.trap) + ": " + p.message);
        for (const std::string& pic : {key + "/" + key + ".jpg", key + "/" + key + "-hd.jpg"}) {
            NSData* d = ArchiveLoader::singleton()->getData(pic, archive);
            if (!d || d->length() == 0) c.missing(*e, pic);
        }
        // The number comes from the path reader, not from the manifest. A count of 2 asks for the
        // pictures ending in -0 and -1, each with its "-hd" twin, so four members.
        for (int32_t k = 0; k < map->shadowPicCount(); ++k) {
            const std::string pic = key + "/" + key + "-" + std::to_string(k) + ".png";
            for (const std::string& name : {pic, hdName(pic)}) {
                NSData* d = ArchiveLoader::singleton()->getData(name, archive);
                if (!d || d->length() == 0) c.missing(*e, name);
            }
        }
    }
}

// Every frame of every sheet, read back through the frame cache, in rows under each sheet's name.
bool writeContactSheet(const Manifest& m, const std::string& path) {
    constexpr int kWidth = 1400, kGap = 4, kTitle = 18;
    struct Cell { std::string sheet; const Entry* frame; };
    std::vector<std::unique_ptr<platform::RasterImage>> textures;
    CCSpriteFrameCache* cache = CCSpriteFrameCache::sharedSpriteFrameCache();
    // First pass: layout.
    struct Placed { Picture picture; int x, y; };
    // The height of the sheet is known only after the last frame is placed, so the first pass
    // keeps the pictures with their positions and the second draws them.
    std::vector<Placed> placed;
    int y = 0;
    for (const Entry* sheet : m.ofKind("sheet")) {
        // The frame cache tells where a frame lies but does not give its pixels, so the texture is
        // decoded here a second time to copy from. Only the plain sheets are shown.
        NSData* png = ArchiveLoader::singleton()->getData(sheetTexture(*sheet) + ".png", imageAr());
        if (!png || png->length() == 0) continue;
        auto texture = platform::RasterImage::fromBytes(png->bytes(), png->length());
        if (!texture) continue;
        // Emptied per sheet for the same reason as in the sheet check: a name must not bring up a
        // frame, and so a rectangle, that belongs to another sheet's texture.
        cache->removeSpriteFrames();
        addArchiveFrameName(cache, sheet->name + ".plist", sheet->name + ".png", imageAr());
        placed.push_back({drawLabelled(sheet->name, 200, kTitle - 2, 1, false), 0, y});
        y += kTitle;
        int x = 0, rowHeight = 0;
        for (const Entry* f : m.framesOf(sheet->name)) {
            CCSpriteFrame* frame = cache->spriteFrameByName(f->name);
            // Absent frames were reported by the sheet check and simply take no room here.
            if (!frame) continue;
            const CGRect r = frame->rect();
            Picture p(static_cast<int>(r.size.width), static_cast<int>(r.size.height));
            for (int row = 0; row < p.height; ++row)
                for (int col = 0; col < p.width; ++col) {
                    const int sx = static_cast<int>(r.origin.x) + col, sy = static_cast<int>(r.origin.y) + row;
                    // A rectangle reaching beyond the texture is cut at its edge. The pixels
                    // outside are not read, and keep the value the picture was created with.
                    if (sx < 0 || sy < 0 || sx >= static_cast<int>(texture->width()) ||
                        sy >= static_cast<int>(texture->height()))
                        continue;
                    std::copy_n(texture->pixels().data() + (static_cast<std::size_t>(sy) * texture->width() + sx) * 4, 4,
                                p.at(col, row));
                }
            // Starts a new row when the frame would cross the right edge: at x = 1350 a frame 60
            // wide would end at 1410, beyond 1400. The new row begins below the tallest frame of
            // the one just left.
            if (x + p.width > kWidth) {
                x = 0;
                y += rowHeight + kGap;
                rowHeight = 0;
            }
            placed.push_back({std::move(p), x, y});
            // The picture has been moved into the list, so its size is read from there; p no
            // longer holds it.
            x += placed.back().picture.width + kGap;
            rowHeight = std::max(rowHeight, placed.back().picture.height);
        }
        // Closes the last row, which the wrapping above has not added yet, and leaves a double gap
        // before the next sheet's title.
        y += rowHeight + 2 * kGap;
    }
    cache->removeSpriteFrames();
    // At least one row high, so that a manifest without usable sheets still gives a picture that
    // can be encoded.
    Picture sheet(kWidth, std::max(1, y));
    for (int i = 0; i < sheet.width * sheet.height; ++i) {
        uint8_t* px = sheet.rgba.data() + static_cast<std::size_t>(i) * 4;
        px[0] = 236, px[1] = 236, px[2] = 240, px[3] = 255;
    }
    // Blended, so the transparent parts of a frame show the light ground.
    for (const Placed& p : placed) blend(p.picture, &sheet, p.x, p.y);
    return writeOutput(path, encodePNG(sheet));
}

}  // namespace

int main(int argc, char** argv) {
    std::string manifestPath, bundle, testBundle, contact, animSheet, guidePages, mapPicture, stamp;
    platform::CommandLine cl("contentcheck",
                             "usage: contentcheck --manifest FILE --bundle DIR [--test-bundle DIR] [--contact-sheet OUT.png] "
                             "[--anim-sheet OUT.png] [--guide-pages OUT.png] [--map-picture OUT.png] [--stamp FILE]\n");
    cl.text("--manifest", "FILE", &manifestPath)
        .text("--bundle", "DIR", &bundle)
        .text("--test-bundle", "DIR", &testBundle)
        .text("--contact-sheet", "OUT.png", &contact)
        .text("--anim-sheet", "OUT.png", &animSheet)
        .text("--guide-pages", "OUT.png", &guidePages)
        .text("--map-picture", "OUT.png", &mapPicture)
        .text("--stamp", "FILE", &stamp);
    // A value means that the command line has settled the run already, and it is the exit code to
    // leave with.
    if (const std::optional<int> exit = cl.parse(argc, argv)) return *exit;
    if (manifestPath.empty() || bundle.empty()) return cl.refuse("--manifest and --bundle are required");
    Manifest manifest;
    std::string error;
    if (!readManifest(manifestPath, &manifest, &error)) {
        std::fprintf(stderr, "contentcheck: %s\n", error.c_str());
        return 1;
    }
    // Fonts are read by absolute path (the plain and the "-hd" file each, whatever the device's suffix).
    bundle = std::filesystem::absolute(bundle).lexically_normal().string();
    if (!testBundle.empty()) testBundle = std::filesystem::absolute(testBundle).lexically_normal().string();
    // Holds the autoreleased objects of the passes that have no pool of their own.
    AutoreleasePool pool;
    // The bundle is set in two places, the engine's file lookup and the platform's resource
    // folder. Both must name the same one, here and again for the test bundle, or the passes would
    // mix files of two bundles.
    CCFileUtils::sharedFileUtils()->setBundlePath(bundle);
    platform::setBundleResourcePath(bundle);
    CCGLView::setContextDefaults(true, "contentcheck");
    // Must exist before the first pass: loading sheets and particle files makes textures, which
    // need a GL context. Its 320 × 480 frame is also what the cell sizes of the animation pictures
    // are based on.
    CCGLView* view = CCGLView::viewWithFrame(CGRectMake(0, 0, 320, 480));
    if (!view) {
        std::fprintf(stderr, "contentcheck: no OpenGL ES 2.0 context\n");
        return 1;
    }
    CCDirector* director = CCDirector::sharedDirector();
    director->setView(view);

    Checker checker;
    // Opened before the passes, which ask for members by archive path and do not open these two
    // themselves.
    for (const std::string archive : {"map.ar", "image.ar"})
        if (!ArchiveLoader::singleton()->openArchiveFile(resourceArchivePath(archive)))
            std::printf("contentcheck: MISSING archive %s (or refused by the archive reader)\n", archive.c_str());
    checkSheets(checker, manifest);
    checkPictures(checker, manifest);
    checkFonts(checker, manifest);
    checkParticles(checker, manifest);
    checkSounds(checker, manifest);
    checkData(checker, manifest);
    checkLevels(checker, manifest, mapAr());
    checkAnimations(checker, manifest);
    // The pictures come after the checks, so the findings are printed even when drawing fails. A
    // picture that cannot be made or written ends the run with 1 before the counts are printed.
    if (!contact.empty() && !writeContactSheet(manifest, contact)) return 1;
    if (!animSheet.empty() && !writeAnimationSheet(manifest, view, animSheet)) return 1;
    if (!mapPicture.empty() && !writeMapPicture(mapPicture)) return 1;
    if (!guidePages.empty() && !writeGuidePages(view, guidePages)) return 1;

    // The test bundle: its levels with pictures (0-0 to 0-2, 0-4 to 0-13, 1-1, 2-0; 0-3 has none on purpose) through the
    // same readers and traps.
    if (!testBundle.empty()) {
        // These singletons hold what they read from the main bundle. They are ended before the
        // path changes, so that the level checks make them anew from the test bundle and do not
        // compare its levels with the wrong tables.
        ArchiveLoader::end();
        NewGameModeReader::endSignleton();
        MapDiffcultyReader::endSignleton();
        CCFileUtils::sharedFileUtils()->setBundlePath(testBundle);
        platform::setBundleResourcePath(testBundle);
        ArchiveLoader::singleton()->openArchiveFile(resourceArchivePath("map.ar"));
        Manifest test;
        // A manifest in the usual text form, kept here. A range stands for one entry per number,
        // so 0-{l} with l=4..7 is four levels; the whole text gives 15.
        parseManifest("level map.ar 0-{l} l=0..2 issue=19\nlevel map.ar 0-{l} l=4..7 issue=39\nlevel map.ar 1-1 issue=39\n"
                      "level map.ar 0-{l} l=8..11 issue=40\nlevel map.ar 0-{l} l=12..13 issue=46\nlevel map.ar 2-0 issue=46\n",
                      &test, &error);
        // The same checker is used, so the findings of both bundles add up under their issues and
        // either can fail the run.
        checkLevels(checker, test, resourceArchivePath("map.ar"));
    }

    bool anyFailed = false;
    for (const auto& [issue, t] : checker.byIssue) {
        // Issues without findings are printed too, which shows how many names were looked at for
        // them.
        std::printf("contentcheck: issue %s: %d names checked, %d missing, %d wrong\n", issue.c_str(), t.checked,
                    t.missing, t.wrong);
        anyFailed = anyFailed || t.missing || t.wrong;
    }
    // The director goes first, while the loaders that its content came from are still there. The
    // pool is emptied later, when main returns.
    director->end();
    ArchiveLoader::end();
    NewGameModeReader::endSignleton();
    MapDiffcultyReader::endSignleton();
    // The stamp comes after this test, so it is written only when no issue counted anything
    // missing or wrong, and a failed run leaves an older stamp as it was.
    if (anyFailed) return 1;
    if (!stamp.empty()) writeStamp(stamp);
    return 0;
}
