/*
 * Holds one property-list value of any kind as a tree, looks up dictionary entries by key, and
 * converts the tree to and from Foundation objects and JSON. A dictionary keeps its entries in one
 * vector and, when large or reserved for many, a hash table of positions beside it, which has to
 * change whenever positions do. Conversion from Foundation makes two passes: one measures the
 * object graph, the other copies it under a budget taken from that measure. JSON input goes
 * through a depth-limited recursion, and both JSON output types share one template.
 */
#include "support/Value.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <ostream>
#include <unordered_map>

#include <nlohmann/json.hpp>

#include "platform/SystemLog.h"
#include "support/Foundation.h"
#include "support/base64.h"

// ValueDictionary

namespace {
std::size_t keyHash(std::string_view key) { return std::hash<std::string_view>()(key); }
}  // namespace

// An empty table means a plain scan. Otherwise the hash picks a starting slot and probing moves on
// one slot at a time, wrapping at the end, until it meets the key or an empty slot. There is no
// other exit, so the table must keep a zero slot; set, reserve and reindex hold it at most half
// full.
std::size_t ValueDictionary::positionOf(std::string_view key) const {
    if (_table.empty()) {
        for (std::size_t i = 0; i < _entries.size(); ++i)
            if (_entries[i].first == key) return i;
        return kAbsent;
    }
    // Masking stands in for a modulo because the slot count is a power of two: with 32 slots, a
    // hash of 77 starts at slot 13.
    const std::size_t mask = _table.size() - 1;
    for (std::size_t slot = keyHash(key) & mask;; slot = (slot + 1) & mask) {
        const uint32_t p = _table[slot];
        if (p == 0) return kAbsent;
        if (_entries[p - 1].first == key) return p - 1;
    }
}

// Expects a key that is not in the table yet and a free slot for it: it compares no keys and would
// probe without end in a full table.
void ValueDictionary::placeInTable(std::size_t position) {
    const std::size_t mask = _table.size() - 1;
    std::size_t slot = keyHash(_entries[position].first) & mask;
    while (_table[slot] != 0) slot = (slot + 1) & mask;
    _table[slot] = static_cast<uint32_t>(position + 1);
}

// Rebuilds from nothing, since old slots may name positions that have moved. For 9 entries 16
// slots are fewer than 18, so the table gets 32, which lasts through the 16th entry; the 17th
// needs 34 and leads to 64.
void ValueDictionary::reindex(std::size_t count) {
    if (count < kIndexedFrom) {
        // Swapping gives the memory back, which clear() would keep, and the empty table sends
        // positionOf back to scanning.
        std::vector<uint32_t>().swap(_table);
        return;
    }
    std::size_t slots = 16;
    while (slots < 2 * count) slots *= 2;
    _table.assign(slots, 0);
    for (std::size_t i = 0; i < _entries.size(); ++i) placeInTable(i);
}

const Value* ValueDictionary::find(std::string_view key) const {
    const std::size_t p = positionOf(key);
    return p == kAbsent ? nullptr : &_entries[p].second;
}

Value* ValueDictionary::find(std::string_view key) {
    const std::size_t p = positionOf(key);
    return p == kAbsent ? nullptr : &_entries[p].second;
}

// The entry is added before its slot is filled, because placeInTable reads the key from the entry.
// The reference returned, like a pointer from find, goes into the vector and can dangle once
// another key is added or one is erased.
Value& ValueDictionary::set(std::string_view key, Value value) {
    if (Value* v = find(key)) {
        *v = std::move(value);
        return *v;
    }
    _entries.emplace_back(std::string(key), std::move(value));
    const std::size_t count = _entries.size();
    // After a reserve the table can exist before the ninth entry. It must then be kept up from the
    // first one, because positionOf goes by any table that is not empty.
    if (2 * count <= _table.size())
        placeInTable(count - 1);
    else if (count >= kIndexedFrom)
        reindex(count);
    return _entries.back().second;
}

