/*
 * Takes file names apart, finds free ones, and tests, creates, removes and appends to files. The
 * disk operations lean on the one-argument `exist`, which does not count folders, so size, removal
 * and creation treat a folder as no file. Text passes from `write` to the two `append` overloads,
 * and the one with an offset calls `create` when the file is missing. Filesystem failures come
 * back as NO, −1 or none, through the `error_code` overloads.
 */
#include "KXUtility/KXFileUtility.h"

#include <unistd.h>

#include <filesystem>
#include <system_error>

#include "platform/AppFolders.h"
#include "support/NSData.h"
#include "support/NSString.h"

namespace fs = std::filesystem;

std::string KXFileUtility::applicationHomePath() { return platform::applicationHomePath(); }
std::string KXFileUtility::applicationDocumentsPath() { return platform::applicationDocumentsPath(); }
std::string KXFileUtility::applicationLibraryPath() { return platform::applicationLibraryPath(); }
std::string KXFileUtility::applicationTmpPath() { return platform::applicationTmpPath(); }
std::string KXFileUtility::applicationResourcePath() { return platform::bundleResourcePath(); }

std::string KXFileUtility::mainName(std::string_view name) {
    const std::size_t dot = name.rfind('.');
    // A leading dot is part of the name: ".profile" stays whole, while "a.tar.gz" gives "a.tar".
    if (dot == std::string_view::npos || dot == 0) return std::string(name);
    return std::string(name.substr(0, dot));
}

std::optional<std::string> KXFileUtility::extentionName(std::string_view name) {
    const std::size_t dot = name.rfind('.');
    if (dot == std::string_view::npos) return std::nullopt;
    return std::string(name.substr(dot + 1));
}

std::string KXFileUtility::rdImageFileNameWihtName(std::string_view name) {
    std::string out = mainName(name) + "@2x";
    // A name without an extension gets none, rather than the text "(null)".
    if (auto ext = extentionName(name)) out += "." + *ext;
    return out;
}

// The name is only tested, not reserved. A caller that must not overwrite should pass it to
// `create` with `overwrite` NO, which fails if the name has been taken since.
std::string KXFileUtility::suggest(std::optional<std::string_view> name, std::string_view path, uint32_t additive) {
    std::string base = name ? std::string(*name) : std::string("noname");
    if (!name) additive = 0;
    const std::string folder(path);
    if (!exist(folder + "/" + base)) return base;
    const std::string main = mainName(base);
    const std::optional<std::string> ext = extentionName(base);
    for (;;) {
        // With "a.txt" taken and `additive` 4, the first candidate is "a(5).txt".
        std::string candidate = main + "(" + std::to_string(static_cast<int32_t>(additive + 1)) + ")";
        if (ext) candidate += "." + *ext;
        if (!exist(folder + "/" + candidate)) return candidate;
        ++additive;
    }
}

std::string KXFileUtility::shortText(double size) {
    char buf[64];
    // The largest unit is tested first, so each size takes the first branch it exceeds. Rounding
    // to float before printing can change the last decimal, so dropping the cast would alter some
    // texts.
    if (size > 1073741824.0) std::snprintf(buf, sizeof buf, "%.2fG", static_cast<double>(static_cast<float>(size / 1073741824.0)));
    else if (size > 1048576.0) std::snprintf(buf, sizeof buf, "%.2fM", static_cast<double>(static_cast<float>(size / 1048576.0)));
    else if (size > 1024.0) std::snprintf(buf, sizeof buf, "%.2fK", static_cast<double>(static_cast<float>(size / 1024.0)));
    else std::snprintf(buf, sizeof buf, "%.0fB", size);
    return buf;
}

// None does not always mean the end: a rejected line gives it too, and `feof` tells them apart.
// The stream reports its end only after a read has hit it, hence the one "" after a final line
// feed.
std::optional<std::string> KXFileUtility::readLine(std::FILE* stream, std::size_t maxLength) {
    // A stream in error answers none too, so a caller's reading loop always ends.
    if (!stream || std::feof(stream) || std::ferror(stream)) return std::nullopt;
    std::string line;
    bool tooLong = false;
    for (;;) {
        const int c = std::getc(stream);
        if (c == EOF || c == '\n') break;  // EOF is −1, never the byte 0xFF (255)
        // An overlong line is still consumed up to its line feed but no longer stored, so memory
        // stays bounded and the next call starts on the next line. Exactly `maxLength` bytes are
        // accepted.
        if (line.size() >= maxLength) tooLong = true;
        else line.push_back(static_cast<char>(c));
    }
    if (tooLong || std::ferror(stream) || !NSString::isValidUTF8(line)) return std::nullopt;
    return line;
}

