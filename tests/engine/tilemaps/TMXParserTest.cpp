/*
 * Feeds small TMX documents, built as strings or written to a scratch folder, to the map parser
 * and checks what it makes of them. Most cases go through a factory call and read layers, object
 * groups, tile sets and properties off the resulting map; refusal cases drive an init method
 * directly, because the reason is kept on the object. Two outcomes of bad input are kept apart:
 * layer data that cannot be used costs only that layer its tiles, while bad structure, numbers or
 * file references refuse the whole document. Tests of external tile sets depend on files being
 * written before the map that names them is read.
 */
#include <gtest/gtest.h>

#include "TileMapTestSupport.h"
#include "tilemaps/CCTMXXMLParser.h"

using namespace tmtest;

namespace {

// Copies the layer's cells into a vector, so that a whole layer can be compared with one EXPECT_EQ
// and printed on failure.
std::vector<uint32_t> gidsOf(const CCTMXLayerInfo* layer) {
    const uint64_t n = layer->cellCount();
    // A layer whose data was refused has null tiles but still a cell count, so the null check must
    // come before the range copy.
    if (!layer->tiles()) return {};
    return std::vector<uint32_t>(layer->tiles(), layer->tiles() + n);
}

// The result is null when the document is refused, which is why callers assert on it before using
// it. They never release it.
CCTMXMapInfo* parse(const std::string& xml, const std::string& dir = "") { return CCTMXMapInfo::formatWithXML(xml, dir); }

// Parses a document with its own error kept, for the refusal cases.
std::string refusal(const std::string& xml, const std::string& dir = "") {
    // The object is made by hand because the factories answer a refusal with null, which leaves
    // nothing to ask for the error. The Ref releases it on return, after the text has been copied
    // into the result.
    auto info = Ref<CCTMXMapInfo>::adopt(new CCTMXMapInfo());
    // EXPECT rather than ASSERT, since gtest's fatal assertions need a function returning void.
    // The message is cut to 200 characters because some documents here are very long.
    EXPECT_FALSE(info->initWithXML(xml, dir)) << "accepted: " << xml.substr(0, 200);
    return info->error();
}

// Six GIDs for a 3 × 2 layer. The 0 is an empty cell, and 0x80000005 has its top bit set, so a
// decoder that masks flags or narrows the value fails the comparison.
const std::vector<uint32_t> kSix = {1, 2, 0, 3, 0x80000005u, 7};

}  // namespace

// ---- Orientation and encodings ------------------------------------------------------------------------

struct OrientationCase {
    const char* word;
    int expected;
};
class TMXOrientation : public ::testing::TestWithParam<OrientationCase> {};

// Width and tile height are checked along with the word, so that a map whose orientation is right
// but whose sizes were lost does not pass.
TEST_P(TMXOrientation, WordsMapToTheirNumbers) {
    CCTMXMapInfo* info = parse(mapDocument(GetParam().word, 3, 2, 32, 32, ""));
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->orientation(), GetParam().expected);
    EXPECT_EQ(info->mapSize().width, 3);
    EXPECT_EQ(info->tileSize().height, 32);
}

// The numbers do not follow the order of the words: isometric is 2 and hexagonal is 1. Staggered
// shares the number of orthogonal, so the two cannot be told apart after parsing.
INSTANTIATE_TEST_SUITE_P(Table, TMXOrientation,
                         ::testing::Values(OrientationCase{"orthogonal", CCTMXOrientationOrtho},
                                           OrientationCase{"isometric", 2}, OrientationCase{"hexagonal", 1},
                                           OrientationCase{"staggered", CCTMXOrientationOrtho}));

class TMXEncoding : public ::testing::TestWithParam<Encoding> {};

// The same six GIDs go in under each encoding and must come out equal and in the same order, so
// the expected value does not depend on the parameter.
TEST_P(TMXEncoding, LayerDataDecodesToGIDsRowByRowFromTheTop) {
    CCTMXMapInfo* info = parse(mapDocument("orthogonal", 3, 2, 32, 32, layerElement("ground", 3, 2, kSix, GetParam())));
    ASSERT_NE(info, nullptr) << "";
    ASSERT_EQ(info->layers().size(), 1u);
    EXPECT_EQ(gidsOf(info->layers()[0]), kSix);
    EXPECT_EQ(info->layers()[0]->name(), "ground");
}