bool ValueDictionary::erase(std::string_view key) {
    const std::size_t p = positionOf(key);
    if (p == kAbsent) return false;
    _entries.erase(_entries.begin() + static_cast<std::ptrdiff_t>(p));
    // Later entries moved down one place: the table is made again (erasing is rare; setting is not).
    reindex(_entries.size());
    return true;
}

void ValueDictionary::clear() {
    _entries.clear();
    std::vector<uint32_t>().swap(_table);
}

// Builds the table for the final size at once: reserve(100) makes 256 slots, where adding 100 keys
// one by one would rebuild at 9, 17, 33 and 65 entries.
void ValueDictionary::reserve(std::size_t count) {
    _entries.reserve(count);
    if (count >= kIndexedFrom && 2 * count > _table.size()) reindex(count);
}

std::vector<ValueDictionary::Entry>::const_iterator ValueDictionary::begin() const { return _entries.begin(); }
std::vector<ValueDictionary::Entry>::const_iterator ValueDictionary::end() const { return _entries.end(); }

// Looking up in one direction is enough, because keys are unique on both sides and the sizes
// match.
bool ValueDictionary::operator==(const ValueDictionary& other) const {
    if (size() != other.size()) return false;
    for (auto& [k, v] : _entries) {
        const Value* o = other.find(k);
        if (!o || !(v == *o)) return false;
    }
    return true;
}

// Value

namespace {
const std::string kEmptyString;
const Value::Data kEmptyData;
const Value::Array kEmptyArray;
const ValueDictionary kEmptyDictionary;

std::string shortestReal(double d) {
    if (std::isnan(d)) return "nan";
    if (std::isinf(d)) return d > 0 ? "inf" : "-inf";
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, d);
    return std::string(buf, r.ptr);
}

}  // namespace

// One shared null for lookups that must return a reference but found nothing. As a function-local
// static it is built on first use.
const Value& Value::null() {
    static const Value n;
    return n;
}

Value::Value(const char* s) {
    if (s) _v = std::string(s);
}

Value Value::array(std::initializer_list<Value> items) { return Value(Array(items)); }

// A repeated key keeps its first place and takes its last value: a=1, b=2, a=3 gives a=3, b=2.
Value Value::dictionary(std::initializer_list<std::pair<std::string_view, Value>> entries) {
    Dictionary d;
    for (auto& [k, v] : entries) d.set(k, v);
    return Value(std::move(d));
}

// A null pointer or zero length still gives a Data value, an empty one, not Null.
Value Value::data(const void* bytes, std::size_t length) {
    Data d;
    if (bytes && length) d.assign(static_cast<const uint8_t*>(bytes), static_cast<const uint8_t*>(bytes) + length);
    return Value(std::move(d));
}

// A Real NaN reads as true, since NaN differs from 0.0. Data, dates and containers read false even
// when they hold something.
bool Value::boolValue() const {
    switch (type()) {
        case Type::Bool: return std::get<bool>(_v);
        case Type::Integer: return std::get<int64_t>(_v) != 0;
        case Type::Real: return std::get<double>(_v) != 0.0;
        case Type::String: return NSString::boolValue(std::get<std::string>(_v));
        default: return false;
    }
}

long long Value::longLongValue() const {
    switch (type()) {
        case Type::Bool: return std::get<bool>(_v) ? 1 : 0;
        case Type::Integer: return std::get<int64_t>(_v);
        case Type::Real: return NSNumber::clampToLongLong(std::get<double>(_v));
        case Type::String: return NSString::longLongValue(std::get<std::string>(_v));
        default: return 0;
    }
}

// An Integer keeps its low 32 bits, so 4294967301 reads 5, whereas a Real of that size goes
// through longLongValue and is clamped.
int Value::intValue() const {
    switch (type()) {
        case Type::Integer:  // narrows like NSNumber's intValue
            return static_cast<int>(static_cast<uint32_t>(static_cast<uint64_t>(std::get<int64_t>(_v))));
        case Type::String: return NSString::intValue(std::get<std::string>(_v));
        default: return NSNumber::clampToInt(longLongValue());
    }
}

