/*
 * Flattens a graph of objects into a numbered table of records that refer to each other by index,
 * stores it as a binary property list, and rebuilds the graph from one. Both directions recurse:
 * encode or decode handles one object, and a custom class calls back into the coder, which works
 * on the record at the top of a stack. Encoding and decoding therefore have to nest their pushes
 * and pops exactly. A process-wide registry, guarded by a mutex, links class names to factories
 * and must be filled before custom classes can be decoded.
 */
#include "support/NSKeyedArchiver.h"

#include <mutex>
#include <unordered_map>

#include "support/Foundation.h"
#include "support/PropertyList.h"
#include "support/Value.h"

namespace {

// ---- Class registry ----------------------------------------------------------------------------

struct ClassInfo {
    std::vector<std::string> superclasses;
    std::function<NSObject*()> factory;
};

// byName serves decoding, from archived name to factory, and byType serves encoding, from a live
// object's exact type to its archived name.
struct Registry {
    std::mutex mutex;
    std::unordered_map<std::string, ClassInfo> byName;
    std::unordered_map<std::type_index, std::string> byType;
};

Registry& registry() {
    // Built on first use, so classes may register from static initializers in other files whatever
    // their order.
    static Registry r;
    return r;
}

bool lookupClass(const std::string& name, ClassInfo& out) {
    Registry& r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    auto it = r.byName.find(name);
    if (it == r.byName.end()) return false;
    // Copies the entry out so that the caller runs the factory after the lock is gone; a factory
    // that used the registry under this non-recursive mutex would deadlock.
    out = it->second;
    return true;
}

// ---- Layout helpers ----------------------------------------------------------------------------

constexpr int64_t kVersion = 100000;
// Object nesting beyond this fails the archive (each level costs several stack frames).
constexpr int kMaxObjectDepth = 256;

Value uid(int64_t n) { return Value::dictionary({{"CF$UID", Value(n)}}); }

// The UID held by a value, or -1.
int64_t uidOf(const Value& v) {
    // A reference is a dictionary with exactly one entry, so an ordinary record that happens to
    // hold this key among others is not mistaken for one.
    if (!v.isDictionary() || v.size() != 1) return -1;
    const Value& u = v["CF$UID"];
    return u.isInteger() ? u.longLongValue() : -1;
}

// Keys the archive reserves start with '$'; a caller's key that does is stored with one more '$'.
std::string escapeKey(std::string_view key) {
    std::string k(key);
    // For example, a caller's "$class" is stored as "$$class" and cannot overwrite the record's
    // own class reference. Reading applies the same step, so both sides must change together.
    if (!k.empty() && k[0] == '$') k.insert(k.begin(), '$');
    return k;
}

}  // namespace

// ---- Archiver ----------------------------------------------------------------------------------

struct NSKeyedArchiver::Impl {
    // Slot 0 stands for nil: encode returns 0 for a nil object, and decode turns index 0 back into
    // nil.
    std::vector<Value> objects{Value("$null")};
    // Keyed by address and not retained, so an encoded object must stay alive until the archive is
    // finished. Two equal but separate objects get two records.
    std::unordered_map<const NSObject*, int64_t> uids;
    std::unordered_map<std::string, int64_t> keyStrings;  // dictionary keys, unique by value
    std::unordered_map<std::string, int64_t> classes;
    std::vector<Value> stack;  // the records of the objects being encoded
    int depth = 0;
    bool failed = false;

    // Returns the index of the class record, adding it on first use. For NSMutableArray with the
    // chain NSArray, the stored list is NSMutableArray, NSArray, NSObject.
    int64_t classRef(const std::string& name, const std::vector<std::string>& chain) {
        auto it = classes.find(name);
        if (it != classes.end()) return it->second;
        Value list = Value::array({name});
        for (auto& s : chain) list.append(s);
        if (name != "NSObject") list.append("NSObject");
        int64_t n = static_cast<int64_t>(objects.size());
        objects.push_back(Value::dictionary({{"$classes", std::move(list)}, {"$classname", name}}));
        classes.emplace(name, n);
        return n;
    }

