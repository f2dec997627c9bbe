/*
 * Keeps an array of textured quads in memory and draws any stretch of it with as few GL calls as
 * possible. Edits change only the memory array, and most of them set `_dirty`; the next draw then
 * copies the quads into the vertex buffer before issuing its calls. `_totalQuads` says how many
 * slots are in use, `_capacity` how many exist, and `_uploadedQuads` how many the vertex buffer
 * holds. Indices are 16-bit, so a long draw is split into runs that share one index buffer. An
 * init method must succeed before the other calls, since it makes both the arrays and the GL
 * buffers.
 */
#include "render/CCTextureAtlas.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/GL.h"
#include "render/CCTextureCache.h"
#include "render/TextureBridge.h"
#include "render/ccGLStateCache.h"
#include "support/MainQueue.h"
#include "support/ccGlobals.h"

namespace {
constexpr size_t kAtlasQuadSize = sizeof(ccV3F_C4B_T2F_Quad);
// Four vertices of 24 bytes: position at 0, colour at 12, texture coordinates at 16. The attribute
// pointers below spell out this stride and these offsets as plain numbers, so a changed vertex
// layout has to be changed there too.
static_assert(kAtlasQuadSize == 96);
}  // namespace

CCTextureAtlas* CCTextureAtlas::textureAtlasWithFile(const std::string& file, unsigned int capacity) {
    return obelCreate<CCTextureAtlas>([&](CCTextureAtlas* a) { return a->initWithFile(file, capacity); });
}

CCTextureAtlas* CCTextureAtlas::textureAtlasWithTexture(CCTexture2D* texture, unsigned int capacity) {
    return obelCreate<CCTextureAtlas>([&](CCTextureAtlas* a) { return a->initWithTexture(texture, capacity); });
}

bool CCTextureAtlas::initWithFile(const std::string& file, unsigned int capacity) {
    CCTexture2D* texture = CCTextureCache::sharedTextureCache()->addImage(file);
    if (!texture) return false;
    return initWithTexture(texture, capacity);
}

bool CCTextureAtlas::initWithTexture(CCTexture2D* texture, unsigned int capacity) {
    if (!NSObject::init()) return false;
    // Refused before anything is allocated, so the members keep their earlier values.
    if (capacity > kCCTextureAtlasMaxCapacity) return false;
    _capacity = capacity;
    _totalQuads = 0;
    _texture = texture;
    // Capacity 0 still gets (one-byte) arrays so that the atlas can grow later.
    _quads = static_cast<ccV3F_C4B_T2F_Quad*>(std::calloc(std::max<size_t>(capacity, 1), kAtlasQuadSize));
    _indices = static_cast<uint16_t*>(std::calloc(std::max<size_t>(capacity, 1) * 6, sizeof(uint16_t)));
    if (!_quads || !_indices) {
        std::free(_quads);
        std::free(_indices);
        _quads = nullptr;
        _indices = nullptr;
        return false;
    }
    setupIndices();
    setupVBOandVAO();
    _dirty = true;
    return true;
}

CCTextureAtlas::~CCTextureAtlas() {
    std::free(_quads);
    std::free(_indices);
    deleteBuffers();
}

// Can be called again without harm, as the names are zeroed once deleted. The vertex array object
// is unbound through the cache before its deletion, so the cache does not go on treating a deleted
// name as bound.
void CCTextureAtlas::deleteBuffers() {
    if (_buffersVBO[0] || _buffersVBO[1]) glDeleteBuffers(2, _buffersVBO);
    _buffersVBO[0] = _buffersVBO[1] = 0;
    if (_VAOname && platform::glext::hasVertexArrayObjects()) {
        ccTextureBindVAO(0);
        glDeleteVertexArraysOES(1, &_VAOname);
    }
    _VAOname = 0;
}

std::string CCTextureAtlas::description() const {
    char buf[128];
    std::snprintf(buf, sizeof buf, "<%s = %p | totalQuads =  %lu>", className().c_str(), static_cast<const void*>(this),
                  static_cast<unsigned long>(_totalQuads));
    return buf;
}

// Writes six indices a quad, so `indices` needs room for `quads` * 6. Quad 1 gets 4, 5, 6, 7, 6,
// 5: two triangles sharing the edge between its second and third vertices. The highest index in a
// run is kCCTextureAtlasQuadsPerDraw * 4 - 1, which must fit in 16 bits, so a run can be at most
// 16384 quads.
void ccQuadIndices(uint16_t* indices, unsigned int quads) {
    for (unsigned int i = 0; i < quads; ++i) {
        // Counted from the start of the quad's run: the indices repeat every kCCTextureAtlasQuadsPerDraw quads.
        const uint16_t b = static_cast<uint16_t>((i % kCCTextureAtlasQuadsPerDraw) * 4);
        uint16_t* idx = indices + i * 6;
        idx[0] = b;
        idx[1] = b + 1;
        idx[2] = b + 2;
        idx[3] = b + 3;
        idx[4] = b + 2;
        idx[5] = b + 1;
    }
}