double Value::doubleValue() const {
    switch (type()) {
        case Type::Bool: return std::get<bool>(_v) ? 1.0 : 0.0;
        case Type::Integer: return static_cast<double>(std::get<int64_t>(_v));
        case Type::Real: return std::get<double>(_v);
        case Type::String: return NSString::doubleValue(std::get<std::string>(_v));
        default: return 0.0;
    }
}

std::string Value::stringValue() const {
    switch (type()) {
        case Type::Bool: return std::get<bool>(_v) ? "1" : "0";
        case Type::Integer: return std::to_string(std::get<int64_t>(_v));
        case Type::Real: return shortestReal(std::get<double>(_v));
        case Type::String: return std::get<std::string>(_v);
        default: return std::string();
    }
}

const std::string& Value::asString() const { return isString() ? std::get<std::string>(_v) : kEmptyString; }
const Value::Data& Value::asData() const { return isData() ? std::get<Data>(_v) : kEmptyData; }
double Value::dateValue() const { return isDate() ? std::get<Date>(_v).seconds : 0.0; }
const Value::Array& Value::asArray() const { return isArray() ? std::get<Array>(_v) : kEmptyArray; }
const ValueDictionary& Value::asDictionary() const { return isDictionary() ? std::get<Dictionary>(_v) : kEmptyDictionary; }

std::size_t Value::size() const {
    if (isArray()) return std::get<Array>(_v).size();
    if (isDictionary()) return std::get<Dictionary>(_v).size();
    return 0;
}

// A missing key and a stored null read alike here; contains tells them apart.
const Value& Value::operator[](std::string_view key) const {
    if (!isDictionary()) return null();
    const Value* v = std::get<Dictionary>(_v).find(key);
    return v ? *v : null();
}

const Value& Value::at(std::size_t index) const {
    if (!isArray()) return null();
    const Array& a = std::get<Array>(_v);
    return index < a.size() ? a[index] : null();
}

bool Value::contains(std::string_view key) const { return isDictionary() && std::get<Dictionary>(_v).contains(key); }

Value& Value::set(std::string_view key, Value value) { return mutableDictionary().set(key, std::move(value)); }

void Value::append(Value value) { mutableArray().push_back(std::move(value)); }

bool Value::erase(std::string_view key) { return isDictionary() && std::get<Dictionary>(_v).erase(key); }

// A value of another kind is replaced by an empty array and its content is lost: appending to the
// string "a" leaves an array with just the new item.
Value::Array& Value::mutableArray() {
    if (!isArray()) _v = Array();
    return std::get<Array>(_v);
}

ValueDictionary& Value::mutableDictionary() {
    if (!isDictionary()) _v = Dictionary();
    return std::get<Dictionary>(_v);
}

// true, 1 and 1.0 are equal. With a Real on either side both are compared as doubles, so
// 9007199254740993 equals 9007199254740992.0, while two integers compare exactly. NaN equals
// nothing, itself included. Other kinds must match in kind, and containers come back here for
// their elements, so [1] equals [1.0].
bool Value::operator==(const Value& other) const {
    if (isNumber() && other.isNumber()) {
        if (isReal() || other.isReal()) return doubleValue() == other.doubleValue();
        return longLongValue() == other.longLongValue();
    }
    return _v == other._v;
}

// Foundation objects

