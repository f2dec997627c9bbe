/*
 * Turns property-list bytes into Value trees and back, with file and object forms built on top.
 * Reading splits on the first bytes: binary lists go through BinaryReader, which measures the
 * whole tree before building it, and anything else must pass XmlNestingGuard before libplist
 * parses it and toValue converts the nodes. Writing goes the other way, from toNode to a libplist
 * tree to encoded bytes. Success travels in a separate ok flag, since a null Value can mean
 * failure. Two further functions inspect a binary list's trailer and object table without building
 * values.
 */
#include "support/PropertyList.h"

#include <plist/plist.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "platform/FileRead.h"
#include "support/Foundation.h"

namespace {

// ---- Checks before libplist sees the bytes ----------------------------------------------------

uint64_t readBE(const uint8_t* p, unsigned n) {
    // Big-endian: bytes 01 02 give 258. Beyond eight bytes the leading ones are shifted out, so
    // the last eight remain.
    uint64_t v = 0;
    for (unsigned i = 0; i < n; ++i) v = (v << 8) | p[i];
    return v;
}

// Reads a length at `pos` of a binary list (bytes before `end`): the marker's low nibble, or the integer
// object that follows when it is 0xF.
bool binaryLength(const uint8_t* d, std::size_t end, std::size_t& pos, uint8_t marker, uint64_t& len) {
    len = marker & 0x0F;
    if (len != 0x0F) return true;
    if (pos >= end) return false;
    const uint8_t m = d[pos++];
    // The length must be an integer object of 1, 2, 4 or 8 bytes, so markers 0x10 to 0x13. For a
    // string starting 5F 10 14, the nibble 0xF leads here, one byte is read, len becomes 20 and
    // pos ends on the first character.
    if ((m & 0xF0) != 0x10 || (m & 0x0F) > 3) return false;
    const unsigned bytes = 1u << (m & 0x0F);
    // Compared by subtraction, after checking that bytes is no larger than end, so that neither
    // side can wrap around.
    if (bytes > end || pos > end - bytes) return false;
    len = readBE(d + pos, bytes);
    pos += bytes;
    return true;
}

// Reads a binary plist ourselves rather than through libplist, which copies a shared object at every
// reference (exponential on hostile input) and misreads negative fractional dates. Checks structure,
// cycles, nesting (Value::kMaxDepth) and the size of the expanded tree.
class BinaryReader {
public:
    // Only the pointer is kept, so the bytes must outlive the reader.
    BinaryReader(const uint8_t* d, std::size_t n) : _d(d), _n(n) {}

    bool run(Value& out) {
        // Eight header bytes and the 32-byte trailer are the least a list can have; the trailer
        // reads below depend on this.
        if (_n < 8 + 32 || std::memcmp(_d, "bplist00", 8) != 0) return false;
        const uint8_t* t = _d + _n - 32;
        _offsetSize = t[6];
        _refSize = t[7];
        uint64_t count = readBE(t + 8, 8), top = readBE(t + 16, 8), tableOffset = readBE(t + 24, 8);
        if (_offsetSize < 1 || _offsetSize > 8 || _refSize < 1 || _refSize > 8) return false;
        std::size_t end = _n - 32;
        if (count == 0 || top >= count || tableOffset < 8 || tableOffset > end) return false;
        // Dividing avoids overflow in count * _offsetSize. It also ties the resize below to the
        // real input size, so a huge claimed count allocates nothing.
        if (count > (end - tableOffset) / _offsetSize) return false;
        _tableEnd = static_cast<std::size_t>(tableOffset);
        _offsets.resize(static_cast<std::size_t>(count));
        for (std::size_t i = 0; i < _offsets.size(); ++i) {
            uint64_t o = readBE(_d + tableOffset + i * _offsetSize, _offsetSize);
            // An object has to start after the header and before the offset table, which
            // guarantees that its marker byte can be read.
            if (o < 8 || o >= tableOffset) return false;
            _offsets[i] = static_cast<std::size_t>(o);
        }
        // About the bytes of the Values built: any list without shared references fits (each object
        // costs at most 64 per input byte); sharing may add up to 32 MB more.
        _budget = 32u * 1024 * 1024 + 64 * static_cast<uint64_t>(_n);
        // The first pass measures and the second builds, both through visit so that they walk the
        // same way. State, weights and total start afresh each time, but _uses survives from the
        // measuring pass because the building pass needs it to know which objects to keep.
        for (bool build : {false, true}) {
            _build = build;
            _state.assign(_offsets.size(), 0);
            _weight.assign(_offsets.size(), 0);
            if (build) _done.resize(_offsets.size());
            else _uses.assign(_offsets.size(), 0);
            _total = 0;
            // Takes the measuring pass's placeholder results, so out stays untouched if that pass
            // refuses the list.
            Value scratch;
            if (!visit(static_cast<std::size_t>(top), 0, build ? out : scratch)) return false;
        }
        return true;
    }

private:
    // Reads a length: the low nibble, or an integer object that follows when it is 0xF.
    bool length(std::size_t& pos, uint8_t marker, uint64_t& len) const { return binaryLength(_d, _tableEnd, pos, marker, len); }