    int64_t keyRef(const std::string& key) {
        auto it = keyStrings.find(key);
        if (it != keyStrings.end()) return it->second;
        int64_t n = static_cast<int64_t>(objects.size());
        objects.push_back(Value(key));
        keyStrings.emplace(key, n);
        return n;
    }

    int64_t encode(NSKeyedArchiver* coder, NSObject* obj);
};

int64_t NSKeyedArchiver::Impl::encode(NSKeyedArchiver* coder, NSObject* obj) {
    // After a failure the remaining calls return at once, which lets the recursion unwind;
    // archivedDataWithRootObject then discards the table.
    if (!obj || failed) return 0;
    auto found = uids.find(obj);
    if (found != uids.end()) return found->second;  // shared: encoded once
    // The root is encoded at depth 0, so 256 nested levels pass and the 257th fails. Objects
    // already in the table return above and are not limited by depth.
    if (depth >= kMaxObjectDepth) {
        failed = true;
        return 0;
    }
    // Reserve the slot first so references back to this object (cycles) get its UID.
    int64_t n = static_cast<int64_t>(objects.size());
    objects.emplace_back();
    uids.emplace(obj, n);
    ++depth;
    Value record;
    // Tested before the built-in kinds, so a subclass of one of them that implements NSCoding
    // encodes itself.
    if (auto* coding = dynamic_cast<NSCoding*>(obj)) {
        std::string name = NSKeyedArchiver::registeredNameOf(obj);
        std::vector<std::string> chain;
        ClassInfo info;
        // An unregistered class is stored under its className with no superclasses, and can be
        // decoded only if that name is registered by then.
        if (name.empty()) name = obj->className();
        else if (lookupClass(name, info)) chain = info.superclasses;
        // The coder's encode methods write into this fresh record while encodeWithCoder runs. It
        // is moved off the stack afterwards, which puts the enclosing object's record back on top.
        stack.push_back(Value::dictionary());
        coding->encodeWithCoder(coder);
        record = std::move(stack.back());
        stack.pop_back();
        record.set("$class", uid(classRef(name, chain)));
    } else if (auto* s = dynamic_cast<NSString*>(obj)) {
        record = Value(s->str());
    } else if (auto* num = dynamic_cast<NSNumber*>(obj)) {
        record = Value::fromObject(num);
    } else if (auto* md = dynamic_cast<NSMutableData*>(obj)) {
        // Mutable data needs a record with a class to come back mutable; plain data below is
        // stored as a bare value.
        record = Value::dictionary({{"NS.data", Value(md->vector())}, {"$class", uid(classRef("NSMutableData", {"NSData"}))}});
    } else if (auto* d = dynamic_cast<NSData*>(obj)) {
        record = Value(d->vector());
    } else if (auto* date = dynamic_cast<NSDate*>(obj)) {
        record = Value::dictionary({{"NS.time", date->timeIntervalSinceReferenceDate()}, {"$class", uid(classRef("NSDate", {}))}});
    } else if (dynamic_cast<NSNull*>(obj)) {
        record = Value::dictionary({{"$class", uid(classRef("NSNull", {}))}});
    } else if (auto* a = dynamic_cast<NSArray*>(obj)) {
        Value refs = Value::array();
        for (NSObject* e : *a) refs.append(uid(encode(coder, e)));
        // The records differ only in their class, which tells the decoder which kind to rebuild.
        bool isMutable = dynamic_cast<NSMutableArray*>(obj) != nullptr;
        int64_t cls = isMutable ? classRef("NSMutableArray", {"NSArray"}) : classRef("NSArray", {});
        record = Value::dictionary({{"NS.objects", std::move(refs)}, {"$class", uid(cls)}});
    } else if (auto* dict = dynamic_cast<NSDictionary*>(obj)) {
        Value keys = Value::array(), values = Value::array();
        for (auto& [k, v] : *dict) {
            // Keys are plain strings, not objects, so they are shared by value: two dictionaries
            // that both use "x" point to one string record.
            keys.append(uid(keyRef(k)));
            values.append(uid(encode(coder, v.get())));
        }
        bool isMutable = dynamic_cast<NSMutableDictionary*>(obj) != nullptr;
        int64_t cls = isMutable ? classRef("NSMutableDictionary", {"NSDictionary"}) : classRef("NSDictionary", {});
        record = Value::dictionary({{"NS.keys", std::move(keys)}, {"NS.objects", std::move(values)}, {"$class", uid(cls)}});
    } else {
        failed = true;  // neither built in nor NSCoding
    }
    --depth;
    // Stored by index, because nested calls may have grown the vector and moved its elements since
    // the slot was reserved.
    objects[static_cast<std::size_t>(n)] = std::move(record);
    return n;
}