namespace {

// About the bytes a Value of the object takes (without its elements): the measure the binary property-list
// reader budgets with.
uint64_t ownCost(const NSObject* obj) {
    constexpr uint64_t kPerValue = 64;
    if (auto* s = dynamic_cast<const NSString*>(obj)) return kPerValue + s->str().size();
    if (auto* d = dynamic_cast<const NSData*>(obj)) return kPerValue + d->length();
    return kPerValue;
}

// Objects met once each, as far down as they are converted: their summed cost, and whether the graph
// holds a cycle (an object inside itself).
class GraphMeasure {
public:
    // Returns false only on a cycle. An object is kOnPath while its children are walked and kDone
    // afterwards: meeting it again as kDone is plain sharing and adds no cost, meeting it as
    // kOnPath means it contains itself.
    bool visit(const NSObject* obj, int depth) {
        if (!obj || depth > Value::kMaxDepth) return true;
        if (auto found = _state.find(obj); found != _state.end()) return found->second == kDone;
        _state.emplace(obj, kOnPath);
        distinct += ownCost(obj);
        if (auto* a = dynamic_cast<const NSArray*>(obj)) {
            for (NSObject* o : *a)
                if (!visit(o, depth + 1)) return false;
        } else if (auto* d = dynamic_cast<const NSDictionary*>(obj)) {
            for (auto& [k, v] : *d) {
                distinct += k.size();
                if (!visit(v.get(), depth + 1)) return false;
            }
        }
        // Looked up afresh, since inserts made by the recursion may have rehashed the map and
        // invalidated an iterator kept from the emplace.
        _state[obj] = kDone;
        return true;
    }
    uint64_t distinct = 0;

private:
    static constexpr uint8_t kOnPath = 1, kDone = 2;
    std::unordered_map<const NSObject*, uint8_t> _state;
};

// Builds the tree, copying a shared object at every place it is met, until the copies pass the budget.
class TreeBuilder {
public:
    explicit TreeBuilder(uint64_t budget) : _budget(budget) {}
    bool over = false;

