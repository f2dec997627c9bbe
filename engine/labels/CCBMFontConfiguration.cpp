/*
 * Turns a BMFont text descriptor into lookup tables for glyphs and kerning, and shares the results
 * through a cache keyed by file name. A file passes from path lookup through a size-limited read
 * to parseConfigText, which checks the encoding and sends each line to a reader chosen by its
 * prefix. The readers split lines at "=", check ranges while values are still wide, and then store
 * them in the object. The initialisers clear the old tables first and record the accepted
 * characters in a bitset last.
 */
#include "labels/CCBMFontConfiguration.h"

#include <cstdio>
#include <vector>

#include "director/CCDirector.h"
#include "platform/FileRead.h"
#include "platform/SystemLog.h"
#include "support/CCFileUtils.h"
#include "support/NSString.h"
#include "support/SharedInstances.h"

namespace {

// Rectangles beyond the largest texture side cannot lie in a page image.
constexpr long long kMaxPageCoordinate = 16384;

// The pieces of a line split at every "=": piece 0 before the first, piece k after the k-th.
std::vector<std::string_view> piecesOf(std::string_view line) {
    // The views point into the caller's line and copy nothing, so they are valid only as long as
    // that text is.
    std::vector<std::string_view> pieces;
    std::size_t start = 0;
    for (;;) {
        const std::size_t eq = line.find('=', start);
        // The remainder counts as a piece even when empty, so a line has one piece more than it
        // has "=" signs: "char id=65 x=2" gives "char id", "65 x" and "2".
        if (eq == std::string_view::npos) {
            pieces.push_back(line.substr(start));
            return pieces;
        }
        pieces.push_back(line.substr(start, eq - start));
        start = eq + 1;
    }
}

// A piece's leading integer, as Foundation reads it (blanks, sign, digits; 0 when none).
long long valueOf(std::string_view piece) { return NSString::longLongValue(piece); }

// Both bounds are inclusive. Comparing as long long lets callers reject a value before narrowing
// it to 16 bits.
bool inRange(long long v, long long low, long long high) { return v >= low && v <= high; }

bool startsWith(std::string_view line, std::string_view prefix) {
    return line.size() >= prefix.size() && line.compare(0, prefix.size(), prefix) == 0;
}

using ConfigurationCache = std::unordered_map<std::string, Ref<CCBMFontConfiguration>>;
// Null until the first request and again after a purge; ccCachedFontConfiguration recreates it
// when needed.
ConfigurationCache* gCache = nullptr;

}  // namespace

CCBMFontConfiguration* CCBMFontConfiguration::configurationWithFNTFile(const std::string& fntFile) {
    return obelCreate<CCBMFontConfiguration>([&](CCBMFontConfiguration* c) { return c->initWithFNTfile(fntFile); });
}

// One bit for each UTF-16 code unit makes 8192 bytes, held on the heap instead of inside the
// object.
CCBMFontConfiguration::CCBMFontConfiguration() : _characterSet(std::make_unique<std::bitset<65536>>()) {}
CCBMFontConfiguration::~CCBMFontConfiguration() {
    purgeFontDefDictionary();
    purgeKerningDictionary();
}

bool CCBMFontConfiguration::initWithFNTfile(const std::string& fntFile) {
    // Parsing adds to the tables, so without this a second initialisation would mix the glyphs and
    // kerning of two fonts.
    purgeFontDefDictionary();
    purgeKerningDictionary();
    std::u16string valid;
    if (!parseConfigFile(fntFile, &valid)) return false;
    // Reached only after a successful parse, so an unreadable descriptor adds no characters to the
    // set.
    for (char16_t c : valid) _characterSet->set(c);
    return true;
}

bool CCBMFontConfiguration::initWithFNTText(std::string_view text, const std::string& fntFile) {
    purgeFontDefDictionary();
    purgeKerningDictionary();
    std::u16string valid;
    if (!parseConfigText(text, fntFile, &valid)) return false;
    for (char16_t c : valid) _characterSet->set(c);
    return true;
}

bool CCBMFontConfiguration::parseConfigFile(const std::string& fntFile, std::u16string* validCharacters) {
    const std::string path = CCFileUtils::sharedFileUtils()->fullPathForFilename(fntFile);
    std::vector<uint8_t> bytes;
    // An empty path means that the lookup found nothing; it is reported as a missing file without
    // trying to read.
    const platform::FileRead read =
        path.empty() ? platform::FileRead::Missing : platform::readFile(path, kMaxFileSize, bytes);
    if (read != platform::FileRead::Ok) {
        platform::systemLogf("CCBMFontConfiguration: '%s': %s", fntFile.c_str(), platform::describe(read));
        return false;
    }
    // The parser works on views into bytes, which lives until this call returns. Whatever the
    // object keeps is copied out as numbers or strings.
    return parseConfigText(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), fntFile,
                           validCharacters);
}

