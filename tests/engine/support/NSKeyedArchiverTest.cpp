/*
 * Archives object graphs with NSKeyedArchiver and reads them back, looks at the written records as
 * a plain property list, and feeds the unarchiver archives built by hand. In an archive, objects
 * are entries of "$objects" that point to one another by index, the UID; entry 0 stands for nil,
 * and "$class" leads to a record with the class names. The fixture registers the test's own
 * classes by name before each test, which decoding needs to create them. A broken structure is
 * expected to make the whole result nullptr, whereas a field of the wrong kind falls back to its
 * default.
 */
#include <gtest/gtest.h>

#include <plist/plist.h>

#include <cstring>
#include <functional>
#include <random>

#include "StringOf.h"
#include "support/CCArray.h"
#include "support/Foundation.h"
#include "support/NSKeyedArchiver.h"
#include "support/PropertyList.h"
#include "support/Value.h"

namespace {

// A class of the test's own: every kind of field, children, and an optional shared link.
class Piece : public NSObject, public NSCoding {
public:
    std::string name;
    int count = 0;
    int64_t big = 0;
    float ratio = 0;
    double precise = 0;
    bool flag = false;
    std::vector<uint8_t> blob;
    Ref<NSArray> children;
    Ref<NSObject> link;
    Ref<NSObject> missing;
    // Starts at -1 so that the 0 expected for an absent key shows that decoding has set it.
    int missingInt = -1;
    bool decodedWithCoder = false;