    // The size is tested first so that the subtraction cannot go below zero.
    bool fits(std::size_t pos, uint64_t bytes) const { return bytes <= _tableEnd && pos <= _tableEnd - bytes; }

    // Big-endian UTF-16 to UTF-8; unpaired surrogates become U+FFFD.
    static std::string utf16(const uint8_t* p, std::size_t units) {
        std::string out;
        out.reserve(units * 2);
        auto put = [&](uint32_t c) {
            if (c < 0x80) out += static_cast<char>(c);
            else if (c < 0x800) { out += static_cast<char>(0xC0 | (c >> 6)); out += static_cast<char>(0x80 | (c & 63)); }
            else if (c < 0x10000) {
                out += static_cast<char>(0xE0 | (c >> 12));
                out += static_cast<char>(0x80 | ((c >> 6) & 63));
                out += static_cast<char>(0x80 | (c & 63));
            } else {
                out += static_cast<char>(0xF0 | (c >> 18));
                out += static_cast<char>(0x80 | ((c >> 12) & 63));
                out += static_cast<char>(0x80 | ((c >> 6) & 63));
                out += static_cast<char>(0x80 | (c & 63));
            }
        };
        for (std::size_t i = 0; i < units; ++i) {
            // Units are assembled byte by byte, so neither alignment nor the machine's byte order
            // matters. The pair D83C DF4E gives 0x10000 + 0xF000 + 0x34E, which is U+1F34E, and
            // the extra ++i steps over its second half.
            uint32_t c = (static_cast<uint32_t>(p[2 * i]) << 8) | p[2 * i + 1];
            if (c >= 0xD800 && c <= 0xDBFF && i + 1 < units) {
                uint32_t c2 = (static_cast<uint32_t>(p[2 * i + 2]) << 8) | p[2 * i + 3];
                if (c2 >= 0xDC00 && c2 <= 0xDFFF) {
                    put(0x10000 + ((c - 0xD800) << 10) + (c2 - 0xDC00));
                    ++i;
                    continue;
                }
            }
            put(c >= 0xD800 && c <= 0xDFFF ? 0xFFFD : c);
        }
        return out;
    }

    static double real(const uint8_t* p, unsigned bytes) {
        uint64_t bits = readBE(p, bytes);
        if (bytes == 4) {
            // The bits are copied rather than converted: 3F C0 00 00 becomes the float 1.5.
            // Callers pass only 4 or 8 bytes.
            uint32_t b32 = static_cast<uint32_t>(bits);
            float f;
            std::memcpy(&f, &b32, 4);
            return f;
        }
        double d;
        std::memcpy(&d, &bits, 8);
        return d;
    }