bool CCBMFontConfiguration::parseConfigText(std::string_view text, const std::string& fntFile,
                                            std::u16string* validCharacters) {
    // Checked before any line is read, so text in another encoding changes none of the tables.
    if (!NSString::isValidUTF8(text)) {
        platform::systemLogf("CCBMFontConfiguration: '%s' is not UTF-8 text", fntFile.c_str());
        return false;
    }
    validCharacters->clear();
    validCharacters->reserve(512);
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        // The last line may lack a newline; it then runs to the end of the text, and start moves
        // past the end, which stops the loop.
        if (end == std::string_view::npos) end = text.size();
        // A carriage return before the newline stays in the line. It does no harm, because number
        // reading stops at it and the page name is cut out by its quotes.
        const std::string_view line = text.substr(start, end - start);
        start = end + 1;

        if (startsWith(line, "info face")) {
            continue;  // the padding is not used
        } else if (startsWith(line, "common lineHeight")) {
            parseCommonArguments(line);
        } else if (startsWith(line, "page id")) {
            parseImageFileName(line, fntFile);
        } else if (startsWith(line, "chars c")) {
            // This prefix has to be tested before "char", which "chars count=95" also begins with.
            continue;  // the glyph count, not a glyph
        } else if (startsWith(line, "char")) {
            ccBMFontDef def;
            // A rejected line is neither stored nor counted, and parsing goes on with the next
            // one.
            if (!parseCharacterDefinition(line, &def)) continue;
            _fontDefDictionary[def.charID] = def;  // the line read last wins
            ++_glyphLines;
            // The cast loses nothing, since an accepted id is at most 0xFFFF. A repeated character
            // is appended again, which sets the same bit twice.
            validCharacters->push_back(static_cast<char16_t>(def.charID));
        } else if (startsWith(line, "kerning first")) {
            parseKerningEntry(line);
        }
    }
    return true;
}

void CCBMFontConfiguration::parseImageFileName(std::string_view line, const std::string& fntFile) {
    // For page id=0 file="score.png" the pieces are "page id", "0 file" and the quoted name, hence
    // index 2 below.
    const auto pieces = piecesOf(line);
    if (pieces.size() < 3) return;
    // The file value is the text between the first double quote and the next one.
    const std::string_view value = pieces[2];
    const std::size_t open = value.find('"');
    if (open == std::string_view::npos) return;
    const std::size_t close = value.find('"', open + 1);
    // With the quotes at 0 and 10 the length is 10 - 0 - 1 = 9, which is "score.png". If the
    // closing quote is missing, the rest of the line is taken.
    const std::string_view name = value.substr(open + 1, close == std::string_view::npos ? value.npos : close - open - 1);
    // The name comes from the file: it is joined to the descriptor's folder and may not leave the bundle.
    const std::string page = CCFileUtils::sharedFileUtils()->pathForNameInFile(std::string(name), fntFile);
    if (page.empty()) {
        platform::systemLogf("CCBMFontConfiguration: page name in '%s' refused", fntFile.c_str());
        return;
    }
    // When several page lines are accepted, the last one stands; a refused name leaves the earlier
    // value.
    _atlasName = page;
}

void CCBMFontConfiguration::parseCommonArguments(std::string_view line) {
    const auto pieces = piecesOf(line);
    if (pieces.size() < 2) return;
    const long long height = valueOf(pieces[1]);
    // An out-of-range height leaves the previous value in place, and the descriptor is still
    // accepted.
    if (inRange(height, 0, INT16_MAX)) _commonHeight = static_cast<int>(height);
    // Base, page width and height and page count follow; nothing uses them.
}

bool CCBMFontConfiguration::parseCharacterDefinition(std::string_view line, ccBMFontDef* def) {
    const auto pieces = piecesOf(line);
    // Eight values need eight "=" signs and so nine pieces. Each value shares its piece with the
    // following key: in "xadvance=11 page=0" the piece read is "11 page", which gives 11.
    if (pieces.size() < 9) return false;
    std::string_view idPiece = pieces[1];
    if (const std::size_t blank = idPiece.find(' '); blank != std::string_view::npos) idPiece = idPiece.substr(0, blank);
    const long long id = valueOf(idPiece);
    const long long x = valueOf(pieces[2]), y = valueOf(pieces[3]), w = valueOf(pieces[4]), h = valueOf(pieces[5]);
    const long long xOffset = valueOf(pieces[6]), yOffset = valueOf(pieces[7]), xAdvance = valueOf(pieces[8]);
    // The checks come before the first write to def, so a rejected line leaves it untouched and
    // the narrowing casts below keep their values.
    if (!inRange(id, 0, 0xFFFF) || !inRange(x, 0, kMaxPageCoordinate) || !inRange(y, 0, kMaxPageCoordinate) ||
        !inRange(w, 0, kMaxPageCoordinate) || !inRange(h, 0, kMaxPageCoordinate) ||
        !inRange(xOffset, INT16_MIN, INT16_MAX) || !inRange(yOffset, INT16_MIN, INT16_MAX) ||
        !inRange(xAdvance, INT16_MIN, INT16_MAX))
        return false;
    def->charID = static_cast<uint16_t>(id);
    def->rect = CGRectMake(static_cast<float>(x), static_cast<float>(y), static_cast<float>(w), static_cast<float>(h));
    def->xOffset = static_cast<int16_t>(xOffset);
    def->yOffset = static_cast<int16_t>(yOffset);
    def->xAdvance = static_cast<int16_t>(xAdvance);
    return true;
}