NSKeyedArchiver::NSKeyedArchiver() : _impl(std::make_unique<Impl>()) {}
NSKeyedArchiver::~NSKeyedArchiver() = default;

void NSKeyedArchiver::registerFactory(const std::string& name, std::type_index type, std::vector<std::string> superclasses,
                                      std::function<NSObject*()> factory) {
    Registry& r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    // Registering a name again replaces its entry. A type registered under two names can be
    // decoded from both, but is encoded under the later one.
    r.byName[name] = ClassInfo{std::move(superclasses), std::move(factory)};
    r.byType.insert_or_assign(type, name);
}

std::string NSKeyedArchiver::registeredNameOf(const NSObject* obj) {
    if (!obj) return std::string();
    Registry& r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    // Looks up the exact dynamic type, so a subclass that is not registered itself does not pick
    // up its parent's name.
    auto it = r.byType.find(std::type_index(typeid(*obj)));
    return it == r.byType.end() ? std::string() : it->second;
}

void NSKeyedArchiver::encodeObject(NSObject* obj, std::string_view key) {
    // Values can be stored only while some object's encodeWithCoder is running; outside that there
    // is no record, and the call is ignored.
    if (_impl->stack.empty()) return;
    // The child is encoded before back() is taken, since nested pushes can reallocate the stack
    // and would leave an earlier reference dangling.
    int64_t n = _impl->encode(this, obj);
    _impl->stack.back().set(escapeKey(key), uid(n));
}

void NSKeyedArchiver::encodeBool(bool value, std::string_view key) {
    if (!_impl->stack.empty()) _impl->stack.back().set(escapeKey(key), Value(value));
}

void NSKeyedArchiver::encodeInt64(int64_t value, std::string_view key) {
    if (!_impl->stack.empty()) _impl->stack.back().set(escapeKey(key), Value(value));
}

void NSKeyedArchiver::encodeDouble(double value, std::string_view key) {
    if (!_impl->stack.empty()) _impl->stack.back().set(escapeKey(key), Value(value));
}

void NSKeyedArchiver::encodeBytes(const void* bytes, std::size_t length, std::string_view key) {
    if (!_impl->stack.empty()) _impl->stack.back().set(escapeKey(key), Value::data(bytes, length));
}

NSData* NSKeyedArchiver::archivedDataWithRootObject(NSObject* root) {
    Ref<NSKeyedArchiver> archiver = Ref<NSKeyedArchiver>::adopt(new NSKeyedArchiver());
    Impl& impl = *archiver->_impl;
    // A nil root gives reference 0, which still makes a valid archive that decodes to nil.
    int64_t rootUid = impl.encode(archiver, root);
    if (impl.failed) return nullptr;
    Value top = Value::dictionary({
        {"$version", kVersion},
        {"$archiver", "NSKeyedArchiver"},
        {"$top", Value::dictionary({{"root", uid(rootUid)}})},
        {"$objects", Value(std::move(impl.objects))},
    });
    bool ok = false;
    std::vector<uint8_t> bytes = PropertyList::write(top, PropertyList::Format::Binary, &ok);
    if (!ok) return nullptr;
    return NSData::dataWithVector(std::move(bytes));
}