    // Measures (building nothing) when `_build` is false, so hostile lists are refused before any
    // Value is made; builds once the measure passed.
    bool visit(std::size_t index, int depth, Value& out) {
        if (depth > Value::kMaxDepth) return false;
        // Counts before the state checks, so that references to a finished object are included. It
        // stops at 2 because only "more than one" matters, and a byte would otherwise wrap.
        if (!_build && _uses[index] < 2) ++_uses[index];
        if (_state[index] == 1) return false;  // a cycle
        if (_state[index] == 2) {
            // A shared object: the tree gets another copy, which counts against the budget.
            _total += _weight[index];
            if (_total > _budget) return false;
            if (_build) {
                // Already filled: a second arrival while building means that measuring saw two
                // references as well.
                out = _done[index];
            } else {
                uint8_t kind = _d[_offsets[index]] >> 4;
                out = (kind == 0x5 || kind == 0x6) ? Value("") : Value();  // what the key check needs
            }
            return true;
        }
        // States are 0 for not visited, 1 for in progress and 2 for finished. Meeting a 1 again
        // means that the object contains itself.
        _state[index] = 1;
        uint64_t before = _total;
        std::size_t pos = _offsets[index];
        uint8_t marker = _d[pos++];
        uint8_t low = marker & 0x0F;
        uint64_t len = 0;
        // A flat charge for each object, including those without content. An array of three
        // integers therefore weighs 256.
        _total += 64;
        switch (marker >> 4) {
            case 0x0:
                if (marker == 0x08 || marker == 0x09) out = Value(marker == 0x09);
                else if (marker == 0x00 || marker == 0x0F) out = Value();
                else return false;
                break;
            case 0x1: {
                if (low > 4 || !fits(pos, 1u << low)) return false;
                // 16-byte integers keep their low 64 bits; 8-byte ones are signed.
                unsigned bytes = 1u << low;
                // For 16 bytes the first eight are skipped. Shorter integers are not
                // sign-extended: a single FF reads as 255, while eight of them read as -1.
                uint64_t v = readBE(_d + pos + (bytes > 8 ? bytes - 8 : 0), bytes > 8 ? 8 : bytes);
                out = Value(static_cast<int64_t>(v));
                break;
            }
            case 0x2:
                if (low < 2 || low > 3 || !fits(pos, 1u << low)) return false;
                out = Value(real(_d + pos, 1u << low));
                break;
            case 0x3:
                if (marker != 0x33 || !fits(pos, 8)) return false;
                out = Value::date(real(_d + pos, 8));
                break;
            case 0x4:
                if (!length(pos, marker, len) || !fits(pos, len)) return false;
                // Charged and checked before the content is copied, in both passes.
                _total += len;
                if (_total > _budget) return false;
                if (_build) out = Value::data(_d + pos, static_cast<std::size_t>(len));
                break;
            case 0x5:
                if (!length(pos, marker, len) || !fits(pos, len)) return false;
                _total += len;
                if (_total > _budget) return false;
                if (_build) out = Value(std::string(reinterpret_cast<const char*>(_d + pos), static_cast<std::size_t>(len)));
                else out = Value("");  // keys are checked to be strings
                break;
            case 0x6:
                // Bounding len by half the data first keeps len * 2 from overflowing. The charge
                // below is len * 3 because one unit can take up to three UTF-8 bytes.
                if (!length(pos, marker, len) || len > _tableEnd / 2 || !fits(pos, len * 2)) return false;
                _total += len * 3;
                if (_total > _budget) return false;
                if (_build) out = Value(utf16(_d + pos, static_cast<std::size_t>(len)));
                else out = Value("");
                break;
            case 0x8:
                if (!fits(pos, low + 1u)) return false;
                // A UID has no Value type of its own, so it becomes a dictionary with this single
                // key; toNode recognises the same form when writing.
                if (_build) out = Value::dictionary({{"CF$UID", Value(static_cast<int64_t>(readBE(_d + pos, low + 1u)))}});
                break;
            case 0xA:
            case 0xD: {
                if (!length(pos, marker, len)) return false;
                bool dict = (marker >> 4) == 0xD;
                uint64_t refs = dict ? len * 2 : len;
                // The check on len comes first because refs may already have wrapped for a huge
                // len. The division does the same for refs * _refSize.
                if (len > _tableEnd || refs > _tableEnd / _refSize || !fits(pos, refs * _refSize)) return false;
                auto ref = [&](uint64_t i) { return readBE(_d + pos + i * _refSize, _refSize); };
                if (dict) {
                    ValueDictionary d;
                    for (uint64_t i = 0; i < len; ++i) {
                        // All key references come first, then all values: with two pairs the order
                        // is k0 k1 v0 v1, so pair 1 uses references 1 and 3.
                        uint64_t k = ref(i), v = ref(len + i);
                        if (k >= _offsets.size() || v >= _offsets.size()) return false;
                        Value key, value;
                        // Also works while measuring, since strings then yield an empty string and
                        // other kinds never yield one.
                        if (!visit(static_cast<std::size_t>(k), depth + 1, key) || !key.isString()) return false;
                        if (!visit(static_cast<std::size_t>(v), depth + 1, value)) return false;
                        if (_build) d.set(key.asString(), std::move(value));
                    }
                    if (_build) out = Value(std::move(d));
                } else {
                    Value::Array a;
                    if (_build) a.reserve(static_cast<std::size_t>(len));
                    for (uint64_t i = 0; i < len; ++i) {
                        uint64_t r = ref(i);
                        if (r >= _offsets.size()) return false;
                        Value e;
                        if (!visit(static_cast<std::size_t>(r), depth + 1, e)) return false;
                        if (_build) a.push_back(std::move(e));
                    }
                    if (_build) out = Value(std::move(a));
                }
                break;
            }
            default:
                return false;  // sets and unknown kinds
        }
        if (_total > _budget) return false;
        _state[index] = 2;
        // Everything added since entry, children included, which is what one more reference to
        // this object will cost.
        _weight[index] = _total - before;
        if (_build && _uses[index] > 1) _done[index] = out;  // kept only for the later references
        return true;
    }