    // Writes each field under the key that initWithCoder reads; the two lists have to be changed
    // together. missing, missingInt and decodedWithCoder aren't written, as they record what
    // decoding does.
    void encodeWithCoder(NSCoder* c) override {
        c->encodeObject(NSString::stringWithUTF8String(std::string_view(name)), "name");
        c->encodeInt(count, "count");
        c->encodeInt64(big, "big");
        c->encodeFloat(ratio, "ratio");
        c->encodeDouble(precise, "precise");
        c->encodeBool(flag, "flag");
        c->encodeBytes(blob.data(), blob.size(), "blob");
        c->encodeObject(children, "children");
        // The archive keeps its own entries such as "$class" in the same record as the fields, so
        // a field key that starts with '$' has to survive beside them.
        c->encodeObject(link, "$link");  // a key that looks reserved
    }
    // Returning true accepts the object; a false makes the whole unarchiving answer nullptr, as
    // the Refuser class shows. Absent or mistyped fields don't count as failure here: they take
    // the default that the coder answers.
    bool initWithCoder(NSCoder* c) override {
        decodedWithCoder = true;
        auto* s = c->decodeObjectOfClass<NSString>("name");
        name = s ? s->str() : "";
        count = c->decodeIntForKey("count");
        big = c->decodeInt64ForKey("big");
        ratio = c->decodeFloatForKey("ratio");
        precise = c->decodeDoubleForKey("precise");
        flag = c->decodeBoolForKey("flag");
        // Starting at 0 keeps the range from p to p + n empty if the coder finds no bytes and
        // leaves n alone.
        std::size_t n = 0;
        const uint8_t* p = c->decodeBytesForKey("blob", &n);
        blob.assign(p, p + n);
        children = c->decodeObjectOfClass<NSArray>("children");
        link = c->decodeObjectForKey("$link");
        missing = c->decodeObjectForKey("nothing");
        // Adds up three answers for a key that was never written. The int and the bool give 0
        // each, and the 100 would show up if the key were reported as present, so the only right
        // sum is 0.
        missingInt = c->decodeIntForKey("nothing") + c->decodeBoolForKey("nothing") + (c->containsValueForKey("nothing") ? 100 : 0);
        return true;
    }
};

// Refuses to decode.
class Refuser : public NSObject, public NSCoding {
public:
    void encodeWithCoder(NSCoder*) override {}
    bool initWithCoder(NSCoder*) override { return false; }
};

// Holds one object under "child"; used to build cycles.
class Holder : public NSObject, public NSCoding {
public:
    Ref<NSObject> child;
    NSObject* weak = nullptr;
    void encodeWithCoder(NSCoder* c) override {
        c->encodeObject(child ? child.get() : weak, "child");
    }
    bool initWithCoder(NSCoder* c) override {
        child = c->decodeObjectForKey("child");
        return true;
    }
};

class KeyedArchiverTest : public ::testing::Test {
protected:
    // Runs before each test, often many times in one process, so registering a name again has to
    // be harmless. Decoding looks classes up by these names, and an archive that names an
    // unregistered class answers nullptr.
    void SetUp() override {
        NSKeyedArchiver::registerClass<Piece>("Piece", {"GamePiece"});
        NSKeyedArchiver::registerClass<Refuser>("Refuser");
        NSKeyedArchiver::registerClass<Holder>("Holder");
    }
    // The result isn't owned by the caller; the autorelease pool holds it. A null o still gives
    // data, whose root reads back as null, so a null result alone doesn't mean that archiving
    // failed.
    static NSObject* roundTrip(NSObject* o) {
        NSData* d = NSKeyedArchiver::archivedDataWithRootObject(o);
        // EXPECT and not ASSERT, because ASSERT returns without a value and can't be used in a
        // function that returns a pointer. The next line therefore has to deal with null itself.
        EXPECT_NE(d, nullptr);
        return d ? NSKeyedUnarchiver::unarchiveObjectWithData(d) : nullptr;
    }
    // Reads the archive without the unarchiver; a UID then appears as a dictionary {"CF$UID": n},
    // so tests can follow references by hand.
    static Value layout(NSData* d) { return PropertyList::read(d->bytes(), d->length()); }
};

TEST_F(KeyedArchiverTest, BuiltInObjectsRoundTrip) {
    NSMutableDictionary* root = NSMutableDictionary::dictionary();
    // Covers two-, three- and four-byte UTF-8 characters; the emoji needs a surrogate pair in
    // UTF-16.
    root->setObject(S("caf\xC3\xA9 \xE4\xB8\xAD\xE6\x96\x87 \xF0\x9F\x98\x80"), "text");
    root->setObject(NSNumber::numberWithInt(42), "int");
    root->setObject(NSNumber::numberWithInt(-7), "negative");
    root->setObject(NSNumber::numberWithLongLong(-5000000000LL), "big");
    root->setObject(NSNumber::numberWithDouble(0.1), "real");
    root->setObject(NSNumber::numberWithBool(true), "yes");
    root->setObject(NSData::dataWithBytes("\0\1\2\xff", 4), "data");
    root->setObject(NSMutableData::dataWithBytes("m", 1), "mdata");
    root->setObject(NSDate::dateWithTimeIntervalSinceReferenceDate(-12.5), "date");
    root->setObject(NSNull::null(), "null");
    root->setObject(NSArray::arrayWithObjects({S("a"), NSArray::array(), NSDictionary::dictionary()}), "array");
    root->setObject(NSMutableArray::arrayWithObjects({NSNumber::numberWithFloat(1.5f)}), "marray");
    root->setObject(NSDictionary::dictionaryWithEntries({{"inner", S("x")}}), "dict");

    NSObject* back = roundTrip(root);
    auto* d = dynamic_cast<NSMutableDictionary*>(back);
    ASSERT_NE(d, nullptr);
    // isEqual ignores whether a container is mutable and treats true like 1, so the casts and kind
    // checks after it are what prove that the exact class came back.
    EXPECT_TRUE(d->isEqual(root));
    std::vector<std::string> keys;
    for (auto& [k, v] : *d) keys.push_back(k);
    // First and last key are enough to notice an archive that sorts or reverses the keys: in
    // sorted order "array" would come first.
    EXPECT_EQ(keys.front(), "text");
    EXPECT_EQ(keys.back(), "dict");
    EXPECT_EQ(dynamic_cast<NSNumber*>(d->objectForKey("yes"))->kind(), NSNumber::Kind::Bool);
    EXPECT_EQ(dynamic_cast<NSNumber*>(d->objectForKey("negative"))->intValue(), -7);
    EXPECT_EQ(dynamic_cast<NSNumber*>(d->objectForKey("big"))->longLongValue(), -5000000000LL);
    EXPECT_NE(dynamic_cast<NSNull*>(d->objectForKey("null")), nullptr);
    EXPECT_NE(dynamic_cast<NSMutableData*>(d->objectForKey("mdata")), nullptr);
    EXPECT_EQ(dynamic_cast<NSMutableData*>(d->objectForKey("data")), nullptr);
    EXPECT_EQ(dynamic_cast<NSMutableArray*>(d->objectForKey("array")), nullptr);
    EXPECT_NE(dynamic_cast<NSMutableArray*>(d->objectForKey("marray")), nullptr);
    EXPECT_EQ(dynamic_cast<NSMutableDictionary*>(d->objectForKey("dict")), nullptr);
    EXPECT_DOUBLE_EQ(dynamic_cast<NSDate*>(d->objectForKey("date"))->timeIntervalSinceReferenceDate(), -12.5);

    auto* s = dynamic_cast<NSString*>(roundTrip(S("just a string")));
    ASSERT_NE(s, nullptr);
    EXPECT_STREQ(s->UTF8String(), "just a string");
    EXPECT_EQ(roundTrip(nullptr), nullptr);
}

TEST_F(KeyedArchiverTest, LayoutMatchesThePlatformArchiver) {
    NSString* s = S("s");
    NSArray* root = NSArray::arrayWithObjects({s, NSNumber::numberWithInt(3), NSMutableDictionary::dictionaryWithDictionary(
                                                   NSDictionary::dictionaryWithEntries({{"k", s}}))});
    NSData* data = NSKeyedArchiver::archivedDataWithRootObject(root);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(std::memcmp(data->bytes(), "bplist00", 8), 0);
    Value a = layout(data);
    EXPECT_EQ(a["$archiver"].asString(), "NSKeyedArchiver");
    EXPECT_EQ(a["$version"].longLongValue(), 100000);
    const Value& objects = a["$objects"];
    // Entry 0 is reserved for null, so UID 0 means no object and real objects start at 1.
    EXPECT_EQ(objects[0].asString(), "$null");
    int64_t rootUid = a["$top"]["root"]["CF$UID"].longLongValue();
    const Value& rec = objects[rootUid];
    ASSERT_TRUE(rec["NS.objects"].isArray());
    // Elements aren't stored inline: NS.objects holds UIDs, and each has to be looked up in
    // "$objects" again.
    EXPECT_EQ(objects[rec["NS.objects"][0]["CF$UID"].longLongValue()].asString(), "s");
    EXPECT_TRUE(objects[rec["NS.objects"][1]["CF$UID"].longLongValue()].isInteger());
    const Value& cls = objects[rec["$class"]["CF$UID"].longLongValue()];
    EXPECT_EQ(cls["$classname"].asString(), "NSArray");
    EXPECT_EQ(cls["$classes"], Value::array({"NSArray", "NSObject"}));
    const Value& dict = objects[rec["NS.objects"][2]["CF$UID"].longLongValue()];
    EXPECT_EQ(objects[dict["$class"]["CF$UID"].longLongValue()]["$classes"],
              Value::array({"NSMutableDictionary", "NSDictionary", "NSObject"}));
    EXPECT_TRUE(dict["NS.keys"].isArray());
    // The string object "s" is shared by identity: the dictionary's value reuses its UID.
    EXPECT_EQ(dict["NS.objects"][0]["CF$UID"].longLongValue(), rec["NS.objects"][0]["CF$UID"].longLongValue());
}

TEST_F(KeyedArchiverTest, RegisteredClassGraphWithASharedChild) {
    // Reached in three ways: as the second child of root, by root's link and by left's link.
    Ref<Piece> shared = Ref<Piece>::adopt(new Piece());
    shared->name = "shared";
    Ref<Piece> left = Ref<Piece>::adopt(new Piece());
    left->name = "left";
    left->link = shared.get();
    Ref<Piece> root = Ref<Piece>::adopt(new Piece());
    root->name = "r\xC3\xB6\xC3\xB6t";
    root->count = -3;
    root->big = 1LL << 40;
    root->ratio = 0.75f;
    root->precise = 1.0 / 3.0;
    root->flag = true;
    root->blob = {9, 8, 7};
    root->children = NSArray::arrayWithObjects({left.get(), shared.get()});
    root->link = shared.get();

    NSData* data = NSKeyedArchiver::archivedDataWithRootObject(root);
    ASSERT_NE(data, nullptr);
    Value a = layout(data);
    int pieces = 0;
    // Piece records are recognised by their "count" field. Root, left and shared make 3; a copy
    // for each link would make 5.
    for (const Value& o : a["$objects"].asArray())
        if (o.isDictionary() && o.contains("count")) ++pieces;
    EXPECT_EQ(pieces, 3);  // the shared child once
    bool sawClass = false;
    for (const Value& o : a["$objects"].asArray())
        if (o["$classname"].asString() == "Piece") {
            sawClass = true;
            EXPECT_EQ(o["$classes"], Value::array({"Piece", "GamePiece", "NSObject"}));
        }
    EXPECT_TRUE(sawClass);

    auto* back = dynamic_cast<Piece*>(NSKeyedUnarchiver::unarchiveObjectWithData(data));
    ASSERT_NE(back, nullptr);
    EXPECT_TRUE(back->decodedWithCoder);
    EXPECT_EQ(back->name, root->name);
    EXPECT_EQ(back->count, -3);
    EXPECT_EQ(back->big, 1LL << 40);
    EXPECT_FLOAT_EQ(back->ratio, 0.75f);
    EXPECT_DOUBLE_EQ(back->precise, 1.0 / 3.0);
    EXPECT_TRUE(back->flag);
    EXPECT_EQ(back->blob, (std::vector<uint8_t>{9, 8, 7}));
    EXPECT_EQ(back->missing.get(), nullptr);
    // Neither the initial -1 nor a sum with 100 in it: the absent key answered 0, false and not
    // present.
    EXPECT_EQ(back->missingInt, 0);
    ASSERT_TRUE(back->children);
    ASSERT_EQ(back->children->count(), 2u);
    auto* backLeft = dynamic_cast<Piece*>(back->children->objectAtIndex(0));
    auto* backShared = dynamic_cast<Piece*>(back->children->objectAtIndex(1));
    ASSERT_NE(backLeft, nullptr);
    ASSERT_NE(backShared, nullptr);
    EXPECT_EQ(backShared->name, "shared");
    EXPECT_EQ(back->link.get(), backShared);       // one object, three links
    EXPECT_EQ(backLeft->link.get(), backShared);
    EXPECT_EQ(backShared->link.get(), nullptr);
}

TEST_F(KeyedArchiverTest, WrongTypesAnswerTheDefaults) {
    // A record whose fields hold the wrong kinds, built by hand.
    Value archive = Value::dictionary({
        {"$archiver", "NSKeyedArchiver"},
        {"$version", 100000},
        {"$top", Value::dictionary({{"root", Value::dictionary({{"CF$UID", 1}})}})},
        {"$objects", Value::array({"$null",
                                   Value::dictionary({{"$class", Value::dictionary({{"CF$UID", 2}})},
                                                      {"name", 5},
                                                      {"count", "12"},
                                                      {"flag", "YES"},
                                                      {"blob", "not data"},
                                                      {"children", Value::dictionary({{"CF$UID", 3}})}}),
                                   Value::dictionary({{"$classname", "Piece"}, {"$classes", Value::array({"Piece"})}}),
                                   "a string, not an array"})},
    });
    std::vector<uint8_t> bytes = PropertyList::write(archive, PropertyList::Format::Binary);
    auto* p = dynamic_cast<Piece*>(NSKeyedUnarchiver::unarchiveObjectWithBytes(bytes.data(), bytes.size()));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->name, "");
    // The text "12" isn't parsed as a number, and likewise "YES" doesn't count as true below,
    // although NSString's own conversions would read them as 12 and true.
    EXPECT_EQ(p->count, 0);
    EXPECT_FALSE(p->flag);
    EXPECT_TRUE(p->blob.empty());
    // UID 3 is a good reference, but it leads to a string, and decodeObjectOfClass drops an object
    // that isn't an NSArray.
    EXPECT_EQ(p->children.get(), nullptr);
}

