// One value type for property lists, JSON and user info: null, bool, integer, real, string, data,
// date, array or (string-keyed, insertion-ordered) dictionary, with Foundation's conversions.
//
// Usage:
//   Value v = Value::fromJSONString(R"({"lives": "3", "speed": 1.5})");   // null Value on bad JSON
//   v["lives"].intValue();       // 3 ("12abc" reads 12, "abc" reads 0)
//   v["missing"].boolValue();    // NO: a missing key reads as a null Value (0, NO, "")
//   Value d = Value::dictionary(); d.set("k", 1); d.set("list", Value::array({1, "two"}));
//   NSObject* o = d.toObject();  // autoreleased NSMutableDictionary
// Reading with [] never inserts; write with set / append / mutableArray / mutableDictionary.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iosfwd>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include <nlohmann/json_fwd.hpp>

class NSObject;
class Value;

// A dictionary of Values keyed by string, iterated in insertion order; replacing a value keeps its place.
// Each key is stored once, in its entry. A small dictionary is searched in order; from kIndexedFrom
// entries on, an open-addressing table of entry positions finds a key with one hash. Property lists hold
// thousands of small dictionaries, so the per-entry cost is what a level's data costs in memory.
class ValueDictionary {
public:
    using Entry = std::pair<std::string, Value>;
    // The size from which lookups go through the position table rather than a scan.
    static constexpr std::size_t kIndexedFrom = 9;

    // (Bodies that need the complete Value follow its definition.)
    std::size_t size() const;
    bool empty() const;
    bool contains(std::string_view key) const { return find(key) != nullptr; }
    const Value* find(std::string_view key) const;
    Value* find(std::string_view key);
    Value& set(std::string_view key, Value value);
    bool erase(std::string_view key);
    void clear();
    // Room for `count` entries without moving them again (a reader that knows the count calls it first).
    void reserve(std::size_t count);

    std::vector<Entry>::const_iterator begin() const;
    std::vector<Entry>::const_iterator end() const;
    const std::vector<Entry>& entries() const { return _entries; }

    // Same keys with equal values, whatever their order.
    bool operator==(const ValueDictionary& other) const;

private:
    static constexpr std::size_t kAbsent = static_cast<std::size_t>(-1);
    std::size_t positionOf(std::string_view key) const;
    // Makes the position table fit `count` entries at most half full (none below kIndexedFrom) and fills it.
    void reindex(std::size_t count);
    void placeInTable(std::size_t position);

    std::vector<Entry> _entries;
    std::vector<uint32_t> _table;  // 0: empty slot; otherwise an entry's position + 1
};

class Value {
public:
    enum class Type { Null, Bool, Integer, Real, String, Data, Date, Array, Dictionary };
    using Data = std::vector<uint8_t>;
    using Array = std::vector<Value>;
    using Dictionary = ValueDictionary;
    // Seconds since 2001-01-01 00:00:00 UTC.
    struct Date {
        double seconds = 0.0;
        bool operator==(const Date& o) const { return seconds == o.seconds; }
    };

    Value() = default;
    Value(std::nullptr_t) {}
    Value(bool b) : _v(b) {}
    template <class T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>, int> = 0>
    Value(T i) : _v(static_cast<int64_t>(i)) {}
    Value(double d) : _v(d) {}
    Value(float f) : _v(static_cast<double>(f)) {}
    Value(const char* s);
    Value(std::string s) : _v(std::move(s)) {}
    Value(std::string_view s) : _v(std::string(s)) {}
    Value(Data d) : _v(std::move(d)) {}
    Value(Date d) : _v(d) {}
    Value(Array a) : _v(std::move(a)) {}
    Value(Dictionary d) : _v(std::move(d)) {}
    // No implicit conversion of other pointers (an NSObject* would otherwise become a bool).
    Value(const void*) = delete;

    static Value array(std::initializer_list<Value> items = {});
    static Value dictionary(std::initializer_list<std::pair<std::string_view, Value>> entries = {});
    static Value data(const void* bytes, std::size_t length);
    static Value date(double secondsSinceReferenceDate) { return Value(Date{secondsSinceReferenceDate}); }