bool NSKeyedArchiver::archiveRootObject(NSObject* root, const std::string& path) {
    NSData* data = archivedDataWithRootObject(root);
    return data && data->writeToFile(path, true);
}

// ---- Unarchiver --------------------------------------------------------------------------------

struct NSKeyedUnarchiver::Impl {
    Value archive;
    // Points into archive, as do the entries of stack, so archive must not be modified or replaced
    // while decoding runs.
    const Value::Array* objects = nullptr;
    // Holds a reference to each finished object, so the raw pointers that decode hands out stay
    // valid until the unarchiver goes away.
    std::vector<Ref<NSObject>> decoded;
    enum : uint8_t { kNone, kBusy, kDone, kDead };
    // Each record goes from kNone to kBusy and then to kDone, or to kDead when it decoded to nil
    // without failing the archive. Later references to a dead record get nil without running its
    // factory again.
    std::vector<uint8_t> state;
    std::vector<const Value*> stack;  // records of the objects being decoded
    int depth = 0;
    bool failed = false;

    NSObject* decode(NSKeyedUnarchiver* coder, int64_t n);
    NSObject* decodeRecord(NSKeyedUnarchiver* coder, const Value& record, std::size_t index);
    const Value& current(std::string_view key) const {
        if (stack.empty()) return Value::null();
        return (*stack.back())[escapeKey(key)];
    }
    NSObject* fail() {
        failed = true;
        return nullptr;
    }
};

NSObject* NSKeyedUnarchiver::Impl::decode(NSKeyedUnarchiver* coder, int64_t n) {
    if (failed) return nullptr;
    // Also catches the -1 that uidOf gives for something that is no reference, so a malformed
    // element fails the whole archive.
    if (n < 0 || static_cast<uint64_t>(n) >= objects->size()) return fail();
    std::size_t i = static_cast<std::size_t>(n);
    if (i == 0) return nullptr;  // $null
    switch (state[i]) {
        case kDone: return decoded[i].get();
        case kBusy: return fail();  // an object that contains itself
        case kDead: return nullptr;
        default: break;
    }
    if (depth >= kMaxObjectDepth) return fail();
    state[i] = kBusy;
    ++depth;
    NSObject* obj = decodeRecord(coder, (*objects)[i], i);
    --depth;
    // The record stays busy here, which does no harm because the failed flag stops later decode
    // calls at the top.
    if (failed) return nullptr;
    state[i] = obj ? kDone : kDead;
    decoded[i] = obj;
    return obj;
}