TEST_F(KeyedArchiverTest, HandMadeArchiveDecodes) {
    // Built with libplist directly, the way another archiver lays it out.
    auto uidNode = [](uint64_t n) { return plist_new_uid(n); };
    plist_t root = plist_new_dict();
    plist_dict_set_item(root, "$version", plist_new_uint(100000));
    plist_dict_set_item(root, "$archiver", plist_new_string("NSKeyedArchiver"));
    plist_t top = plist_new_dict();
    plist_dict_set_item(top, "root", uidNode(1));
    plist_dict_set_item(root, "$top", top);
    plist_t objects = plist_new_array();
    // Appending fixes the numbering: the first item is UID 0, the next UID 1 and so on, as the
    // numbers at the line ends say. A new item in the middle would shift the UIDs of all items
    // after it.
    plist_array_append_item(objects, plist_new_string("$null"));
    plist_t dict = plist_new_dict();  // 1: {name: "café", scores: [42, -1, 2.5], on: true}
    plist_t keys = plist_new_array();
    plist_array_append_item(keys, uidNode(2));
    plist_array_append_item(keys, uidNode(3));
    plist_array_append_item(keys, uidNode(9));
    plist_t vals = plist_new_array();
    plist_array_append_item(vals, uidNode(4));
    plist_array_append_item(vals, uidNode(5));
    plist_array_append_item(vals, uidNode(10));
    plist_dict_set_item(dict, "NS.keys", keys);
    plist_dict_set_item(dict, "NS.objects", vals);
    plist_dict_set_item(dict, "$class", uidNode(6));
    // The parent takes ownership of the node that's added to it, so freeing root later frees all
    // of them.
    plist_array_append_item(objects, dict);
    plist_array_append_item(objects, plist_new_string("name"));     // 2
    plist_array_append_item(objects, plist_new_string("scores"));   // 3
    plist_array_append_item(objects, plist_new_string("caf\xC3\xA9"));  // 4
    plist_t arr = plist_new_dict();                                 // 5
    plist_t arrObjects = plist_new_array();
    plist_array_append_item(arrObjects, uidNode(7));
    plist_array_append_item(arrObjects, uidNode(8));
    plist_array_append_item(arrObjects, uidNode(11));
    plist_dict_set_item(arr, "NS.objects", arrObjects);
    plist_dict_set_item(arr, "$class", uidNode(12));
    plist_array_append_item(objects, arr);
    plist_t dictClass = plist_new_dict();                           // 6
    plist_t dictClasses = plist_new_array();
    plist_array_append_item(dictClasses, plist_new_string("NSDictionary"));
    plist_array_append_item(dictClasses, plist_new_string("NSObject"));
    plist_dict_set_item(dictClass, "$classes", dictClasses);
    plist_dict_set_item(dictClass, "$classname", plist_new_string("NSDictionary"));
    plist_array_append_item(objects, dictClass);
    plist_array_append_item(objects, plist_new_uint(42));           // 7
    // -1 goes in as the unsigned 2^64 - 1; the number has to come out as -1 again.
    plist_array_append_item(objects, plist_new_uint(static_cast<uint64_t>(-1)));  // 8
    plist_array_append_item(objects, plist_new_string("on"));       // 9
    plist_array_append_item(objects, plist_new_bool(1));            // 10
    plist_array_append_item(objects, plist_new_real(2.5));          // 11
    plist_t arrClass = plist_new_dict();                            // 12
    plist_t arrClasses = plist_new_array();
    plist_array_append_item(arrClasses, plist_new_string("NSMutableArray"));
    plist_array_append_item(arrClasses, plist_new_string("NSArray"));
    plist_array_append_item(arrClasses, plist_new_string("NSObject"));
    plist_dict_set_item(arrClass, "$classes", arrClasses);
    plist_dict_set_item(arrClass, "$classname", plist_new_string("NSMutableArray"));
    plist_array_append_item(objects, arrClass);
    plist_dict_set_item(root, "$objects", objects);

    char* bin = nullptr;
    uint32_t len = 0;
    plist_to_bin(root, &bin, &len);
    char* xml = nullptr;
    uint32_t xmlLen = 0;
    plist_to_xml(root, &xml, &xmlLen);
    // Freed before the ASSERT checks, which would leave the function early and skip it.
    plist_free(root);
    ASSERT_NE(bin, nullptr);
    ASSERT_NE(xml, nullptr);
    // The data objects need their own copy of the bytes, since both buffers are freed before the
    // loop decodes anything.
    NSData* binData = NSData::dataWithBytes(bin, len);
    NSData* xmlData = NSData::dataWithBytes(xml, xmlLen);
    plist_to_bin_free(bin);
    plist_to_xml_free(xml);

    for (NSData* data : {binData, xmlData}) {  // XML carries the UIDs as CF$UID dictionaries
        auto* d = dynamic_cast<NSDictionary*>(NSKeyedUnarchiver::unarchiveObjectWithData(data));
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(dynamic_cast<NSMutableDictionary*>(d), nullptr);
        EXPECT_TRUE(d->objectForKey("name")->isEqual(S("caf\xC3\xA9")));
        auto* scores = dynamic_cast<NSMutableArray*>(d->objectForKey("scores"));
        ASSERT_NE(scores, nullptr);
        ASSERT_EQ(scores->count(), 3u);
        EXPECT_EQ(static_cast<NSNumber*>(scores->objectAtIndex(0))->intValue(), 42);
        EXPECT_EQ(static_cast<NSNumber*>(scores->objectAtIndex(1))->intValue(), -1);
        EXPECT_DOUBLE_EQ(static_cast<NSNumber*>(scores->objectAtIndex(2))->doubleValue(), 2.5);
        EXPECT_TRUE(static_cast<NSNumber*>(d->objectForKey("on"))->boolValue());
    }
}