    Type type() const { return static_cast<Type>(_v.index()); }
    bool isNull() const { return type() == Type::Null; }
    bool isBool() const { return type() == Type::Bool; }
    bool isInteger() const { return type() == Type::Integer; }
    bool isReal() const { return type() == Type::Real; }
    bool isNumber() const { return isBool() || isInteger() || isReal(); }
    bool isString() const { return type() == Type::String; }
    bool isData() const { return type() == Type::Data; }
    bool isDate() const { return type() == Type::Date; }
    bool isArray() const { return type() == Type::Array; }
    bool isDictionary() const { return type() == Type::Dictionary; }

    // Foundation's conversions: numbers convert among themselves, strings are read as numbers
    // ("12abc" → 12), everything else reads 0 / NO.
    bool boolValue() const;
    int intValue() const;
    long integerValue() const { return static_cast<long>(longLongValue()); }
    long long longLongValue() const;
    unsigned int unsignedIntValue() const { return static_cast<unsigned int>(longLongValue()); }
    float floatValue() const { return static_cast<float>(doubleValue()); }
    double doubleValue() const;
    // A string as is; a number as text (YES as "1"); null and containers as "".
    std::string stringValue() const;
    // The string itself without conversion ("" when not a string).
    const std::string& asString() const;
    const Data& asData() const;
    double dateValue() const;  // seconds since the reference date; 0 when not a date
    const Array& asArray() const;
    const Dictionary& asDictionary() const;

    // Element or entry count (0 for the other kinds).
    std::size_t size() const;
    // Reading never inserts: a missing key, a bad index or a wrong kind answer a null Value.
    const Value& operator[](std::string_view key) const;
    const Value& operator[](const char* key) const { return (*this)[std::string_view(key ? key : "")]; }
    const Value& operator[](const std::string& key) const { return (*this)[std::string_view(key)]; }
    template <class T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>, int> = 0>
    const Value& operator[](T index) const {
        return index < 0 ? null() : at(static_cast<std::size_t>(index));
    }
    const Value& at(std::size_t index) const;
    bool contains(std::string_view key) const;

    // Writing turns the value into a dictionary / array first when it is of another kind.
    Value& set(std::string_view key, Value value);
    void append(Value value);
    bool erase(std::string_view key);
    Array& mutableArray();
    Dictionary& mutableDictionary();

    // Deep equality; numbers (bool, integer, real) compare by numeric value.
    bool operator==(const Value& other) const;
    bool operator!=(const Value& other) const { return !(*this == other); }

    // Foundation objects: NSNull and nil give null, unknown classes give null; nesting deeper than kMaxDepth
    // is cut off. An object the graph holds at several places is copied to each (a Value is a tree): a graph
    // whose copies would take more than kMaxSharedCopyBytes beyond its objects, or that holds a cycle, is
    // refused with a log line and gives null, with *ok false.
    static Value fromObject(const NSObject* obj, bool* ok = nullptr);
    static constexpr uint64_t kMaxSharedCopyBytes = 32u << 20;
    // An autoreleased object (NSMutableArray / NSMutableDictionary for containers, NSNull inside
    // them for null); a null Value gives nil.
    NSObject* toObject() const;

    // JSON. Parse errors answer a null Value and set *ok to false; nothing throws. Data is written as
    // base64 text and dates as seconds since the reference date; reals that are not finite as null.
    static Value fromJSON(const nlohmann::json& j);
    static Value fromJSON(const nlohmann::ordered_json& j);
    static Value fromJSONString(std::string_view text, bool* ok = nullptr);
    nlohmann::json toJSON() const;
    nlohmann::ordered_json toOrderedJSON() const;
    // Compact when indent < 0; invalid UTF-8 is replaced, never thrown.
    std::string toJSONString(int indent = -1) const;

    // Nesting deeper than this is cut off when converting from outside data.
    static constexpr int kMaxDepth = 512;

    static const Value& null();

private:
    std::variant<std::monostate, bool, int64_t, double, std::string, Data, Date, Array, Dictionary> _v;
};

inline std::size_t ValueDictionary::size() const { return _entries.size(); }
inline bool ValueDictionary::empty() const { return _entries.empty(); }

// Test and log output: the value as JSON (data as base64, dates as seconds).
void PrintTo(const Value& value, std::ostream* os);