bool KXFileUtility::exist(const std::string& path, bool file) {
    std::error_code ec;
    // `status` follows symbolic links, so a link whose target is gone counts as missing.
    const fs::file_status st = fs::status(path, ec);
    if (ec || !fs::exists(st)) return false;
    return !(file && fs::is_directory(st));
}

bool KXFileUtility::isDirectory(const std::string& path) {
    std::error_code ec;
    return fs::is_directory(path, ec);
}

bool KXFileUtility::readable(const std::string& path) { return exist(path) && ::access(path.c_str(), R_OK) == 0; }

int64_t KXFileUtility::sizeOfFile(const std::string& path) {
    if (!exist(path)) return -1;
    std::error_code ec;
    const std::uintmax_t size = fs::file_size(path, ec);
    return ec ? -1 : static_cast<int64_t>(size);
}

bool KXFileUtility::createDirectories(const std::string& path) {
    if (isDirectory(path)) return true;
    std::error_code ec;
    fs::create_directories(path, ec);
    // The return value of `create_directories` is ignored because it is also false when nothing
    // new had to be made; the folder's presence decides.
    return !ec && isDirectory(path);
}

bool KXFileUtility::remove(const std::string& path) {
    if (!exist(path)) return true;
    std::error_code ec;
    return fs::remove(path, ec) && !ec;
}

bool KXFileUtility::create(const std::string& path, bool overwrite) { return create(path, nullptr, overwrite); }

bool KXFileUtility::create(const std::string& path, const NSData* data, bool overwrite) {
    if (exist(path)) {
        if (!overwrite || !remove(path)) return false;
    }
    // "x" refuses an existing path, so an old file has to be removed above first. A folder gets
    // past `exist` but fails here.
    std::FILE* f = std::fopen(path.c_str(), "wbx");
    if (!f) return false;
    bool ok = !data || data->length() == 0 || std::fwrite(data->bytes(), 1, data->length(), f) == data->length();
    ok = std::fflush(f) == 0 && ok;
    // The call stands to the left of `ok` so that the file is closed even after a failed write.
    ok = std::fclose(f) == 0 && ok;
    // A partly written file is not left behind.
    if (!ok) std::remove(path.c_str());
    return ok;
}

bool KXFileUtility::append(const NSData* data, const std::string& path, int64_t offset) {
    if (offset < 0) return false;
    if (!exist(path) && !create(path, false)) return false;
    // "rb+" keeps the contents and honours the seek, whereas "ab" would write at the end
    // regardless. In a 10-byte file, 3 bytes at offset 4 replace bytes 4 to 6, and at offset 12
    // they leave bytes 10 and 11 zero.
    std::FILE* f = std::fopen(path.c_str(), "rb+");
    if (!f) return false;
    bool ok = ::fseeko(f, static_cast<off_t>(offset), SEEK_SET) == 0;
    const std::size_t length = data ? data->length() : 0;
    // Without data nothing is written, and the seek alone does not lengthen the file.
    if (ok && length > 0) ok = std::fwrite(data->bytes(), 1, length, f) == length;
    ok = std::fflush(f) == 0 && ok;
    ok = std::fclose(f) == 0 && ok;
    return ok;
}

bool KXFileUtility::append(const NSData* data, const std::string& path) {
    const int64_t size = sizeOfFile(path);
    // A missing file has size −1, which becomes offset 0, and the overload then creates it.
    return append(data, path, size < 0 ? 0 : size);
}

bool KXFileUtility::write(std::string_view text, const std::string& path) {
    std::string line(text);
    // Joined to the text beforehand so that both go out in one `append`.
    line.push_back('\n');
    Ref<NSData> data = NSData::dataWithBytes(line.data(), line.size());
    return append(data, path);
}