// An archive around the given objects, with root UID `root`.
std::vector<uint8_t> archiveOf(Value objects, Value root = Value::dictionary({{"CF$UID", 1}})) {
    Value a = Value::dictionary({
        {"$archiver", "NSKeyedArchiver"},
        {"$version", 100000},
        {"$top", Value::dictionary({{"root", root}})},
        {"$objects", std::move(objects)},
    });
    return PropertyList::write(a, PropertyList::Format::Binary);
}

// Spells a UID as a dictionary with one key, the form in which layout shows it too.
Value ref(int n) { return Value::dictionary({{"CF$UID", n}}); }
Value cls(const char* name) { return Value::dictionary({{"$classname", name}, {"$classes", Value::array({name, "NSObject"})}}); }

TEST_F(KeyedArchiverTest, HostileArchivesAnswerNil) {
    // Meant to stand at index 1, where its only element points back to itself; its class is at
    // index 2.
    Value arrayOf1 = Value::dictionary({{"NS.objects", Value::array({ref(1)})}, {"$class", ref(2)}});
    Value deep = Value::array({"$null"});
    // Entry i is an array whose only element is entry i + 1, so 400 arrays nest down to the leaf
    // at 401. The class reference starts as 0 and is set below, once the index of the class record
    // is known.
    for (int i = 1; i <= 400; ++i) deep.append(Value::dictionary({{"NS.objects", Value::array({ref(i + 1)})}, {"$class", ref(0)}}));
    deep.append("leaf");
    deep.append(cls("NSArray"));
    // Point every array at the class record, which sits last.
    Value::Array& items = deep.mutableArray();
    // One null, 400 arrays, the leaf and the class record make 403 entries, so this is 402. items
    // was taken after the last append, since growing the list could move what it refers to.
    int clsIndex = static_cast<int>(items.size()) - 1;
    for (int i = 1; i <= 400; ++i) items[i].set("$class", ref(clsIndex));

    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    // UID 0 is refused here as an array element and as a class, although a root or a field may be
    // null. Cycles are refused for a built-in array and for a custom object alike.
    const Case cases[] = {
        {"root out of range", archiveOf(Value::array({"$null", "x"}), ref(99))},
        {"negative root", archiveOf(Value::array({"$null", "x"}), Value(5))},
        {"array containing itself", archiveOf(Value::array({"$null", arrayOf1, cls("NSArray")}))},
        {"object nesting too deep", archiveOf(deep)},
        {"objects not an array", archiveOf(Value("nope"))},
        {"NS.objects not an array", archiveOf(Value::array({"$null", Value::dictionary({{"NS.objects", 3}, {"$class", ref(2)}}), cls("NSArray")}))},
        {"element out of range", archiveOf(Value::array({"$null", Value::dictionary({{"NS.objects", Value::array({ref(50)})}, {"$class", ref(2)}}), cls("NSArray")}))},
        {"nil element", archiveOf(Value::array({"$null", Value::dictionary({{"NS.objects", Value::array({ref(0)})}, {"$class", ref(2)}}), cls("NSArray")}))},
        {"class UID zero", archiveOf(Value::array({"$null", Value::dictionary({{"$class", ref(0)}})}))},
        {"class name not a string", archiveOf(Value::array({"$null", Value::dictionary({{"$class", ref(2)}}), Value::dictionary({{"$classname", 7}})}))},
        {"keys and values differ in length",
         archiveOf(Value::array({"$null", Value::dictionary({{"NS.keys", Value::array({ref(3)})}, {"NS.objects", Value::array()}, {"$class", ref(2)}}), cls("NSDictionary"), "k"}))},
        {"key not a string",
         archiveOf(Value::array({"$null", Value::dictionary({{"NS.keys", Value::array({ref(3)})}, {"NS.objects", Value::array({ref(3)})}, {"$class", ref(2)}}), cls("NSDictionary"), 5}))},
        {"unknown class", archiveOf(Value::array({"$null", Value::dictionary({{"$class", ref(2)}}), cls("NoSuchClass")}))},
        {"refusing class", archiveOf(Value::array({"$null", Value::dictionary({{"$class", ref(2)}}), cls("Refuser")}))},
        {"custom object holding itself", archiveOf(Value::array({"$null", Value::dictionary({{"child", ref(1)}, {"$class", ref(2)}}), cls("Holder")}))},
        {"wrong archiver", PropertyList::write(Value::dictionary({{"$archiver", "Other"}, {"$top", Value::dictionary({{"root", ref(1)}})},
                                                                  {"$objects", Value::array({"$null", "x"})}}), PropertyList::Format::Binary)},
        {"not a dictionary", PropertyList::write(Value::array({1}), PropertyList::Format::Binary)},
    };
    for (const auto& c : cases) {
        // An empty buffer would give nullptr anyway, so a case that couldn't be written must not
        // pass as a refusal.
        ASSERT_FALSE(c.bytes.empty()) << c.what;
        EXPECT_EQ(NSKeyedUnarchiver::unarchiveObjectWithBytes(c.bytes.data(), c.bytes.size()), nullptr) << c.what;
    }
    // The deep chain is fine when it stays within the limit.
    Value shallow = Value::array({"$null", Value::dictionary({{"NS.objects", Value::array({ref(2)})}, {"$class", ref(3)}}), "leaf", cls("NSArray")});
    auto ok = archiveOf(shallow);
    // Built with the same helpers, which shows that the nulls above come from the faults put in
    // and not from archiveOf, ref or cls.
    EXPECT_NE(NSKeyedUnarchiver::unarchiveObjectWithBytes(ok.data(), ok.size()), nullptr);
}