    const uint8_t* _d;
    std::size_t _n;
    // Where the offset table begins, which is the exclusive end of the object data; objects may
    // not reach past it.
    std::size_t _tableEnd = 0;
    unsigned _offsetSize = 0, _refSize = 0;
    std::vector<std::size_t> _offsets;
    std::vector<uint8_t> _state;
    std::vector<uint64_t> _weight;
    std::vector<Value> _done;
    std::vector<uint8_t> _uses;  // references seen while measuring (1 or "more")
    uint64_t _budget = 0, _total = 0;
    bool _build = false;
};

// libplist's XML reader recurses once per <array> or <dict> level; refuse deep documents before it runs.
// The scan skips what the reader skips, the way it skips it: comments up to the first "-->", CDATA up to
// the first "]]>", processing instructions, the DOCTYPE and tags up to a ">" outside quotes. Where a
// reader that honoured quotes and one that did not would end a construct at different places, where a
// construct never ends, and for anything else it cannot judge (a "<" inside markup, an internal DTD
// subset, other "<!" forms, a closing tag with nothing open), the document is refused.
class XmlNestingGuard {
public:
    // Borrows the bytes, like BinaryReader, and never changes them.
    XmlNestingGuard(const uint8_t* d, std::size_t n) : _d(d), _n(n) {}

