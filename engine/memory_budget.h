// Memory admitted to a batch: each picture's peak is estimated from its header before it is read,
// and a batch on several threads starts a picture only while the estimates of the pictures under
// way and its own fit in the memory available when the batch began. A picture whose estimate
// alone is beyond that memory runs alone.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>

#include "engine/convert_file.h"

// The fixed part of any conversion's peak: the libraries' state, buffers of rows, the outputs'
// texts.
constexpr uint64_t kConversionBaseBytes = uint64_t{16} << 20;

// The most a conversion of the plan is expected to hold at once, from the canvas its picture's
// header declares: the decoded block, the reader's and the copy writer's working copies (a PNG's
// compressed data among them), and kConversionBaseBytes. A refused plan, a header that tells
// nothing and a canvas the readers refuse unread (beyond kPictureMaxPixels) cost
// kConversionBaseBytes.
uint64_t EstimatePeakBytes(const ConversionPlan& plan);

// Lets pictures begin while the sum of the admitted estimates fits in `budget` bytes, and any
// one picture when nothing else runs.
class MemoryAdmission {
  public:
    explicit MemoryAdmission(uint64_t budget) : budget_(budget) {}

    // Waits until `bytes` fit beside the pictures under way (or none is), then counts them.
    void Enter(uint64_t bytes);

    // The picture of `bytes` is done.
    void Leave(uint64_t bytes);

  private:
    const uint64_t budget_;
    std::mutex lock_;
    std::condition_variable freed_;
    uint64_t admitted_ = 0;  // guarded by lock_
    int running_ = 0;        // guarded by lock_
};