// A reference is a dictionary whose one key is "CF$UID" with an integer. The same archive decodes with a
// plain reference and not with one that carries an extra key (or a number that is not an integer), wherever
// the reference stands: the root, an array element, a dictionary key or value, an object's class, a field.
TEST_F(KeyedArchiverTest, AUidWithAnExtraKeyIsNoReference) {
    // Three near misses: an extra key after the UID, one before it, and a real number in place of
    // the integer. The 1 is replaced by the index that each case needs.
    const Value bad[] = {Value::dictionary({{"CF$UID", 1}, {"x", 0}}), Value::dictionary({{"x", 0}, {"CF$UID", 1}}),
                         Value::dictionary({{"CF$UID", 1.0}})};
    // Each archive with its one reference made from `r` (which points at object 1's place of that case).
    struct Case {
        const char* what;
        std::function<std::vector<uint8_t>(Value r)> make;
    };
    // Swaps in the index n but keeps what makes r bad: extra keys stay, and a real number stays
    // real, so a UID of 1.0 with n = 3 becomes 3.0. r is a copy, so the shared bad values don't
    // change.
    auto at = [](Value r, int n) {
        r.set("CF$UID", r["CF$UID"].isInteger() ? Value(n) : Value(static_cast<double>(n)));
        return r;
    };
    const Case cases[] = {
        {"root", [&](Value r) { return archiveOf(Value::array({"$null", "x"}), at(r, 1)); }},
        {"array element",
         [&](Value r) {
             return archiveOf(Value::array({"$null", Value::dictionary({{"NS.objects", Value::array({at(r, 3)})}, {"$class", ref(2)}}),
                                            cls("NSArray"), "e"}));
         }},
        {"dictionary key",
         [&](Value r) {
             return archiveOf(Value::array({"$null",
                                            Value::dictionary({{"NS.keys", Value::array({at(r, 3)})}, {"NS.objects", Value::array({ref(3)})},
                                                               {"$class", ref(2)}}),
                                            cls("NSDictionary"), "k"}));
         }},
        {"dictionary value",
         [&](Value r) {
             return archiveOf(Value::array({"$null",
                                            Value::dictionary({{"NS.keys", Value::array({ref(3)})}, {"NS.objects", Value::array({at(r, 3)})},
                                                               {"$class", ref(2)}}),
                                            cls("NSDictionary"), "k"}));
         }},
        {"class", [&](Value r) { return archiveOf(Value::array({"$null", Value::dictionary({{"$class", at(r, 2)}}), cls("NSNull")})); }},
    };
    for (const Case& c : cases) {
        // at turns the 0 into the index of the case, so this is the control: the archive decodes
        // when the reference is plain.
        const std::vector<uint8_t> good = c.make(ref(0));
        EXPECT_NE(NSKeyedUnarchiver::unarchiveObjectWithBytes(good.data(), good.size()), nullptr) << c.what;
        for (const Value& r : bad) {
            const std::vector<uint8_t> bytes = c.make(r);
            ASSERT_FALSE(bytes.empty()) << c.what;
            // The reference would resolve if its extra key were ignored or 3.0 were read as 3, so
            // nullptr has to come from refusing its form.
            EXPECT_EQ(NSKeyedUnarchiver::unarchiveObjectWithBytes(bytes.data(), bytes.size()), nullptr)
                << c.what << " with " << r.size() << " keys";
        }
    }
    // A field: the custom object decodes, its field is no object.
    for (const Value& r : {ref(0), bad[0], bad[1], bad[2]}) {
        const std::vector<uint8_t> bytes =
            archiveOf(Value::array({"$null", Value::dictionary({{"child", at(r, 3)}, {"$class", ref(2)}}), cls("Holder"), "c"}));
        auto* h = dynamic_cast<Holder*>(NSKeyedUnarchiver::unarchiveObjectWithBytes(bytes.data(), bytes.size()));
        ASSERT_NE(h, nullptr);
        // Both conditions are needed: the first two bad references have two keys, the third has
        // one key but a real number. Only ref(0) keeps its child.
        EXPECT_EQ(h->child != nullptr, r.size() == 1 && r["CF$UID"].isInteger());
    }
}