// Zlib and gzip wrap the same cells in different containers, so each needs its own run.
INSTANTIATE_TEST_SUITE_P(Table, TMXEncoding, ::testing::Values(Encoding::Base64, Encoding::Zlib, Encoding::Gzip));

// The compression setting is parser state that outlives a layer. If it were not reset at the next
// data element, the plain bytes of the second layer would be sent through the inflater and its
// tiles lost.
TEST(TMXParser, PlainLayerAfterACompressedOneIsNotInflated) {
    const std::vector<uint32_t> other = {9, 8, 7, 6, 5, 4};
    CCTMXMapInfo* info = parse(mapDocument(
        "orthogonal", 3, 2, 32, 32,
        layerElement("a", 3, 2, kSix, Encoding::Zlib) + layerElement("b", 3, 2, other, Encoding::Base64)));
    ASSERT_NE(info, nullptr);
    ASSERT_EQ(info->layers().size(), 2u);
    EXPECT_EQ(gidsOf(info->layers()[0]), kSix);
    EXPECT_EQ(gidsOf(info->layers()[1]), other);
    // The flags describe the last data element read: base64 alone, with no compression bit left
    // over from layer "a".
    EXPECT_EQ(info->layerAttribs(), TMXLayerAttribNone | TMXLayerAttribBase64);
}

// CSV text and tile child elements are both accepted as documents. The layer is still listed with
// its size, but its tiles stay null, so users of a layer must check for that.
TEST(TMXParser, DataThatIsNotBase64LeavesTheLayerWithoutTiles) {
    for (const char* data : {"<data encoding=\"csv\">1,2,3</data>", "<data><tile gid=\"1\"/></data>"}) {
        CCTMXMapInfo* info = parse(mapDocument("orthogonal", 3, 1, 32, 32,
                                               std::string("<layer name=\"l\" width=\"3\" height=\"1\">") + data + "</layer>"));
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(info->layers()[0]->tiles(), nullptr) << data;
    }
}

// The decoded size must equal width × height × 4 bytes exactly, here 24. Longer data is not cut
// and shorter data is not padded; the layer gets no tiles.
TEST(TMXParser, LayerDataOfAnotherSizeIsRefusedForThatLayer) {
    // One GID short, one too many, and a compressed stream holding twice the cells.
    const std::vector<uint32_t> five = {1, 2, 3, 4, 5}, seven = {1, 2, 3, 4, 5, 6, 7};
    // Twelve GIDs are 48 bytes, twice what the layer holds. The stream itself is valid, so only a
    // check on the inflated size can reject it.
    std::vector<uint32_t> twelve(12, 3);
    for (const std::string& layer : {layerElement("a", 3, 2, five), layerElement("b", 3, 2, seven),
                                     layerElement("c", 3, 2, twelve, Encoding::Zlib),
                                     layerElement("d", 3, 2, five, Encoding::Gzip)}) {
        CCTMXMapInfo* info = parse(mapDocument("orthogonal", 3, 2, 32, 32, layer));
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(info->layers()[0]->tiles(), nullptr) << layer;
    }
}

TEST(TMXParser, TruncatedOrDamagedCompressedDataLeavesNoTiles) {
    std::string z = deflateBytes(cells(kSix), false);
    // The copy keeps the intact stream available, since the truncated payload below is cut from
    // it.
    std::string damaged = z;
    // Flips four bits of the middle byte, so the length stays right and only the content is wrong.
    damaged[z.size() / 2] ^= 0x5A;
    // A zlib stream ends in a four-byte checksum, so dropping five bytes also takes the last byte
    // of compressed data. The third payload is four letters that do not form a zlib header, so it
    // fails at the very start.
    for (const std::string& payload : {z.substr(0, z.size() - 5), damaged, std::string("AAAA")}) {
        const std::string doc = mapDocument(
            "orthogonal", 3, 2, 32, 32,
            "<layer name=\"l\" width=\"3\" height=\"2\"><data encoding=\"base64\" compression=\"zlib\">" +
                base64(payload) + "</data></layer>");
        CCTMXMapInfo* info = parse(doc);
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(info->layers()[0]->tiles(), nullptr);
    }
}

// ---- Layer, object and property attributes ----------------------------------------------------------