    bool ok() {
        int depth = 0;
        for (std::size_t i = 0; i < _n; ++i) {
            if (_d[i] != '<') continue;
            std::size_t end = 0;
            if (at(i, "<!--")) {
                if (!find(i + 4, "-->", end)) return false;
                // The loop adds one more, so i is left on the last character of the construct; the
                // other branches do the same.
                i = end + 2;
            } else if (at(i, "<![CDATA[")) {
                if (!find(i + 9, "]]>", end)) return false;
                i = end + 2;
            } else if (at(i, "<?")) {
                if (!markupEnd(i + 2, "?>", end)) return false;
                i = end + 1;
            } else if (at(i, "<!DOCTYPE")) {
                if (!markupEnd(i + 9, ">", end)) return false;
                for (std::size_t k = i; k < end; ++k)
                    if (_d[k] == '[') return false;  // an internal subset
                i = end;
            } else if (at(i, "<!")) {
                return false;
            } else {
                if (!markupEnd(i + 1, ">", end)) return false;
                // In range because markupEnd has just found a ">" at or after this position.
                const bool closing = _d[i + 1] == '/';
                if (named(i + (closing ? 2 : 1), "array") || named(i + (closing ? 2 : 1), "dict")) {
                    if (closing) {
                        if (--depth < 0) return false;
                    } else if (_d[end - 1] != '/' && ++depth > Value::kMaxDepth) {
                        return false;
                    }
                }
                i = end;
            }
        }
        // Levels still open at the end are accepted; only the depth is judged here, not whether
        // the document is complete.
        return true;
    }

private:
    bool at(std::size_t i, const char* text) const {
        // Needs i to be no greater than _n, or the subtraction would wrap.
        const std::size_t len = std::strlen(text);
        return len <= _n - i && std::memcmp(_d + i, text, len) == 0;
    }
    // The first occurrence of `text` at or after `from`.
    bool find(std::size_t from, const char* text, std::size_t& pos) const {
        for (std::size_t k = from; k < _n; ++k)
            if (at(k, text)) {
                pos = k;
                return true;
            }
        return false;
    }
    // The end of a construct whose reader honours quotes: only judged when the first `text` is also the
    // first one outside quotes, whether the reader honours double quotes, single quotes or both.
    bool markupEnd(std::size_t from, const char* text, std::size_t& pos) const {
        if (!find(from, text, pos)) return false;
        for (std::size_t k = from; k < pos; ++k)
            if (_d[k] == '<') return false;  // where one reader would see a new tag, another a quoted one
        // Plays the three kinds of reader in turn. In <a x=">"> the first ">" lies inside double
        // quotes, so the first round ends with a quote still open and the tag is refused; <a
        // x="1"> passes all three.
        for (const char* quotes : {"\"", "'", "\"'"}) {
            char open = 0;
            for (std::size_t k = from; k < pos; ++k) {
                const char c = static_cast<char>(_d[k]);
                if (open) {
                    if (c == open) open = 0;
                } else if (c != 0 && std::strchr(quotes, c)) {
                    open = c;
                }
            }
            if (open) return false;
        }
        return true;
    }
    // A tag name: `name` followed by the end of the name.
    bool named(std::size_t i, const char* name) const {
        const std::size_t len = std::strlen(name);
        // Uses >= so that one byte is left for the character after the name. That character
        // decides: <dictionary> is not taken for dict because an "i" follows.
        if (len >= _n - std::min(i, _n) || std::memcmp(_d + i, name, len) != 0) return false;
        const uint8_t c = _d[i + len];
        return c == '>' || c == '/' || c == ' ' || c == '\t' || c == '\r' || c == '\n';
    }