TEST_F(KeyedArchiverTest, GarbageAndTruncatedDataAnswerNil) {
    NSDictionary* root = NSDictionary::dictionaryWithEntries({{"list", NSArray::arrayWithObjects({S("a"), NSNumber::numberWithInt(1)})}});
    NSData* good = NSKeyedArchiver::archivedDataWithRootObject(root);
    ASSERT_NE(good, nullptr);
    // Tries every shorter length, from empty to one byte missing. A binary property list has its
    // trailer at the very end, so each cut removes or shifts it.
    for (std::size_t n = 0; n < good->length(); ++n)
        EXPECT_EQ(NSKeyedUnarchiver::unarchiveObjectWithBytes(good->bytes(), n), nullptr) << n;
    std::mt19937 rng(99);
    for (int round = 0; round < 3000; ++round) {
        std::vector<uint8_t> m(good->bytes(), good->bytes() + good->length());
        int flips = 1 + static_cast<int>(rng() % 4);
        // The same byte can be hit twice or get its old value again, so a changed archive may
        // still be valid; that is why the result isn't checked.
        for (int k = 0; k < flips; ++k) m[rng() % m.size()] = static_cast<uint8_t>(rng());
        // One pool for each round frees what it decoded; otherwise the objects of 3000 rounds
        // would pile up.
        AutoreleasePool pool;
        NSKeyedUnarchiver::unarchiveObjectWithBytes(m.data(), m.size());  // must not crash or hang
    }
    std::vector<uint8_t> noise(512);
    for (auto& b : noise) b = static_cast<uint8_t>(rng());
    EXPECT_EQ(NSKeyedUnarchiver::unarchiveObjectWithBytes(noise.data(), noise.size()), nullptr);
    EXPECT_EQ(NSKeyedUnarchiver::unarchiveObjectWithData(nullptr), nullptr);
    EXPECT_EQ(NSKeyedUnarchiver::unarchiveObjectWithData(NSData::data()), nullptr);
}