// There are two ways to give up: fail() rejects the whole archive, while a plain nullptr makes
// only this object nil. The returned pointer is not owned by the caller and relies on the
// autorelease pool until decode stores it.
NSObject* NSKeyedUnarchiver::Impl::decodeRecord(NSKeyedUnarchiver* coder, const Value& record, std::size_t index) {
    (void)index;
    switch (record.type()) {
        case Value::Type::String:
        case Value::Type::Bool:
        case Value::Type::Integer:
        case Value::Type::Real:
        case Value::Type::Data:
        case Value::Type::Date:
            return record.toObject();
        case Value::Type::Dictionary:
            break;
        default:
            return fail();
    }
    int64_t classUid = uidOf(record["$class"]);
    // Index 0 is the nil slot and cannot be a class, so it is refused together with missing and
    // out-of-range references.
    if (classUid <= 0 || static_cast<uint64_t>(classUid) >= objects->size()) return fail();
    const Value& classRecord = (*objects)[static_cast<std::size_t>(classUid)];
    const Value& nameValue = classRecord["$classname"];
    if (!nameValue.isString()) return fail();
    const std::string& name = nameValue.asString();

    if (name == "NSArray" || name == "NSMutableArray") {
        const Value& refs = record["NS.objects"];
        if (!refs.isArray()) return fail();
        NSMutableArray* a = name == "NSArray" ? nullptr : NSMutableArray::arrayWithCapacity(refs.size());
        Ref<NSArray> result = a ? static_cast<NSArray*>(a) : NSArray::array();
        // Raw pointers are enough, because decode keeps a reference to each element in decoded.
        std::vector<NSObject*> items;
        items.reserve(refs.size());
        for (const Value& r : refs.asArray()) {
            NSObject* e = decode(coder, uidOf(r));
            // An element of an unknown class therefore fails the whole archive, whereas the same
            // object read through decodeObjectForKey is simply nil.
            if (!e) return fail();  // arrays cannot hold nil
            items.push_back(e);
        }
        result->initWithObjects(items.data(), items.size());
        return result.get();
    }
    if (name == "NSDictionary" || name == "NSMutableDictionary") {
        const Value& keys = record["NS.keys"];
        const Value& values = record["NS.objects"];
        if (!keys.isArray() || !values.isArray() || keys.size() != values.size()) return fail();
        Ref<NSMutableDictionary> d = NSMutableDictionary::dictionaryWithCapacity(keys.size());
        for (std::size_t k = 0; k < keys.size(); ++k) {
            auto* key = dynamic_cast<NSString*>(decode(coder, uidOf(keys[k])));
            NSObject* value = decode(coder, uidOf(values[k]));
            if (!key || !value) return fail();
            // If a key appears twice, the later value wins and keeps the first one's place.
            d->setObject(value, std::string_view(key->str()));
        }
        if (name == "NSMutableDictionary") return d.get();
        return NSDictionary::dictionaryWithDictionary(d);
    }
    // The archiver writes plain strings as bare values, handled at the top; this accepts strings
    // stored as a record with a class.
    if (name == "NSString" || name == "NSMutableString") {
        const Value& s = record["NS.string"];
        return s.isString() ? NSString::stringWithUTF8String(std::string_view(s.asString())) : fail();
    }
    if (name == "NSData" || name == "NSMutableData") {
        const Value& bytes = record["NS.data"];
        if (!bytes.isData()) return fail();
        if (name == "NSData") return NSData::dataWithBytes(bytes.asData().data(), bytes.asData().size());
        return NSMutableData::dataWithBytes(bytes.asData().data(), bytes.asData().size());
    }
    if (name == "NSDate") {
        const Value& t = record["NS.time"];
        return t.isNumber() ? NSDate::dateWithTimeIntervalSinceReferenceDate(t.doubleValue()) : fail();
    }
    if (name == "NSNull") return NSNull::null();

    // Reached only after the built-in names, so registering a factory under one of those does not
    // change how it decodes.
    ClassInfo info;
    if (!lookupClass(name, info) || !info.factory) return nullptr;  // an unknown class decodes as nil
    // Takes over the reference the factory returns, so the early returns below release the object.
    Ref<NSObject> obj = Ref<NSObject>::adopt(info.factory());
    auto* coding = dynamic_cast<NSCoding*>(obj.get());
    if (!coding) return nullptr;
    // Makes this record the one that the decode methods read from while initWithCoder runs.
    stack.push_back(&record);
    bool ok = false;
    try {
        ok = coding->initWithCoder(coder);
    } catch (...) {
        ok = false;  // nothing passes the unarchiver's boundary
    }
    // Runs after the catch, so the stack is restored even when initWithCoder throws and the
    // enclosing object goes on reading its own record.
    stack.pop_back();
    if (!ok || failed) return nullptr;
    // The extra reference goes to the pool, because obj drops its own on return, before decode has
    // stored the pointer.
    return ccAutorelease(ccRetain(obj.get()));
}

NSKeyedUnarchiver::NSKeyedUnarchiver() : _impl(std::make_unique<Impl>()) {}
NSKeyedUnarchiver::~NSKeyedUnarchiver() = default;