    // Charges an object before copying it, at each place it is met, in the same units as
    // GraphMeasure. An array holding one 36-byte string three times measures 64 + 100 = 164 but
    // costs 64 + 300 = 364 here, 200 of it from sharing. Once the budget is passed, over stays set
    // and the recursion unwinds with null values, so the result must be thrown away.
    Value build(const NSObject* obj, int depth) {
        if (over || !obj || depth > Value::kMaxDepth) return Value();
        if (!spend(ownCost(obj))) return Value();
        if (auto* s = dynamic_cast<const NSString*>(obj)) return Value(s->str());
        if (auto* n = dynamic_cast<const NSNumber*>(obj)) {
            switch (n->kind()) {
                case NSNumber::Kind::Bool: return Value(n->boolValue());
                case NSNumber::Kind::Integer: return Value(static_cast<int64_t>(n->longLongValue()));
                case NSNumber::Kind::Real: return Value(n->doubleValue());
            }
        }
        if (auto* d = dynamic_cast<const NSData*>(obj)) return Value(d->vector());
        if (auto* d = dynamic_cast<const NSDate*>(obj)) return Value::date(d->timeIntervalSinceReferenceDate());
        if (auto* a = dynamic_cast<const NSArray*>(obj)) {
            Value::Array out;
            out.reserve(a->count());
            for (NSObject* o : *a) {
                out.push_back(build(o, depth + 1));
                if (over) return Value();
            }
            return Value(std::move(out));
        }
        if (auto* d = dynamic_cast<const NSDictionary*>(obj)) {
            ValueDictionary out;
            out.reserve(d->count());
            for (auto& [k, v] : *d) {
                if (!spend(k.size())) return Value();
                out.set(k, build(v.get(), depth + 1));
                if (over) return Value();
            }
            return Value(std::move(out));
        }
        return Value();
    }

private:
    bool spend(uint64_t cost) {
        _spent += cost;
        if (_spent > _budget) over = true;
        return !over;
    }
    uint64_t _budget = 0, _spent = 0;
};

// Foundation containers cannot hold nil, so a null inside one becomes NSNull, while a null at the
// top gives nil.
NSObject* toObjectImpl(const Value& v, bool inContainer) {
    switch (v.type()) {
        case Value::Type::Null: return inContainer ? NSNull::null() : nullptr;
        case Value::Type::Bool: return NSNumber::numberWithBool(v.boolValue());
        case Value::Type::Integer: return NSNumber::numberWithLongLong(v.longLongValue());
        case Value::Type::Real: return NSNumber::numberWithDouble(v.doubleValue());
        case Value::Type::String: return NSString::stringWithUTF8String(std::string_view(v.asString()));
        case Value::Type::Data: return NSData::dataWithBytes(v.asData().data(), v.asData().size());
        case Value::Type::Date: return NSDate::dateWithTimeIntervalSinceReferenceDate(v.dateValue());
        case Value::Type::Array: {
            NSMutableArray* a = NSMutableArray::arrayWithCapacity(v.size());
            for (const Value& e : v.asArray()) a->addObject(toObjectImpl(e, true));
            return a;
        }
        case Value::Type::Dictionary: {
            NSMutableDictionary* d = NSMutableDictionary::dictionaryWithCapacity(v.size());
            for (auto& [k, e] : v.asDictionary()) d->setObject(toObjectImpl(e, true), std::string_view(k));
            return d;
        }
    }
    return nullptr;
}

// Going past kMaxDepth clears ok, and the levels above then return at once. A document nested too
// deep thus fails as a whole, unlike an object graph, where the deeper part is replaced by null.
template <class J>
Value fromJSONDepth(const J& j, int depth, bool& ok) {
    if (depth > Value::kMaxDepth) {
        ok = false;
        return Value();
    }
    switch (j.type()) {
        case nlohmann::json::value_t::boolean: return Value(j.template get<bool>());
        case nlohmann::json::value_t::number_integer: return Value(j.template get<int64_t>());
        case nlohmann::json::value_t::number_unsigned: {
            uint64_t u = j.template get<uint64_t>();
            // 9223372036854775807 still fits an Integer; one more becomes a Real, with the
            // rounding that brings, instead of wrapping to a negative number.
            if (u > static_cast<uint64_t>(INT64_MAX)) return Value(static_cast<double>(u));
            return Value(static_cast<int64_t>(u));
        }
        case nlohmann::json::value_t::number_float: return Value(j.template get<double>());
        case nlohmann::json::value_t::string: return Value(j.template get_ref<const std::string&>());
        case nlohmann::json::value_t::binary: {
            const auto& b = j.get_binary();
            return Value(Value::Data(b.begin(), b.end()));
        }
        case nlohmann::json::value_t::array: {
            Value::Array out;
            out.reserve(j.size());
            for (const auto& e : j) {
                out.push_back(fromJSONDepth(e, depth + 1, ok));
                if (!ok) return Value();
            }
            return Value(std::move(out));
        }
        case nlohmann::json::value_t::object: {
            ValueDictionary out;
            out.reserve(j.size());
            for (auto it = j.begin(); it != j.end(); ++it) {
                out.set(it.key(), fromJSONDepth(it.value(), depth + 1, ok));
                if (!ok) return Value();
            }
            return Value(std::move(out));
        }
        default: return Value();
    }
}

// J decides the key order: nlohmann::json sorts object keys, ordered_json keeps them as inserted.
// Data and dates do not survive a round trip as such; they read back as a string and a number.
template <class J>
J toJSONImpl(const Value& v) {
    switch (v.type()) {
        case Value::Type::Null: return J();
        case Value::Type::Bool: return J(v.boolValue());
        case Value::Type::Integer: return J(static_cast<int64_t>(v.longLongValue()));
        case Value::Type::Real: {
            double d = v.doubleValue();
            return std::isfinite(d) ? J(d) : J();
        }
        case Value::Type::String: return J(v.asString());
        case Value::Type::Data: return J(ccEncodeBase64(v.asData().data(), v.asData().size()));
        case Value::Type::Date: return J(v.dateValue());
        case Value::Type::Array: {
            J a = J::array();
            for (const Value& e : v.asArray()) a.push_back(toJSONImpl<J>(e));
            return a;
        }
        case Value::Type::Dictionary: {
            J o = J::object();
            for (auto& [k, e] : v.asDictionary()) o[k] = toJSONImpl<J>(e);
            return o;
        }
    }
    return J();
}
}  // namespace

