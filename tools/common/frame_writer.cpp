#include "common/frame_writer.h"

#include "common/message.h"
#include "common/png_file.h"

#include <algorithm>
#include <new>
#include <system_error>
#include <utility>

FrameWriter::FrameWriter(int width, int height, int encoders)
    : width(width), height(height), encoders(std::clamp(encoders, 0, kMaxEncoders)) {
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
    // A browser build without threads, where starting one would abort.
    this->encoders = 0;
#endif
    const int count = this->encoders * 2 + 1;
    for (int i = 0; i < count; ++i) {
        auto picture = std::make_unique<Picture>();
        picture->pixels.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
        spare.push_back(picture.get());
        pictures.push_back(std::move(picture));
    }
    filling = spare.back();
    spare.pop_back();
}

FrameWriter::~FrameWriter() {
    {
        const std::lock_guard<std::mutex> held(lock);
        stopping = true;
        waiting.clear();
    }
    work.notify_all();
    for (std::thread& thread : threads) {
        thread.join();
    }
}

void* FrameWriter::next() {
    return filling != nullptr ? filling->pixels.data() : nullptr;
}

int FrameWriter::pitch() const {
    return width * static_cast<int>(sizeof(std::uint32_t));
}

std::string FrameWriter::save(const Picture& picture) const {
    std::string reason;
    try {
        if (saveFastPng(picture.pixels.data(), width, height, pitch(), picture.path, reason)) {
            return std::string();
        }
    } catch (const std::bad_alloc&) {
        // On an encoding thread, where it would abort the tool: it fails the run as any other
        // frame that cannot be written.
        reason = "out of memory";
    }
    return "cannot write " + inQuotes(picture.name) + ": " + reason;
}

bool FrameWriter::write(const std::string& path, const std::string& name) {
    if (filling == nullptr) {
        return false;
    }
    filling->path = path;
    filling->name = name;
    filling->order = ++written;
    if (threads.size() < static_cast<std::size_t>(encoders)) {
        // Started as the pictures come: a run of a few frames starts a few.
        try {
            threads.emplace_back([this] { encode(); });
        } catch (const std::system_error&) {
            encoders = static_cast<int>(threads.size());
        }
    }
    if (threads.empty()) {
        failure = save(*filling);
        return failure.empty();
    }
    std::unique_lock<std::mutex> held(lock);
    waiting.push_back(filling);
    filling = nullptr;
    work.notify_one();
    done.wait(held, [this] { return !spare.empty() || !failure.empty(); });
    if (!failure.empty()) {
        return false;
    }
    filling = spare.back();
    spare.pop_back();
    return true;
}

bool FrameWriter::finish(std::string& error) {
    if (!threads.empty()) {
        std::unique_lock<std::mutex> held(lock);
        done.wait(held, [this] { return waiting.empty() && busy == 0; });
    }
    error = failure;
    return failure.empty();
}

void FrameWriter::encode() {
    std::unique_lock<std::mutex> held(lock);
    for (;;) {
        work.wait(held, [this] { return stopping || !waiting.empty(); });
        if (waiting.empty()) {
            return;
        }
        Picture* picture = waiting.front();
        waiting.pop_front();
        ++busy;
        held.unlock();
        const std::string error = save(*picture);
        held.lock();
        --busy;
        if (!error.empty() && (failure.empty() || picture->order < failedOrder)) {
            failure = error;
            failedOrder = picture->order;
            waiting.clear();
        }
        spare.push_back(picture);
        done.notify_all();
    }
}