NSObject* NSKeyedUnarchiver::unarchiveObjectWithBytes(const void* bytes, std::size_t length) {
    bool ok = false;
    Value archive = PropertyList::read(bytes, length, &ok);
    if (!ok || archive["$archiver"].asString() != "NSKeyedArchiver") return nullptr;
    const Value& objects = archive["$objects"];
    int64_t root = uidOf(archive["$top"]["root"]);
    if (!objects.isArray() || objects.size() == 0 || root < 0) return nullptr;

    // Decoded objects stay alive in a pool of their own until the unarchiver is done with them.
    Ref<NSObject> result;
    {
        // Destruction order matters: coder is declared later, so it goes first and drops its
        // decoded objects, then the pool drains. The result survives because it is retained
        // outside this block.
        AutoreleasePool pool;
        Ref<NSKeyedUnarchiver> coder = Ref<NSKeyedUnarchiver>::adopt(new NSKeyedUnarchiver());
        Impl& impl = *coder->_impl;
        impl.archive = std::move(archive);
        // Taken after the move so that it points into the unarchiver's own copy; the references
        // into the local archive above must not be used from here on.
        impl.objects = &impl.archive["$objects"].asArray();
        impl.decoded.resize(impl.objects->size());
        impl.state.assign(impl.objects->size(), Impl::kNone);
        NSObject* obj = impl.decode(coder, root);
        if (!impl.failed) result = obj;
    }
    // Hands the reference held by result over to the caller's pool.
    return ccAutorelease(result.detach());
}

NSObject* NSKeyedUnarchiver::unarchiveObjectWithData(const NSData* data) {
    return data ? unarchiveObjectWithBytes(data->bytes(), data->length()) : nullptr;
}

NSObject* NSKeyedUnarchiver::unarchiveObjectWithFile(const std::string& path) {
    Ref<NSData> data = Ref<NSData>::adopt(new NSData());
    // A file that cannot be read gives nil, the same result as an archive that cannot be decoded.
    if (!data->initWithContentsOfFile(path)) return nullptr;
    return unarchiveObjectWithData(data);
}

bool NSKeyedUnarchiver::containsValueForKey(std::string_view key) const {
    // Also true for a nil object stored by encodeObject, since its reference 0 is present;
    // decodeObjectForKey alone cannot tell that from a missing key.
    return !_impl->stack.empty() && _impl->stack.back()->contains(escapeKey(key));
}

NSObject* NSKeyedUnarchiver::decodeObjectForKey(std::string_view key) {
    const Value& v = _impl->current(key);
    if (v.isNull()) return nullptr;
    int64_t n = uidOf(v);
    // A value of another kind only reads as nil, but a reference past the end of the table makes
    // decode fail the whole archive.
    if (n < 0) return nullptr;  // not an object reference
    return _impl->decode(this, n);
}

bool NSKeyedUnarchiver::decodeBoolForKey(std::string_view key) {
    const Value& v = _impl->current(key);
    // A missing or non-numeric value reads as false, and as 0 in the two methods below;
    // containsValueForKey tells a missing key from a stored zero.
    return v.isNumber() && v.boolValue();
}

int64_t NSKeyedUnarchiver::decodeInt64ForKey(std::string_view key) {
    const Value& v = _impl->current(key);
    return v.isNumber() ? v.longLongValue() : 0;
}

double NSKeyedUnarchiver::decodeDoubleForKey(std::string_view key) {
    const Value& v = _impl->current(key);
    return v.isNumber() ? v.doubleValue() : 0.0;
}

const uint8_t* NSKeyedUnarchiver::decodeBytesForKey(std::string_view key, std::size_t* length) {
    const Value& v = _impl->current(key);
    if (!v.isData()) {
        if (length) *length = 0;
        return nullptr;
    }
    if (length) *length = v.asData().size();
    // The bytes belong to the archive held by the unarchiver, so initWithCoder must copy what it
    // wants to keep.
    return v.asData().data();
}