    const uint8_t* _d;
    std::size_t _n;
};

// ---- libplist nodes <-> Value ------------------------------------------------------------------

struct PlistFree {
    // Frees the whole tree, so it is meant for roots only; child nodes belong to their parent.
    void operator()(void* p) const { if (p) plist_free(static_cast<plist_t>(p)); }
};
using PlistPtr = std::unique_ptr<void, PlistFree>;

Value toValue(plist_t node, int depth) {
    // Too deep gives null instead of an error. XML input has already been limited by
    // XmlNestingGuard, so this is a backstop for the recursion.
    if (!node || depth > Value::kMaxDepth) return Value();
    switch (plist_get_node_type(node)) {
        case PLIST_BOOLEAN: {
            uint8_t b = 0;
            plist_get_bool_val(node, &b);
            return Value(b != 0);
        }
        case PLIST_UINT: {
            // libplist has only unsigned integers; negative values come back two's complement.
            uint64_t u = 0;
            plist_get_uint_val(node, &u);
            // The cast restores the sign: a stored -1 comes back as the largest uint64_t and turns
            // into -1 again.
            return Value(static_cast<int64_t>(u));
        }
        case PLIST_REAL: {
            double d = 0;
            plist_get_real_val(node, &d);
            return Value(d);
        }
        case PLIST_STRING: {
            uint64_t len = 0;
            const char* s = plist_get_string_ptr(node, &len);
            return Value(std::string(s ? s : "", s ? static_cast<std::size_t>(len) : 0));
        }
        case PLIST_DATA: {
            uint64_t len = 0;
            const char* p = plist_get_data_ptr(node, &len);
            return Value::data(p, p ? static_cast<std::size_t>(len) : 0);
        }
        case PLIST_DATE: {
            int32_t sec = 0, usec = 0;
            plist_get_date_val(node, &sec, &usec);
            return Value::date(static_cast<double>(sec) + static_cast<double>(usec) / 1e6);
        }
        case PLIST_UID: {
            uint64_t u = 0;
            plist_get_uid_val(node, &u);
            return Value::dictionary({{"CF$UID", Value(static_cast<int64_t>(u))}});
        }
        case PLIST_ARRAY: {
            Value::Array out;
            uint32_t n = plist_array_get_size(node);
            out.reserve(n);
            plist_array_iter it = nullptr;
            plist_array_new_iter(node, &it);
            for (;;) {
                plist_t item = nullptr;
                plist_array_next_item(node, it, &item);
                // A null item is the only sign that the iteration has ended.
                if (!item) break;
                out.push_back(toValue(item, depth + 1));
            }
            // libplist allocates the iterator and leaves it to the caller to free, as it does with
            // each dictionary key below.
            std::free(it);
            return Value(std::move(out));
        }
        case PLIST_DICT: {
            ValueDictionary out;
            plist_dict_iter it = nullptr;
            plist_dict_new_iter(node, &it);
            for (;;) {
                char* key = nullptr;
                plist_t item = nullptr;
                plist_dict_next_item(node, it, &key, &item);
                if (!item) {
                    std::free(key);
                    break;
                }
                if (key) out.set(key, toValue(item, depth + 1));
                std::free(key);
            }
            std::free(it);
            return Value(std::move(out));
        }
        default:
            return Value();
    }
}

// Replaces invalid UTF-8 sequences with U+FFFD (libplist's UTF-16 conversion expects valid text) and
// cuts at an embedded NUL, which a plist string cannot carry.
std::string validUtf8(const std::string& s) {
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size();) {
        if (s[i] == 0) break;
        const std::size_t len = NSString::utf8SequenceLength(s, i);
        if (len > 0) {
            out.append(s, i, len);
            i += len;
        } else {
            // Replaces one byte and tries again at the next, so a bad three-byte sequence can give
            // up to three replacement characters.
            out += "\xEF\xBF\xBD";
            ++i;
        }
    }
    return out;
}

plist_t toNode(const Value& v, int depth) {
    // Null is the failure answer and spreads upwards: one null value, or one branch that is too
    // deep, makes the whole conversion fail instead of being dropped. A node that is returned
    // belongs to the caller.
    if (depth > Value::kMaxDepth) return nullptr;
    switch (v.type()) {
        case Value::Type::Null: return nullptr;
        case Value::Type::Bool: return plist_new_bool(v.boolValue() ? 1 : 0);
        case Value::Type::Integer: return plist_new_uint(static_cast<uint64_t>(v.longLongValue()));
        case Value::Type::Real: return plist_new_real(v.doubleValue());
        case Value::Type::String: return plist_new_string(validUtf8(v.asString()).c_str());
        case Value::Type::Data: {
            const auto& d = v.asData();
            return plist_new_data(reinterpret_cast<const char*>(d.data()), d.size());
        }
        case Value::Type::Date: {
            // libplist keeps whole seconds as int32 plus microseconds.
            double t = v.dateValue();
            // Infinities and NaN have no whole-second form, and converting them to an integer
            // would be undefined, so they are stored as 0.
            if (!std::isfinite(t)) t = 0;
            t = std::fmax(std::fmin(t, static_cast<double>(INT32_MAX)), static_cast<double>(INT32_MIN));
            // Rounding down keeps the microseconds from going negative: -0.25 becomes second -1
            // plus 750000.
            double sec = std::floor(t);
            int32_t usec = static_cast<int32_t>(std::lround((t - sec) * 1e6));
            int32_t isec = static_cast<int32_t>(sec);
            // Rounding can produce a full second: 1.9999999 gives second 1 and 1000000
            // microseconds, which carries over to second 2 and 0.
            if (usec >= 1000000 && isec < INT32_MAX) { usec -= 1000000; ++isec; }
            if (usec >= 1000000) usec = 999999;
            return plist_new_date(isec, usec);
        }
        case Value::Type::Array: {
            plist_t a = plist_new_array();
            for (const Value& e : v.asArray()) {
                plist_t n = toNode(e, depth + 1);
                // The array already owns the elements appended so far, so freeing it releases them
                // too.
                if (!n) { plist_free(a); return nullptr; }
                // Ownership of n passes to the array, so it must not be freed separately
                // afterwards.
                plist_array_append_item(a, n);
            }
            return a;
        }
        case Value::Type::Dictionary: {
            const auto& d = v.asDictionary();
            // Turns the one-key form back into a real UID. A negative number or one above
            // UINT32_MAX does not qualify and is written as an ordinary dictionary.
            if (d.size() == 1 && d.entries()[0].first == "CF$UID" && d.entries()[0].second.isInteger()) {
                int64_t uid = d.entries()[0].second.longLongValue();
                if (uid >= 0 && uid <= UINT32_MAX) return plist_new_uid(static_cast<uint64_t>(uid));
            }
            plist_t out = plist_new_dict();
            for (auto& [k, e] : d) {
                plist_t n = toNode(e, depth + 1);
                if (!n) { plist_free(out); return nullptr; }
                plist_dict_set_item(out, validUtf8(k).c_str(), n);
            }
            return out;
        }
    }
    return nullptr;
}

}  // namespace