void CCTextureAtlas::setupIndices() {
    if (_indices) ccQuadIndices(_indices, _capacity);
}

void CCTextureAtlas::setupVBOandVAO() {
    // Vertex array objects cannot be shared between contexts: make them on the main thread.
    if (MainQueue::isMainThread() || ccTextureDeviceCaps().supportsShareableVAO) setupVBOandVAOHere();
    else MainQueue::postAndWait([this] { setupVBOandVAOHere(); });
}

void CCTextureAtlas::setupVBOandVAOHere() {
    const bool vao = platform::glext::hasVertexArrayObjects();
    if (vao) {
        glGenVertexArraysOES(1, &_VAOname);
        ccTextureBindVAO(_VAOname);
    }
    glGenBuffers(2, _buffersVBO);
    // glVertexAttribPointer records the array buffer bound at the time of the call, so this
    // binding has to come before the attribute setup.
    glBindBuffer(GL_ARRAY_BUFFER, _buffersVBO[0]);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(kAtlasQuadSize * _capacity), _quads, GL_DYNAMIC_DRAW);
    if (vao) {
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 24, reinterpret_cast<const void*>(0));
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 4, GL_UNSIGNED_BYTE, GL_TRUE, 24, reinterpret_cast<const void*>(12));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, 24, reinterpret_cast<const void*>(16));
    }
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _buffersVBO[1]);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(sizeof(uint16_t) * 6 * indexBufferQuads()), _indices,
                 GL_STATIC_DRAW);
    // The element buffer binding belongs to the bound vertex array object. Unbinding the object
    // first lets it keep its index buffer; clearing the element binding first would strip it out.
    if (vao) ccTextureBindVAO(0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    _uploadedQuads = _capacity;
}

// Gives both buffers new storage for the present capacity. The buffer names stay the same, so the
// vertex array object made at init still points at them. Object 0 is bound first so that the
// element buffer changes below do not land in another object's state.
void CCTextureAtlas::mapBuffers() {
    ccTextureBindVAO(0);
    glBindBuffer(GL_ARRAY_BUFFER, _buffersVBO[0]);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(kAtlasQuadSize * _capacity), _quads, GL_DYNAMIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _buffersVBO[1]);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(sizeof(uint16_t) * 6 * indexBufferQuads()), _indices,
                 GL_STATIC_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    _uploadedQuads = _capacity;
}

// Marks the quads dirty because the caller may write through the pointer. A draw clears the mark,
// so call this again before writing after a draw; resizeCapacity can move the array and leave an
// old pointer dangling.
ccV3F_C4B_T2F_Quad* CCTextureAtlas::quads() {
    _dirty = true;
    return _quads;
}

// The limit is the capacity, not the count, so this can also extend the atlas: index 5 in an empty
// atlas makes the count 6, and slots 0 to 4 are then drawn with whatever they hold.
void CCTextureAtlas::updateQuad(const ccV3F_C4B_T2F_Quad* quad, unsigned int index) {
    if (!quad || index >= _capacity) return;
    _totalQuads = std::max(index + 1, _totalQuads);
    _quads[index] = *quad;
    _dirty = true;
}

// An index equal to the count appends. A full atlas ignores the call rather than growing, so
// callers resize first. `quad` must not point into the shifted part of this array, because the
// shift happens before it is read.
void CCTextureAtlas::insertQuad(const ccV3F_C4B_T2F_Quad* quad, unsigned int index) {
    if (!quad || index > _totalQuads || _totalQuads + 1 > _capacity) return;
    const unsigned int remaining = _totalQuads - index;
    ++_totalQuads;
    if (remaining > 0) std::memmove(&_quads[index + 1], &_quads[index], kAtlasQuadSize * remaining);
    _quads[index] = *quad;
    _dirty = true;
}

void CCTextureAtlas::insertQuads(const ccV3F_C4B_T2F_Quad* quads, unsigned int index, unsigned int amount) {
    // Summed in 64 bits, since a 32-bit sum could wrap past the check: 10 + 4294967288 would come
    // out as 2.
    if (!quads || amount == 0 || index > _totalQuads || uint64_t(_totalQuads) + amount > _capacity) return;
    const unsigned int remaining = _totalQuads - index;
    _totalQuads += amount;
    if (remaining > 0) std::memmove(&_quads[index + amount], &_quads[index], kAtlasQuadSize * remaining);
    std::memcpy(&_quads[index], quads, kAtlasQuadSize * amount);
    _dirty = true;
}