TEST_F(KeyedArchiverTest, UnarchivableObjectsAndCyclesOnEncode) {
    Ref<NSObject> plain = Ref<NSObject>::adopt(new NSObject());
    // A plain NSObject doesn't implement NSCoding. One such object inside the array fails the
    // whole archive; it isn't skipped or written as null.
    EXPECT_EQ(NSKeyedArchiver::archivedDataWithRootObject(NSArray::arrayWithObjects({S("x"), plain.get()})), nullptr);
    NSMutableArray* selfish = NSMutableArray::array();
    // The array now retains itself, so its count can't reach zero until it's emptied.
    selfish->addObject(selfish);
    NSData* d = NSKeyedArchiver::archivedDataWithRootObject(selfish);  // terminates: the UID is reused
    // Breaks the retain cycle, and does so before the ASSERT, which could otherwise leave the test
    // with the array still alive.
    selfish->removeAllObjects();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(NSKeyedUnarchiver::unarchiveObjectWithData(d), nullptr);  // and decoding refuses the cycle
}

TEST_F(KeyedArchiverTest, EngineArrayRoundTripsUnderItsKey) {
    NSKeyedArchiver::registerClass<CCArray>("CCArray");
    NSString* a = S("a");
    CCArray* arr = CCArray::arrayWithObjects({a, NSNumber::numberWithInt(2), a});
    NSData* data = NSKeyedArchiver::archivedDataWithRootObject(arr);
    ASSERT_NE(data, nullptr);
    // Kept in a variable, as objects and record below are references into it.
    Value layoutValue = layout(data);
    const Value& objects = layoutValue["$objects"];
    const Value& record = objects[layoutValue["$top"]["root"]["CF$UID"].longLongValue()];
    // This class stores its elements under a key of its own, where NSArray uses "NS.objects".
    EXPECT_TRUE(record.contains("nsarray"));
    auto* back = dynamic_cast<CCArray*>(NSKeyedUnarchiver::unarchiveObjectWithData(data));
    ASSERT_NE(back, nullptr);
    ASSERT_EQ(back->count(), 3u);
    EXPECT_TRUE(back->objectAtIndex(0)->isEqual(a));
    EXPECT_EQ(back->objectAtIndex(0), back->objectAtIndex(2));  // one shared string
    EXPECT_EQ(static_cast<NSNumber*>(back->objectAtIndex(1))->intValue(), 2);
}

TEST_F(KeyedArchiverTest, FilesAndNoLeaks) {
    long before = NSObject::liveObjectCount();
    std::string path = testing::TempDir() + "/archive_test.bin";
    {
        // Destroyed after p, so the drain releases the children array and the decoded Piece last,
        // before the count is read again outside the block.
        AutoreleasePool pool;
        Ref<Piece> p = Ref<Piece>::adopt(new Piece());
        p->name = "file";
        p->children = NSArray::arrayWithObjects({S("c")});
        ASSERT_TRUE(NSKeyedArchiver::archiveRootObject(p, path));
        auto* back = dynamic_cast<Piece*>(NSKeyedUnarchiver::unarchiveObjectWithFile(path));
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->name, "file");
        EXPECT_EQ(back->retainCount(), 1u);  // only the autorelease pool holds it
        EXPECT_EQ(NSKeyedUnarchiver::unarchiveObjectWithFile(path + ".missing"), nullptr);
    }
    EXPECT_EQ(NSObject::liveObjectCount(), before);
}

}  // namespace