void CCBMFontConfiguration::parseKerningEntry(std::string_view line) {
    const auto pieces = piecesOf(line);
    if (pieces.size() < 4) return;
    const long long first = valueOf(pieces[1]), second = valueOf(pieces[2]), amount = valueOf(pieces[3]);
    if (!inRange(first, 0, 0xFFFF) || !inRange(second, 0, 0xFFFF) || !inRange(amount, INT16_MIN, INT16_MAX)) return;
    // The pair 65, 86 gets the key 65 * 65536 + 86 = 4259926. Lookups must build their key with
    // the same function and the same order of codes.
    _kerningDictionary[ccBMFontKerningKey(static_cast<uint16_t>(first), static_cast<uint16_t>(second))] =
        static_cast<int>(amount);
    ++_kerningLines;
}

void CCBMFontConfiguration::parseInfoArguments(std::string_view line) {
    const auto pieces = piecesOf(line);
    if (pieces.size() < 12) return;
    // "padding=top,right,bottom,left"; the spacing piece after it is not used.
    int values[4] = {0, 0, 0, 0};
    std::string_view rest = pieces[11];
    // Missing numbers stay 0: "1,2" sets top to 1 and right to 2, then stops because no comma
    // follows. An out-of-range number also becomes 0 without disturbing the others.
    for (int i = 0; i < 4; ++i) {
        const std::size_t comma = rest.find(',');
        const long long v = valueOf(rest.substr(0, comma));
        values[i] = inRange(v, INT16_MIN, INT16_MAX) ? static_cast<int>(v) : 0;
        if (comma == std::string_view::npos) break;
        rest = rest.substr(comma + 1);
    }
    _padding.top = values[0];
    _padding.right = values[1];
    _padding.bottom = values[2];
    _padding.left = values[3];
}

void CCBMFontConfiguration::purgeFontDefDictionary() {
    _fontDefDictionary.clear();
    // The counter is reset with the table so that glyphCount() describes the current descriptor.
    _glyphLines = 0;
}

void CCBMFontConfiguration::purgeKerningDictionary() {
    _kerningDictionary.clear();
    _kerningLines = 0;
}

const ccBMFontDef* CCBMFontConfiguration::fontDefForCharacter(uint16_t character) const {
    const auto it = _fontDefDictionary.find(character);
    // The pointer refers to the entry inside the table, so it must not be used after a purge or
    // after the configuration is destroyed.
    return it == _fontDefDictionary.end() ? nullptr : &it->second;
}

int CCBMFontConfiguration::kerningAmountForKey(uint32_t key) const {
    const auto it = _kerningDictionary.find(key);
    // A missing pair and a stored amount of 0 look the same to the caller; neither moves the pen.
    return it == _kerningDictionary.end() ? 0 : it->second;
}

std::string CCBMFontConfiguration::description() const {
    char buf[96];
    // snprintf cuts an overlong class name to fit buf. The image name is appended as a string, so
    // its length is not limited by the buffer.
    std::snprintf(buf, sizeof buf, "<%s = %p | Glphys:%u Kernings:%u | Image = ", className().c_str(),
                  static_cast<const void*>(this), _glyphLines, _kerningLines);
    return buf + (_atlasName.empty() ? std::string("(null)") : _atlasName) + ">";
}

CCBMFontConfiguration* ccCachedFontConfiguration(const std::string& fntFile) {
    if (!gCache) {
        gCache = new ConfigurationCache();
        gCache->reserve(3);
        SharedInstances::registerReset("ccCachedFontConfiguration", 10, [] { ccPurgeCachedFontConfigurations(); });
        // Both the director's purge of cached data and its end empty the cache.
        CCDirector::registerPurgeHook("ccCachedFontConfiguration", [] { ccPurgeCachedFontConfigurations(); }, 10);
        CCDirector::registerEndHook("ccCachedFontConfiguration", [] { ccPurgeCachedFontConfigurations(); }, 10);
    }
    // The key is the name as given, not the resolved path, so two spellings of one file are read
    // and stored separately.
    const auto hit = gCache->find(fntFile);
    if (hit != gCache->end()) return hit->second.get();
    CCBMFontConfiguration* configuration = CCBMFontConfiguration::configurationWithFNTFile(fntFile);
    // The cache holds a reference of its own; a caller that needs the configuration beyond a purge
    // must hold one too.
    if (configuration) (*gCache)[fntFile] = configuration;
    return configuration;
}

void ccPurgeCachedFontConfigurations() {
    ConfigurationCache* cache = gCache;
    // The global is cleared before the delete, so code reached from the destructors finds no
    // half-destroyed cache. A purge without a cache deletes null, which does nothing.
    gCache = nullptr;
    delete cache;
}
