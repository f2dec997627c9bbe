#include "render/TextureBridge.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <zlib.h>

#include "platform/GL.h"

namespace {
// Inflated file contents above this are refused: no texture file of the game comes near it.
constexpr uint64_t kMaxInflated = 256ull * 1024 * 1024;
}

long ccTextureReadWholeFile(const char* path, unsigned char** out) {
    *out = nullptr;
    FILE* f = std::fopen(path, "rb");
    if (!f) return -1;
    long size = -1;
    if (std::fseek(f, 0, SEEK_END) == 0) size = std::ftell(f);
    if (size < 0 || static_cast<uint64_t>(size) > kMaxInflated || std::fseek(f, 0, SEEK_SET) != 0) {
        std::fclose(f);
        return -1;
    }
    auto* buf = static_cast<unsigned char*>(std::malloc(size > 0 ? static_cast<size_t>(size) : 1));
    if (!buf || std::fread(buf, 1, static_cast<size_t>(size), f) != static_cast<size_t>(size)) {
        std::free(buf);
        std::fclose(f);
        return -1;
    }
    std::fclose(f);
    *out = buf;
    return size;
}

long ccTextureReadGzipFile(const char* path, unsigned char** out) {
    *out = nullptr;
    gzFile gz = gzopen(path, "rb");
    if (!gz) return -1;
    size_t cap = 512 * 1024, used = 0;
    auto* buf = static_cast<unsigned char*>(std::malloc(cap));
    while (buf) {
        if (used == cap) {
            if (cap * 2 > kMaxInflated) break;
            auto* bigger = static_cast<unsigned char*>(std::realloc(buf, cap * 2));
            if (!bigger) break;
            buf = bigger;
            cap *= 2;
        }
        const int n = gzread(gz, buf + used, static_cast<unsigned>(cap - used));
        if (n < 0) break;
        if (n == 0) {
            int err = Z_OK;
            gzerror(gz, &err);
            gzclose(gz);
            if (err != Z_OK && err != Z_STREAM_END) {
                std::free(buf);
                return -1;
            }
            *out = buf;
            return static_cast<long>(used);
        }
        used += static_cast<size_t>(n);
    }
    std::free(buf);
    gzclose(gz);
    return -1;
}

long ccTextureReadCczFile(const char* path, unsigned char** out) {
    *out = nullptr;
    unsigned char* file = nullptr;
    const long len = ccTextureReadWholeFile(path, &file);
    if (len < 16 || std::memcmp(file, "CCZ!", 4) != 0) {
        std::free(file);
        return -1;
    }
    const unsigned type = static_cast<unsigned>(file[4]) << 8 | file[5];
    const unsigned version = static_cast<unsigned>(file[6]) << 8 | file[7];
    const uint32_t size = static_cast<uint32_t>(file[12]) << 24 | static_cast<uint32_t>(file[13]) << 16 |
                          static_cast<uint32_t>(file[14]) << 8 | file[15];
    if (type != 0 || version > 2 || size == 0 || size > kMaxInflated) {
        std::free(file);
        return -1;
    }
    auto* buf = static_cast<unsigned char*>(std::malloc(size));
    uLongf destLen = size;
    const int rc = buf ? uncompress(buf, &destLen, file + 16, static_cast<uLong>(len - 16)) : Z_MEM_ERROR;
    std::free(file);
    if (rc != Z_OK || destLen != size) {
        std::free(buf);
        return -1;
    }
    *out = buf;
    return static_cast<long>(size);
}

void ccTextureBindUnit0(unsigned int name) {
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, name);
}

void ccTextureDelete(unsigned int name) {
    if (name) glDeleteTextures(1, &name);
}

#include <filesystem>

CCGLProgram* ccTextureProgramForKey(const char*) { return nullptr; }
CCGLProgram* ccTextureProgramCast(NSObject*) { return nullptr; }
NSObject* ccTextureProgramAsObject(CCGLProgram*) { return nullptr; }

void ccTextureDrawQuad(CCGLProgram*, unsigned int texture, const float* vertices, const float* texCoords) {
    glEnableVertexAttribArray(0);
    glEnableVertexAttribArray(2);
    glDisableVertexAttribArray(1);
    ccTextureBindUnit0(texture);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, vertices);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, 0, texCoords);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
}

std::string ccTextureFullPathForFilename(const std::string& name, int* resolutionType) {
    if (resolutionType) *resolutionType = 0;
    std::error_code ec;
    return std::filesystem::is_regular_file(name, ec) ? name : std::string();
}
