#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

constexpr int kMaxEncoders = 32;  // threads encoding --frames' pictures, at the most

// The pictures of --frames, encoded and written (saveFastPng) on threads beside the one that
// draws them, so that a drawn frame costs its drawing rather than its encoding. Each picture
// keeps a buffer of its own until it is written; the caller waits when every buffer is in
// flight (two for each thread), so memory stays bounded.
class FrameWriter {
  public:
    // Pictures of width x height pixels, encoded on `encoders` threads (at most kMaxEncoders),
    // or by the caller itself when 0 or when none can be started.
    FrameWriter(int width, int height, int encoders);
    // Waits for the pictures being encoded; those not yet begun are dropped.
    ~FrameWriter();
    FrameWriter(const FrameWriter&) = delete;
    FrameWriter& operator=(const FrameWriter&) = delete;

    // Room for the next picture, ARGB8888 rows pitch() bytes apart; null once a write failed.
    void* next();
    int pitch() const;
    // Writes the picture put into next()'s room to `path`; a failure names the file `name`.
    // False once any picture has failed.
    bool write(const std::string& path, const std::string& name);
    // Waits for every picture; false with `error` ("cannot write 'NAME': REASON") when one
    // could not be written, the earliest of them.
    bool finish(std::string& error);

  private:
    struct Picture {
        std::vector<std::uint32_t> pixels;
        std::string path;
        std::string name;
        std::int64_t order = 0;  // in the order written
    };

    int width;
    int height;
    int encoders;
    std::vector<std::unique_ptr<Picture>> pictures;
    Picture* filling = nullptr;  // the caller's
    std::mutex lock;
    std::condition_variable work;  // for the threads: a picture to write, or the end
    std::condition_variable done;  // for the caller: a free buffer, or every picture written
    std::deque<Picture*> waiting;
    std::vector<Picture*> spare;
    int busy = 0;  // pictures being encoded
    bool stopping = false;
    std::int64_t written = 0;  // pictures handed to write()
    // The message of the earliest picture that failed, as the caller would have met it.
    std::string failure;
    std::int64_t failedOrder = 0;
    std::vector<std::thread> threads;

    void encode();
    // Encodes and writes one picture; its failure's message, or empty.
    std::string save(const Picture& picture) const;
};
