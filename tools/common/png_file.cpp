#include "common/png_file.h"

#include "common/output_file.h"

#include <SDL_image.h>
#if !defined(__EMSCRIPTEN__)
#include <png.h>
#endif

#include <cerrno>
#include <cstring>
#include <vector>

namespace {

// An SDL stream over a growing byte vector, for the encoder to write into.
struct MemoryStream {
    std::vector<unsigned char> bytes;
    std::size_t position = 0;
};

MemoryStream& streamOf(SDL_RWops* ops) {
    return *static_cast<MemoryStream*>(ops->hidden.unknown.data1);
}

Sint64 streamSize(SDL_RWops* ops) {
    return static_cast<Sint64>(streamOf(ops).bytes.size());
}

Sint64 streamSeek(SDL_RWops* ops, Sint64 offset, int whence) {
    MemoryStream& stream = streamOf(ops);
    Sint64 base = 0;
    if (whence == RW_SEEK_CUR) {
        base = static_cast<Sint64>(stream.position);
    } else if (whence == RW_SEEK_END) {
        base = static_cast<Sint64>(stream.bytes.size());
    }
    if (base + offset < 0) {
        return -1;
    }
    stream.position = static_cast<std::size_t>(base + offset);
    return base + offset;
}

size_t streamRead(SDL_RWops*, void*, size_t, size_t) {
    return 0;
}

size_t streamWrite(SDL_RWops* ops, const void* data, size_t size, size_t count) {
    MemoryStream& stream = streamOf(ops);
    const std::size_t total = size * count;
    if (stream.bytes.size() < stream.position + total) {
        stream.bytes.resize(stream.position + total);
    }
    std::memcpy(stream.bytes.data() + stream.position, data, total);
    stream.position += total;
    return count;
}

int streamClose(SDL_RWops*) {
    return 0;
}

}  // namespace

bool savePng(SDL_Surface* surface, OutputFile& file, std::string& reason) {
    MemoryStream stream;
    SDL_RWops* ops = SDL_AllocRW();
    if (ops == nullptr) {
        reason = SDL_GetError();
        return false;
    }
    ops->size = streamSize;
    ops->seek = streamSeek;
    ops->read = streamRead;
    ops->write = streamWrite;
    ops->close = streamClose;
    ops->type = SDL_RWOPS_UNKNOWN;
    ops->hidden.unknown.data1 = &stream;
    const int encoded = IMG_SavePNG_RW(surface, ops, 0);
    SDL_FreeRW(ops);
    if (encoded != 0) {
        reason = std::string("cannot encode the picture: ") + IMG_GetError();
        file.discard();
        return false;
    }
    if (!file.write(stream.bytes.data(), stream.bytes.size()) || !file.commit()) {
        reason = file.reason();
        return false;
    }
    return true;
}

bool savePng(SDL_Surface* surface, const std::string& path, std::string& reason) {
    OutputFile file;
    if (!file.open(path)) {
        reason = file.reason();
        return false;
    }
    return savePng(surface, file, reason);
}

#if !defined(__EMSCRIPTEN__)
namespace {

// Where the encoder writes: room made beforehand, since the callback may not allocate (libpng
// leaves it by longjmp).
struct Sink {
    unsigned char* data;
    std::size_t used;
    std::size_t capacity;
};

void appendBytes(png_structp png, png_bytep data, png_size_t size) {
    Sink* sink = static_cast<Sink*>(png_get_io_ptr(png));
    if (sink->capacity - sink->used < size) {
        png_error(png, "the picture is larger than its room");
    }
    std::memcpy(sink->data + sink->used, data, size);
    sink->used += size;
}

void flushNothing(png_structp) {}

// libpng reports its errors by longjmp, so nothing here has a destructor it could skip.
bool encodeFast(const void* pixels, int width, int height, int pitch, unsigned char* row,
                Sink& sink) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    if (info == nullptr) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    if (setjmp(png_jmpbuf(png)) != 0) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, &sink, appendBytes, flushNothing);
    png_set_compression_level(png, 1);
    // Row filters cost more time than the bytes they save on frames this flat.
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < height; ++y) {
        const auto* source = reinterpret_cast<const Uint32*>(
            static_cast<const unsigned char*>(pixels) + static_cast<std::ptrdiff_t>(y) * pitch);
        unsigned char* out = row;
        for (int x = 0; x < width; ++x) {
            const Uint32 pixel = source[x];
            *out++ = static_cast<unsigned char>(pixel >> 16);
            *out++ = static_cast<unsigned char>(pixel >> 8);
            *out++ = static_cast<unsigned char>(pixel);
        }
        png_write_row(png, row);
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace
#endif

bool saveFastPng(const void* pixels, int width, int height, int pitch, const std::string& path,
                 std::string& reason) {
#if defined(__EMSCRIPTEN__)
    // The browser build has SDL_image's encoder alone.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(
        const_cast<void*>(pixels), width, height, 32, pitch, SDL_PIXELFORMAT_ARGB8888);
    if (surface == nullptr) {
        reason = SDL_GetError();
        return false;
    }
    const bool saved = savePng(surface, path, reason);
    SDL_FreeSurface(surface);
    return saved;
#else
    // Kept by each thread from one frame to the next. Room for the rows stored as they are, in
    // deflate's blocks and libpng's chunks of 8 KiB: more than level 1 ever writes.
    static thread_local std::vector<unsigned char> row;
    static thread_local std::vector<unsigned char> bytes;
    const std::size_t rowBytes = static_cast<std::size_t>(width) * 3;
    const std::size_t raw = (rowBytes + 1) * static_cast<std::size_t>(height);
    row.resize(rowBytes);
    bytes.resize(raw + raw / 128 + 4096);
    Sink sink{bytes.data(), 0, bytes.size()};
    if (!encodeFast(pixels, width, height, pitch, row.data(), sink)) {
        reason = "cannot encode the picture";
        return false;
    }
    OutputFile file;
    if (!file.open(path) || !file.write(bytes.data(), sink.used) || !file.commit()) {
        reason = file.reason();
        return false;
    }
    return true;
#endif
}