// Moves one quad and closes the gap by shifting those between. With A B C D, moving 3 to 1 gives A
// D B C, and moving 0 to 2 gives B C A D.
void CCTextureAtlas::insertQuadFromIndex(unsigned int oldIndex, unsigned int newIndex) {
    if (oldIndex == newIndex || oldIndex >= _totalQuads || newIndex >= _totalQuads) return;
    const ccV3F_C4B_T2F_Quad moved = _quads[oldIndex];
    if (oldIndex > newIndex) std::memmove(&_quads[newIndex + 1], &_quads[newIndex], kAtlasQuadSize * (oldIndex - newIndex));
    else std::memmove(&_quads[oldIndex], &_quads[oldIndex + 1], kAtlasQuadSize * (newIndex - oldIndex));
    _quads[newIndex] = moved;
    _dirty = true;
}

// Moves a run within the used quads, leaving the count alone; `newIndex` is where the run starts
// afterwards. With A B C D E, moving 2 quads from 1 to 3 saves B C, shifts D E down to 1, then
// writes the run back at 3: A D E B C.
void CCTextureAtlas::moveQuadsFromIndex(unsigned int oldIndex, unsigned int amount, unsigned int newIndex) {
    if (oldIndex == newIndex || amount == 0) return;
    if (uint64_t(oldIndex) + amount > _totalQuads || uint64_t(newIndex) + amount > _totalQuads) return;
    ccV3F_C4B_T2F_Quad* run = static_cast<ccV3F_C4B_T2F_Quad*>(std::malloc(kAtlasQuadSize * amount));
    if (!run) return;
    std::memcpy(run, &_quads[oldIndex], kAtlasQuadSize * amount);
    if (newIndex > oldIndex)
        std::memmove(&_quads[oldIndex], &_quads[oldIndex + amount], kAtlasQuadSize * (newIndex - oldIndex));
    else
        std::memmove(&_quads[newIndex + amount], &_quads[newIndex], kAtlasQuadSize * (oldIndex - newIndex));
    std::memcpy(&_quads[newIndex], run, kAtlasQuadSize * amount);
    std::free(run);
    _dirty = true;
}

void CCTextureAtlas::removeQuadAtIndex(unsigned int index) {
    if (index >= _totalQuads) return;
    const unsigned int remaining = _totalQuads - 1 - index;
    if (remaining > 0) std::memmove(&_quads[index], &_quads[index + 1], kAtlasQuadSize * remaining);
    --_totalQuads;
    _dirty = true;
}

void CCTextureAtlas::removeQuadsAtIndex(unsigned int index, unsigned int amount) {
    if (amount == 0 || uint64_t(index) + amount > _totalQuads) return;
    const unsigned int remaining = _totalQuads - index - amount;
    _totalQuads -= amount;
    if (remaining > 0) std::memmove(&_quads[index], &_quads[index + amount], kAtlasQuadSize * remaining);
    _dirty = true;
}

// One run's worth of indices is enough, because later runs reuse them with the attributes moved
// forward.
unsigned int CCTextureAtlas::indexBufferQuads() const { return std::min(_capacity, kCCTextureAtlasQuadsPerDraw); }

// Shrinking drops the quads past the new capacity. Growing keeps the existing ones, but the added
// slots are not zeroed and need filling before they are drawn.
bool CCTextureAtlas::resizeCapacity(unsigned int newCapacity) {
    if (newCapacity == _capacity) return true;
    if (newCapacity > kCCTextureAtlasMaxCapacity) return false;  // unchanged
    _totalQuads = std::min(_totalQuads, newCapacity);
    _capacity = newCapacity;
    const size_t n = std::max<size_t>(newCapacity, 1);
    auto* quads = static_cast<ccV3F_C4B_T2F_Quad*>(std::realloc(_quads, n * kAtlasQuadSize));
    if (quads) _quads = quads;
    auto* indices = static_cast<uint16_t*>(std::realloc(_indices, n * 6 * sizeof(uint16_t)));
    if (indices) _indices = indices;
    // A failed realloc leaves its old block allocated, and a successful one was stored at once, so
    // both members are valid to free here. With the capacity at 0, edits and draws return early
    // and never touch the null arrays; a later resize can allocate afresh.
    if (!quads || !indices) {
        std::free(_quads);
        std::free(_indices);
        _quads = nullptr;
        _indices = nullptr;
        _capacity = 0;
        _totalQuads = 0;
        return false;
    }
    setupIndices();
    mapBuffers();
    _dirty = true;
    return true;
}

void CCTextureAtlas::fillWithEmptyQuadsFromIndex(unsigned int index, unsigned int amount) {
    if (uint64_t(index) + amount > _capacity) return;
    for (unsigned int i = 0; i < amount; ++i) _quads[index + i] = ccV3F_C4B_T2F_Quad{};
}

void CCTextureAtlas::increaseTotalQuadsWith(unsigned int amount) {
    _totalQuads = static_cast<unsigned int>(std::min<uint64_t>(uint64_t(_totalQuads) + amount, _capacity));
}