TEST(TMXParser, LayerOpacityVisibilityAndOffset) {
    const std::vector<uint32_t> one = {1};
    CCTMXMapInfo* info = parse(mapDocument(
        "orthogonal", 1, 1, 32, 32,
        layerElement("plain", 1, 1, one) + layerElement("half", 1, 1, one, Encoding::Base64, " opacity=\"0.5\"") +
            layerElement("hidden", 1, 1, one, Encoding::Base64, " visible=\"0\" x=\"2\" y=\"-3\"") +
            layerElement("shown", 1, 1, one, Encoding::Base64, " visible=\"false\" opacity=\"7\"")));
    ASSERT_NE(info, nullptr);
    const auto& l = info->layers();
    ASSERT_EQ(l.size(), 4u);
    EXPECT_EQ(l[0]->opacity(), 255);
    EXPECT_TRUE(l[0]->visible());
    // 0.5 × 255 is 127.5, and the fraction is dropped rather than rounded up.
    EXPECT_EQ(l[1]->opacity(), 127);
    EXPECT_FALSE(l[2]->visible());
    EXPECT_EQ(l[2]->offset().x, 2);
    EXPECT_EQ(l[2]->offset().y, -3);
    EXPECT_TRUE(l[3]->visible());      // only "0" hides
    EXPECT_EQ(l[3]->opacity(), 255);   // more than opaque is opaque
    // The layer holds GID 1, yet the range is still the inverted pair 100000 and 0. Parsing does
    // not work out the GID range, so it must not be read as one at this point.
    EXPECT_EQ(l[0]->minGID(), 100000u);
    EXPECT_EQ(l[0]->maxGID(), 0u);
}