Value PropertyList::read(const void* bytes, std::size_t length, bool* ok) {
    // Cleared first so that every early return reports failure.
    if (ok) *ok = false;
    if (!bytes || length == 0 || length > kMaxFileSize) return Value();
    const auto* d = static_cast<const uint8_t*>(bytes);
    // Only six bytes are compared here, while BinaryReader wants "bplist00". A binary list of
    // another version is therefore refused and not handed to the XML parser.
    if (length >= 6 && std::memcmp(d, "bplist", 6) == 0) {
        Value v;
        // Returns a fresh null and not v, which may hold a partly built tree.
        if (!BinaryReader(d, length).run(v)) return Value();
        if (ok) *ok = true;
        return v;
    }
    if (!XmlNestingGuard(d, length).ok()) return Value();
    plist_t root = nullptr;
    plist_from_xml(reinterpret_cast<const char*>(d), static_cast<uint32_t>(length), &root);
    if (!root) return Value();
    // Owns the root from here on, so the nodes are freed on return; toValue has copied what it
    // needs by then.
    PlistPtr guard(root);
    Value v = toValue(root, 0);
    if (ok) *ok = true;
    return v;
}

Value PropertyList::readFile(const std::string& path, bool* ok) {
    std::vector<uint8_t> bytes;
    if (platform::readFile(path, kMaxFileSize, bytes) != platform::FileRead::Ok) {
        if (ok) *ok = false;
        return Value();
    }
    return read(bytes.data(), bytes.size(), ok);
}

std::vector<uint8_t> PropertyList::write(const Value& value, Format format, bool* ok) {
    if (ok) *ok = false;
    plist_t root = toNode(value, 0);
    // Happens for a null value, a null anywhere inside, or nesting beyond the limit.
    if (!root) return {};
    PlistPtr guard(root);
    char* out = nullptr;  // libplist writes nothing unless the out pointer starts as NULL
    uint32_t len = 0;
    if (format == Format::Binary) plist_to_bin(root, &out, &len);
    else plist_to_xml(root, &out, &len);
    if (!out) return {};
    // Copied out so that libplist's buffer can go back through the free function matching its
    // format.
    std::vector<uint8_t> bytes(reinterpret_cast<uint8_t*>(out), reinterpret_cast<uint8_t*>(out) + len);
    if (format == Format::Binary) plist_to_bin_free(out);
    else plist_to_xml_free(out);
    if (ok) *ok = !bytes.empty();
    return bytes;
}

bool PropertyList::writeFile(const Value& value, const std::string& path, Format format) {
    bool ok = false;
    std::vector<uint8_t> bytes = write(value, format, &ok);
    // Leaves before the path is used, so an existing file survives a value that cannot be encoded.
    if (!ok) return false;
    Ref<NSData> data = Ref<NSData>::adopt(new NSData());
    data->initWithBytes(bytes.data(), bytes.size());
    return data->writeToFile(path, true);
}

NSObject* PropertyList::objectWithBytes(const void* bytes, std::size_t length) {
    bool ok = false;
    Value v = read(bytes, length, &ok);
    // Null stands for failure here, as there is no separate flag.
    return ok ? v.toObject() : nullptr;
}