// Shifts everything from `index` to the end of the used quads, without changing the count or
// clearing the old slots. With 5 quads, moving 3 to 6 copies slots 3 and 4 to 6 and 7, so the
// capacity must be at least 8.
void CCTextureAtlas::moveQuadsFromIndex(unsigned int index, unsigned int newIndex) {
    if (index > _totalQuads) return;
    const unsigned int count = _totalQuads - index;
    if (count == 0 || uint64_t(newIndex) + count > _capacity) return;
    std::memmove(&_quads[newIndex], &_quads[index], kAtlasQuadSize * count);
}

void CCTextureAtlas::drawQuads() { drawNumberOfQuads(_totalQuads, 0); }
void CCTextureAtlas::drawNumberOfQuads(unsigned int n) { drawNumberOfQuads(n, 0); }

// `n` is clipped to the capacity rather than the count, so slots past `_totalQuads` can be drawn.
void CCTextureAtlas::drawNumberOfQuads(unsigned int n, unsigned int start) {
    if (start >= _capacity) return;
    n = std::min(n, _capacity - start);
    ccTextureBindUnit0(_texture ? _texture->name() : 0);
    const unsigned int needed = start + n;
    // A draw reaching beyond what the buffer holds uploads again, dirty or not.
    if (_dirty || needed > _uploadedQuads) {
        glBindBuffer(GL_ARRAY_BUFFER, _buffersVBO[0]);
        // Null data drops the old storage, so the driver need not wait for earlier draws still
        // reading it. The new storage holds exactly `needed` quads, which is why `_uploadedQuads`
        // may shrink here and a longer draw later uploads again.
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(kAtlasQuadSize * needed), nullptr, GL_DYNAMIC_DRAW);
        void* mapped = glMapBufferOES ? glMapBufferOES(GL_ARRAY_BUFFER, GL_WRITE_ONLY_OES) : nullptr;
        if (mapped) {
            std::memcpy(mapped, _quads, kAtlasQuadSize * needed);
            glUnmapBufferOES(GL_ARRAY_BUFFER);
        } else {
            glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(kAtlasQuadSize * needed), _quads);
        }
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        _uploadedQuads = needed;
        _dirty = false;
        ++_uploads;
    }
    // One draw call a run of kCCTextureAtlasQuadsPerDraw quads (a draw of no quads still makes its one call):
    // the first run through the vertex array object, later runs (and every run without vertex array objects)
    // with the attributes pointing at the run's first vertex.
    const unsigned int end = start + n;
    bool boundByHand = false;
    unsigned int first = start;
    do {
        // With runs of R quads, drawing 4 from R - 2 takes two passes. The first has runStart 0
        // and draws 2 quads, starting (R - 2) * 6 indices in; the second has runStart R and draws
        // 2 from index 0, with the attributes moved to quad R.
        const unsigned int runStart = first - first % kCCTextureAtlasQuadsPerDraw;
        const unsigned int last = std::min(end, runStart + kCCTextureAtlasQuadsPerDraw);
        if (runStart == 0 && _VAOname) {
            ccTextureBindVAO(_VAOname);
        } else {
            bindRunAttributes(runStart);
            boundByHand = true;
        }
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>((last - first) * 6), GL_UNSIGNED_SHORT,
                       reinterpret_cast<const void*>(static_cast<uintptr_t>(first - runStart) * 6 * sizeof(uint16_t)));
        ++ccDrawCallCount;
        first = last;
    } while (first < end);
    ccTextureBindVAO(0);
    if (boundByHand) {
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    }
}

// Points the attributes at `firstQuad`, so that index 0 means that quad's first vertex. The
// buffers stay bound for the draw call, and the caller unbinds them after its last run.
void CCTextureAtlas::bindRunAttributes(unsigned int firstQuad) {
    // Through the state cache, which keeps the switches of vertex array object 0 and unbinds any other.
    ccEnableVertexAttributes(kCCVertexAttribFlag_PosColorTex);
    const uintptr_t base = static_cast<uintptr_t>(firstQuad) * kAtlasQuadSize;
    glBindBuffer(GL_ARRAY_BUFFER, _buffersVBO[0]);
    glVertexAttribPointer(kCCVertexAttrib_Position, 3, GL_FLOAT, GL_FALSE, 24, reinterpret_cast<const void*>(base));
    glVertexAttribPointer(kCCVertexAttrib_Color, 4, GL_UNSIGNED_BYTE, GL_TRUE, 24,
                          reinterpret_cast<const void*>(base + 12));
    glVertexAttribPointer(kCCVertexAttrib_TexCoords, 2, GL_FLOAT, GL_FALSE, 24, reinterpret_cast<const void*>(base + 16));
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _buffersVBO[1]);
}