// TMX measures y downwards from the top of the map, while the stored y counts upwards from the
// bottom and names the object's lower edge. The flip therefore needs the map height in pixels, 10
// × 32 = 320, and the object's own height.
TEST(TMXParser, ObjectsFlipTheirYAndTakeTheGroupOffset) {
    CCTMXMapInfo* info = parse(mapDocument("orthogonal", 10, 10, 32, 32, R"(
        <objectgroup name="spawns">
          <properties><property name="team" value="red"/></properties>
          <object name="player" type="hero" x="10" y="20" width="8" height="16">
            <properties><property name="speed" value="3"/></properties>
          </object>
          <object name="path" x="1" y="2"><polyline points="0,0 5,5"/></object>
          <object name="area"><polygon points="0,0 1,0 1,1"/></object>
        </objectgroup>
        <objectgroup name="shifted" x="2" y="1"><object name="o" x="5" y="0" height="0"/></objectgroup>)"));
    ASSERT_NE(info, nullptr);
    ASSERT_EQ(info->objectGroups().size(), 2u);
    CCTMXObjectGroup* spawns = info->objectGroups()[0];
    EXPECT_EQ(spawns->groupName(), "spawns");
    EXPECT_EQ(spawns->objects()->count(), 3u);
    NSMutableDictionary* player = spawns->objectNamed("player");
    ASSERT_NE(player, nullptr);
    // Positions are stored as numbers because they are computed; width, height and type below stay
    // the strings found in the document. A cast to the wrong class here would be undefined
    // behaviour.
    EXPECT_EQ(static_cast<NSNumber*>(player->objectForKey("x"))->intValue(), 10);
    EXPECT_EQ(static_cast<NSNumber*>(player->objectForKey("y"))->intValue(), 284);  // 320 − 20 − 16
    EXPECT_EQ(static_cast<NSString*>(player->objectForKey("type"))->str(), "hero");
    EXPECT_EQ(static_cast<NSString*>(player->objectForKey("width"))->str(), "8");
    // An object's properties are put in the same dictionary as its attributes, so "speed" is
    // looked up just like "width".
    EXPECT_EQ(static_cast<NSString*>(player->objectForKey("speed"))->str(), "3");
    EXPECT_EQ(static_cast<NSString*>(spawns->objectNamed("path")->objectForKey("polylinePoints"))->str(), "0,0 5,5");
    EXPECT_EQ(static_cast<NSString*>(spawns->objectNamed("area")->objectForKey("polygonPoints"))->str(), "0,0 1,0 1,1");
    EXPECT_EQ(spawns->objectNamed("area")->objectForKey("x"), nullptr);  // absent attributes stay absent
    // An unknown name gives null, not an empty dictionary.
    EXPECT_EQ(spawns->objectNamed("nobody"), nullptr);
    EXPECT_EQ(static_cast<NSString*>(spawns->propertyNamed("team"))->str(), "red");
    // "speed" belongs to an object inside the group and must not leak up to the group itself.
    EXPECT_EQ(spawns->propertyNamed("speed"), nullptr);

    CCTMXObjectGroup* shifted = info->objectGroups()[1];
    // The group's x and y count tiles and are stored in pixels: 2 × 32 = 64 and 1 × 32 = 32.
    EXPECT_EQ(shifted->positionOffset().x, 64);
    EXPECT_EQ(shifted->positionOffset().y, 32);
    NSMutableDictionary* o = shifted->objectNamed("o");
    // The offset is added to the object's own x: 5 + 64 = 69.
    EXPECT_EQ(static_cast<NSNumber*>(o->objectForKey("x"))->intValue(), 69);
    // The offset counts downwards like y, so it is taken off after the flip: 320 − 0 − 0 − 32 =
    // 288.
    EXPECT_EQ(static_cast<NSNumber*>(o->objectForKey("y"))->intValue(), 320 - 32);
}

// One property name is used at three levels with different values, so a property given to the
// wrong holder shows up as a wrong value and not merely as a missing one.
TEST(TMXParser, PropertiesGoToTheElementThatHoldsThem) {
    CCTMXMapInfo* info = parse(mapDocument("orthogonal", 1, 1, 16, 16, R"(
        <properties><property name="where" value="map"/></properties>
        <tileset name="t" firstgid="5" tilewidth="16" tileheight="16">
          <image source="t.png"/>
          <tile id="3"><properties><property name="where" value="tile"/></properties></tile>
        </tileset>
        <layer name="l" width="1" height="1">
          <properties><property name="where" value="layer"/></properties>
          <data encoding="base64">AQAAAA==</data>
        </layer>
        <property name="stray" value="ignored"/>)"));
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(static_cast<NSString*>(info->properties()->objectForKey("where"))->str(), "map");
    EXPECT_EQ(static_cast<NSString*>(info->layers()[0]->properties()->objectForKey("where"))->str(), "layer");
    // Tile properties are keyed by GID, not by the id in the tile set. The assertion comes first
    // because at() throws when the key is absent.
    ASSERT_EQ(info->tileProperties().count(8u), 1u);  // first GID 5 + id 3
    EXPECT_EQ(static_cast<NSString*>(info->tileProperties().at(8)->objectForKey("where"))->str(), "tile");
    // After </layer> no element receives properties: the stray one lands nowhere.
    EXPECT_EQ(info->properties()->objectForKey("stray"), nullptr);
    EXPECT_EQ(info->layers()[0]->properties()->objectForKey("stray"), nullptr);
    // The current property holder is parser state as well, and it must be back at none once the
    // document ends.
    EXPECT_EQ(info->parentElement(), TMXPropertyNone);
}

// ---- Tile sets --------------------------------------------------------------------------------------

TEST(TMXTileset, RectForGIDCountsColumnsWithMarginAndSpacing) {
    auto ts = Ref<CCTMXTilesetInfo>::adopt(new CCTMXTilesetInfo());
    ts->setFirstGid(1);
    ts->setTileSize(CGSizeMake(32, 32));
    ts->setMargin(2);
    ts->setSpacing(2);
    ts->setImageSize(CGSizeMake(256, 256));  // (256 − 4 + 2) / 34 = 7 columns
    // Index 8 with 7 columns is column 1 of row 1, so both origins are 2 + 1 × 34 = 36.
    const CGRect r = ts->rectForGID(1 + 8);
    EXPECT_EQ(r.origin.x, 36);
    EXPECT_EQ(r.origin.y, 36);
    EXPECT_EQ(r.size.width, 32);
    EXPECT_EQ(ts->rectForGID(1 + 6).origin.x, 2 + 6 * 34);  // the last column of the first row
    EXPECT_EQ(ts->rectForGID(1 + 7).origin.x, 2);           // wraps at 7
    EXPECT_EQ(ts->rectForGID((1 + 8) | kCCTMXTileHorizontalFlag).origin.x, 36);  // flags ignored
    // An image that never loaded (width 0) is one column wide rather than a division by zero.
    ts->setImageSize(CGSizeZero);
    EXPECT_EQ(ts->rectForGID(1 + 3).origin.x, 2);
    // With a single column index 3 is simply row 3, giving 2 + 3 × 34 = 104.
    EXPECT_EQ(ts->rectForGID(1 + 3).origin.y, 2 + 3 * 34);
}

TEST(TMXTileset, TileOffsetSetsTheAnchorPoint) {
    CCTMXMapInfo* info = parse(mapDocument("orthogonal", 1, 1, 32, 32,
                                           "<tileset firstgid=\"1\" tilewidth=\"32\" tileheight=\"16\" spacing=\"1\" "
                                           "margin=\"3\"><tileoffset x=\"8\" y=\"-4\"/><image source=\"a.png\"/></tileset>"),
                               "/res");
    ASSERT_NE(info, nullptr);
    CCTMXTilesetInfo* ts = info->tilesets()[0];
    // The offset is divided by the tile size on each axis, 8 / 32 and −4 / 16, and the sign is
    // kept. Quarters are exact in binary, so plain equality is enough.
    EXPECT_EQ(ts->tileAnchorPoint().x, 0.25f);
    EXPECT_EQ(ts->tileAnchorPoint().y, -0.25f);
    EXPECT_EQ(ts->spacing(), 1u);
    EXPECT_EQ(ts->margin(), 3u);
    EXPECT_EQ(ts->sourceImage(), "/res/a.png");
}

class TMXExternalTileset : public ::testing::Test {
protected:
    void SetUp() override { dir = testDir(); }
    // Each call overwrites the same map.tmx, so a path returned earlier leads to the latest body.
    std::string writeMap(const std::string& body) {
        const std::string path = dir + "/map.tmx";
        writeFile(path, mapDocument("orthogonal", 2, 1, 16, 16, body));
        return path;
    }
    std::string dir;
};

// The external file claims first GID 99 and sits in a subfolder, so both the GID and the image
// path would come out differently if they were taken from that file.
TEST_F(TMXExternalTileset, TakesTheMapsFirstGIDAndResolvesItsImageBesideTheMap) {
    std::filesystem::create_directories(dir + "/sets");
    writeFile(dir + "/sets/terrain.tsx",
              "<?xml version=\"1.0\"?><tileset name=\"terrain\" firstgid=\"99\" tilewidth=\"16\" tileheight=\"16\">"
              "<image source=\"terrain.png\"/><tile id=\"1\"><properties><property name=\"k\" value=\"v\"/>"
              "</properties></tile></tileset>");
    const std::string map = writeMap("<tileset firstgid=\"10\" source=\"sets/terrain.tsx\"/>" +
                                     tilesetElement("inline", 50, 16, 16, "inline.png") +
                                     layerElement("l", 2, 1, {10, 51}));
    CCTMXMapInfo* info = CCTMXMapInfo::formatWithTMXFile(map);
    ASSERT_NE(info, nullptr);
    ASSERT_EQ(info->tilesets().size(), 2u);
    EXPECT_EQ(info->tilesets()[0]->name(), "terrain");
    EXPECT_EQ(info->tilesets()[0]->firstGid(), 10u);  // the map's, not the file's
    // The image name is joined to the map's folder, not to "sets", where the .tsx file lies.
    EXPECT_EQ(info->tilesets()[0]->sourceImage(), dir + "/terrain.png");
    EXPECT_EQ(info->tilesets()[1]->firstGid(), 50u);  // the handed-over first GID was used once
    // The tile's GID uses the map's number as well: 10 + id 1 = 11, not 99 + 1.
    EXPECT_EQ(info->tileProperties().count(11u), 1u);
    EXPECT_EQ(info->filename(), map);
}

TEST_F(TMXExternalTileset, SelfReferenceCyclesDeepNestingAndEscapesAreRefused) {
    // Checks both entry points: init must fail and leave an error text, and the factory must give
    // null. The second call reads the map.tmx that writeMap has just written, so the order
    // matters.
    auto refused = [&](const std::string& body, const char* why) {
        auto info = Ref<CCTMXMapInfo>::adopt(new CCTMXMapInfo());
        EXPECT_FALSE(info->initWithTMXFile(writeMap(body))) << why;
        EXPECT_FALSE(info->error().empty()) << why;
        EXPECT_EQ(CCTMXMapInfo::formatWithTMXFile(dir + "/map.tmx"), nullptr) << why;
    };
    writeFile(dir + "/self.tsx", "<tileset firstgid=\"1\" source=\"self.tsx\"/>");
    refused("<tileset firstgid=\"1\" source=\"self.tsx\"/>", "self reference");
    writeFile(dir + "/a.tsx", "<tileset firstgid=\"1\" source=\"b.tsx\"/>");
    writeFile(dir + "/b.tsx", "<tileset firstgid=\"1\" source=\"a.tsx\"/>");
    refused("<tileset firstgid=\"1\" source=\"a.tsx\"/>", "cycle");
    // The map being read counts as part of the chain too, so naming it as a tile set closes a
    // loop.
    refused("<tileset firstgid=\"1\" source=\"map.tmx\"/>", "the map itself");
    // A chain of distinct files deeper than the limit.
    for (int i = 0; i < kTMXMaxTilesetNesting + 1; ++i)
        writeFile(dir + "/n" + std::to_string(i) + ".tsx",
                  "<tileset firstgid=\"1\" source=\"n" + std::to_string(i + 1) + ".tsx\"/>");
    // The chain ends in a valid tile set, so depth is the only reason left to refuse it; a
    // dangling last link would fail as a missing file instead.
    writeFile(dir + "/n" + std::to_string(kTMXMaxTilesetNesting + 1) + ".tsx",
              "<tileset name=\"deep\" firstgid=\"1\" tilewidth=\"8\" tileheight=\"8\"/>");
    refused("<tileset firstgid=\"1\" source=\"n0.tsx\"/>", "nesting");
    refused("<tileset firstgid=\"1\" source=\"../outside.tsx\"/>", "escape");
    refused("<tileset firstgid=\"1\" source=\"/etc/passwd\"/>", "absolute");
    refused("<tileset firstgid=\"1\" source=\"missing.tsx\"/>", "missing");
    // A folder with the extension of a tile set exists on disk, so testing that the path exists is
    // not enough.
    std::filesystem::create_directories(dir + "/folder.tsx");
    refused("<tileset firstgid=\"1\" source=\"folder.tsx\"/>", "directory");
    refused("<tileset firstgid=\"1\" tilewidth=\"8\" tileheight=\"8\"><image source=\"../up.png\"/></tileset>",
            "image escape");
}

// The links n0 onwards plus the final tile set make exactly kTMXMaxTilesetNesting files below the
// map, the deepest chain that is accepted.
TEST_F(TMXExternalTileset, ANestingJustInsideTheLimitIsRead) {
    for (int i = 0; i < kTMXMaxTilesetNesting - 1; ++i)
        writeFile(dir + "/n" + std::to_string(i) + ".tsx",
                  "<tileset firstgid=\"1\" source=\"n" + std::to_string(i + 1) + ".tsx\"/>");
    writeFile(dir + "/n" + std::to_string(kTMXMaxTilesetNesting - 1) + ".tsx",
              "<tileset name=\"deep\" firstgid=\"1\" tilewidth=\"8\" tileheight=\"8\"/>");
    // The 7 given here reaches only n0, whose own reference replaces it with 1 for the next file.
    CCTMXMapInfo* info = CCTMXMapInfo::formatWithTMXFile(writeMap("<tileset firstgid=\"7\" source=\"n0.tsx\"/>"));
    ASSERT_NE(info, nullptr);
    ASSERT_EQ(info->tilesets().size(), 1u);
    EXPECT_EQ(info->tilesets()[0]->name(), "deep");
    EXPECT_EQ(info->tilesets()[0]->firstGid(), 1u);  // the last first GID handed on, by the innermost file
}

// ---- Refused documents ------------------------------------------------------------------------------

TEST(TMXParser, MalformedAndHostileDocumentsAreRefused) {
    // The intact document is parsed first, so that refusing its first half can be put down to the
    // cut alone.
    const std::string good = mapDocument("orthogonal", 3, 2, 32, 32, layerElement("l", 3, 2, kSix));
    EXPECT_NE(parse(good), nullptr);
    EXPECT_NE(refusal(good.substr(0, good.size() / 2)).find("malformed"), std::string::npos);
    EXPECT_NE(refusal("").find("malformed"), std::string::npos);
    refusal("<map><layer></map>");
    // Entity declarations: expansion bombs and outside files.
    EXPECT_NE(refusal("<!DOCTYPE map [<!ENTITY a \"aaaa\"><!ENTITY b \"&a;&a;&a;\">]><map>&b;</map>").find("entity"),
              std::string::npos);
    refusal("<!DOCTYPE map [<!ENTITY x SYSTEM \"/etc/passwd\">]><map>&x;</map>");
    // Nesting one past the limit (the map element counts).
    std::string deep = "<map>";
    // The loop starts at 1 because the map element takes the first level. The closed document is
    // thus exactly kTMXMaxDepth deep and accepted, while the extra <g> below goes one deeper.
    for (int i = 1; i < kTMXMaxDepth; ++i) deep += "<g>";
    std::string tail;
    for (int i = 1; i < kTMXMaxDepth; ++i) tail += "</g>";
    EXPECT_NE(parse(deep + tail + "</map>"), nullptr);
    EXPECT_NE(refusal(deep + "<g></g>" + tail + "</map>").find("nested"), std::string::npos);
}

TEST(TMXParser, NumbersOutsideTheirRangeAreRefused) {
    // Several entries pass a simple sign check and fail only on size: 4294967297 is 2^32 + 1 and
    // would wrap to 1 in 32 bits, and 536870911 + id 1 reaches 2^29, one past the highest GID
    // allowed. In the last one the flipped y is 2^30 + 2,000,000,000, more than a 32-bit int
    // holds.
    const char* bad[] = {
        R"(<map width="-1" height="2" tilewidth="32" tileheight="32"/>)",
        R"(<map width="70000" height="2" tilewidth="32" tileheight="32"/>)",
        R"(<map width="2" height="2" tilewidth="1e30" tileheight="32"/>)",
        R"(<map width="2" height="2" tilewidth="-32" tileheight="32"/>)",
        R"(<map><layer name="l" width="-3" height="2"/></map>)",
        R"(<map><layer name="l" width="4096" height="2048"/></map>)",  // 8M cells > 4M
        R"(<map><tileset firstgid="-1" tilewidth="8" tileheight="8"/></map>)",
        R"(<map><tileset firstgid="4294967297" tilewidth="8" tileheight="8"/></map>)",
        R"(<map><tileset firstgid="1" spacing="-2" tilewidth="8" tileheight="8"/></map>)",
        R"(<map><tileset firstgid="536870911" tilewidth="8" tileheight="8"><tile id="1"/></tileset></map>)",
        R"(<map><tileset firstgid="1" tilewidth="8" tileheight="8"><tile id="-1"/></tileset></map>)",
        R"(<map><objectgroup><object x="1e300" y="0"/></objectgroup></map>)",
        R"(<map width="65536" height="65536" tilewidth="16384" tileheight="16384"><objectgroup><object y="-1000000000" height="-1000000000"/></objectgroup></map>)",
    };
    // The returned text is not needed, since refusal() itself records a failure if a document is
    // accepted.
    for (const char* doc : bad) refusal(doc);
    // At the limits.
    EXPECT_NE(parse(R"(<map width="65536" height="0" tilewidth="16384" tileheight="0"><layer name="l" width="2048" height="2048"/></map>)"),
              nullptr);
    // 536870910 + 1 is 2^29 − 1, the last GID accepted.
    EXPECT_NE(parse(R"(<map><tileset firstgid="536870910" tilewidth="8" tileheight="8"><tile id="1"/></tileset></map>)"),
              nullptr);
}

TEST(TMXParser, TooManyDescriptionObjectsAreRefused) {
    std::string objects = "<map><objectgroup name=\"g\">";
    // The objects alone equal kTMXMaxElements; together with the group around them the document
    // holds one more. They are empty, so nothing but their number can be refused.
    for (int i = 0; i < kTMXMaxElements; ++i) objects += "<object/>";
    EXPECT_NE(refusal(objects + "</objectgroup></map>").find("too many"), std::string::npos);
}

TEST(TMXParser, MissingOrUnreadableFilesGiveNil) {
    const std::string dir = tempDir("missing");
    EXPECT_EQ(CCTMXMapInfo::formatWithTMXFile(dir + "/none.tmx"), nullptr);
    EXPECT_EQ(CCTMXMapInfo::formatWithTMXFile(dir), nullptr);  // a folder
    // The device opens normally but never reaches an end, so a loader that reads until end of file
    // would not return.
    EXPECT_EQ(CCTMXMapInfo::formatWithTMXFile("/dev/zero"), nullptr);
}
