#include "png_file.h"

#include "output_file.h"

#include <SDL_image.h>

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