uint64_t PropertyList::binaryObjectCount(const void* bytes, std::size_t length) {
    const auto* d = static_cast<const uint8_t*>(bytes);
    if (!d || length < 8 + 32 || std::memcmp(d, "bplist00", 8) != 0) return 0;
    // This is the count the trailer claims; nothing is checked against the table, and 0 means that
    // the bytes are not a binary list.
    return readBE(d + length - 32 + 8, 8);
}

uint64_t PropertyList::widestBinarySize(const void* bytes, std::size_t length) {
    // Computes the size the list would have if its offsets, references and UIDs were at least four
    // bytes wide. Fields already that wide add nothing, and 0 is the answer for a malformed list.
    constexpr unsigned kWide = 4;
    const auto* d = static_cast<const uint8_t*>(bytes);
    if (!d || length < 8 + 32 || std::memcmp(d, "bplist00", 8) != 0) return 0;
    const uint8_t* t = d + length - 32;
    const unsigned offsetSize = t[6], refSize = t[7];
    const uint64_t count = readBE(t + 8, 8), tableOffset = readBE(t + 24, 8);
    const std::size_t end = length - 32;
    if (offsetSize < 1 || offsetSize > 8 || refSize < 1 || refSize > 8) return 0;
    if (count == 0 || tableOffset < 8 || tableOffset > end || count > (end - tableOffset) / offsetSize) return 0;
    const std::size_t tableEnd = static_cast<std::size_t>(tableOffset);
    auto grow = [](uint64_t n, unsigned width) -> uint64_t { return width < kWide ? n * (kWide - width) : 0; };
    // Ten objects with one-byte offsets add 10 * 3 = 30 bytes to the table.
    uint64_t wide = length + grow(count, offsetSize);
    // Goes through the table instead of following references, so each entry is counted once and
    // cycles cannot trap it.
    for (uint64_t i = 0; i < count; ++i) {
        std::size_t pos = static_cast<std::size_t>(readBE(d + tableEnd + i * offsetSize, offsetSize));
        if (pos < 8 || pos >= tableEnd) return 0;
        const uint8_t marker = d[pos++];
        uint64_t len = 0;
        switch (marker >> 4) {
            case 0x8: wide += grow(1, (marker & 0x0Fu) + 1); break;  // a UID of (low nibble + 1) bytes
            case 0xA:
            case 0xC:
            case 0xD: {
                // Limiting len to the data size keeps the products below from overflowing.
                if (!binaryLength(d, tableEnd, pos, marker, len) || len > tableEnd) return 0;
                // A dictionary has two references per pair: five pairs with one-byte references
                // add 10 * 3 = 30.
                wide += grow((marker >> 4) == 0xD ? 2 * len : len, refSize);
                break;
            }
            default: break;
        }
    }
    return wide;
}

NSObject* PropertyList::objectWithContentsOfFile(const std::string& path) {
    bool ok = false;
    Value v = readFile(path, &ok);
    return ok ? v.toObject() : nullptr;
}

// The Foundation collections' file forms live here, beside the reader they use.

NSDictionary* NSDictionary::dictionaryWithContentsOfFile(const std::string& path) {
    // Null both when the file cannot be read and when its top object is not a dictionary; the
    // array form behaves likewise.
    return dynamic_cast<NSDictionary*>(PropertyList::objectWithContentsOfFile(path));
}

NSArray* NSArray::arrayWithContentsOfFile(const std::string& path) {
    return dynamic_cast<NSArray*>(PropertyList::objectWithContentsOfFile(path));
}

bool NSDictionary::writeToFile(const std::string& path, bool atomically) const {
    (void)atomically;  // always written through a temporary file
    // Goes through a Value first, and the result is always XML, whatever format the collection was
    // read from.
    return PropertyList::writeFile(Value::fromObject(this), path, PropertyList::Format::XML);
}

bool NSArray::writeToFile(const std::string& path, bool atomically) const {
    (void)atomically;
    return PropertyList::writeFile(Value::fromObject(this), path, PropertyList::Format::XML);
}