Value Value::fromObject(const NSObject* obj, bool* ok) {
    if (ok) *ok = true;
    auto refuse = [&](const char* why) {
        if (ok) *ok = false;
        platform::systemLog(std::string("Value: an object graph ") + why + " is not converted");
        return Value();
    };
    // A keyed archive shares an object between the places that name it; a Value is a tree and holds a copy
    // at each. A few kilobytes of shared arrays nested 30 deep would copy out to gigabytes: the copies may
    // add at most kMaxSharedCopyBytes to what the objects themselves take.
    GraphMeasure measure;
    // Has to run first, because the budget needs the measured cost. Without sharing, building
    // spends just what was measured, so the allowance is used up by repeated copies alone.
    if (!measure.visit(obj, 0)) return refuse("that holds itself");
    TreeBuilder builder(measure.distinct + kMaxSharedCopyBytes);
    Value out = builder.build(obj, 0);
    if (builder.over) return refuse("whose shared parts copy out past the size limit");
    return out;
}

NSObject* Value::toObject() const { return toObjectImpl(*this, false); }

Value Value::fromJSON(const nlohmann::json& j) {
    bool ok = true;
    Value v = fromJSONDepth(j, 0, ok);
    return ok ? v : Value();
}

Value Value::fromJSON(const nlohmann::ordered_json& j) {
    bool ok = true;
    Value v = fromJSONDepth(j, 0, ok);
    return ok ? v : Value();
}

// Scans the text for nesting, parses it, then converts it; failure at any step gives a null Value.
// The JSON text null gives one too, but with *ok true, so *ok is the way to tell them apart.
Value Value::fromJSONString(std::string_view text, bool* ok) {
    bool good = false;
    Value out;
    try {
        // Reject absurd nesting before the parser builds it.
        int depth = 0, maxDepth = 0;
        // Brackets inside strings are not nesting, so the scan follows quotes and backslash
        // escapes: in ["[\"["] the depth reaches only 1.
        bool inString = false, escaped = false;
        for (char c : text) {
            if (inString) {
                if (escaped) escaped = false;
                else if (c == '\\') escaped = true;
                else if (c == '"') inString = false;
            } else if (c == '"') {
                inString = true;
            } else if (c == '[' || c == '{') {
                maxDepth = std::max(maxDepth, ++depth);
            } else if (c == ']' || c == '}') {
                // Unbalanced closers can take this below zero, which does not matter: the parser
                // fails at the first closer without an opener.
                --depth;
            }
        }
        if (maxDepth <= kMaxDepth) {
            // ordered_json keeps the keys in file order.
            auto j = nlohmann::ordered_json::parse(text.begin(), text.end(), nullptr, false);
            // With exceptions switched off in the call, the parser answers bad text with a
            // discarded value.
            if (!j.is_discarded()) {
                good = true;
                out = fromJSONDepth(j, 0, good);
                if (!good) out = Value();
            }
        }
    } catch (...) {
        good = false;
        out = Value();
    }
    if (ok) *ok = good;
    return out;
}

nlohmann::json Value::toJSON() const { return toJSONImpl<nlohmann::json>(*this); }

nlohmann::ordered_json Value::toOrderedJSON() const { return toJSONImpl<nlohmann::ordered_json>(*this); }

// If anything throws, the result is an empty string, which is not valid JSON and so differs from
// the text of any value.
std::string Value::toJSONString(int indent) const {
    try {
        return toOrderedJSON().dump(indent, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
    } catch (...) {
        return std::string();
    }
}

// The date form marks a date only at the top; one inside a container prints as bare seconds.
void PrintTo(const Value& value, std::ostream* os) {
    if (value.isDate()) *os << "date(" << value.dateValue() << ")";
    else *os << value.toJSONString();
}
