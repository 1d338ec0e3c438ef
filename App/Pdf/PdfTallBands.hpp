// The shared memory of a PDF document's tall bands: the sets of band buffers that a document and its
// copies lend, one band at a time, to bands stretched over what a band edge may not cut.
#pragma once

#include "OrlixCore/Raster/GrayImage.hpp"

#include <array>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <utility>
#include <vector>

namespace orlix {

// The memory of bands stretched over what cannot be cut (an image, a figure), shared by a document
// and its copies and lent to one band at a time: copies drawing pages side by side each hold
// band-sized memory, and more only while they draw such a band.
// - A band too tall to draw at any time waits for its turn on the first two sets, the second only
//   for bands of at most 16 MB: MuPDF's own memory for the band (a decoded image, clip masks,
//   groups) grows with its height too, so the turn covers the drawing. The small second set lets
//   the two steady workers draw pages of photographs side by side (100 such pages: 3.7-4.1 -> 2.8-3.1
//   s on six cores); a second set of any size let two page-sized figures be drawn at once, and took
//   the mixed manual's peak from 104 to 130-143 MB for no time.
// - A shorter stretched band takes any set that is free, so that each page worker finds one. Plot
//   pages draw two or three such bands, and fresh memory for each, cleared by the system first,
//   made 100 of them about 10 % slower.
// - A set keeps its memory after a band only up to 16 MB: a page-sized band is rare, and memory
//   kept for it stayed in the process for the rest of the job.
struct PdfTallBands {
    struct Buffers {
        bool taken = false;
        GrayImage gray;           // the band's gray rows
        std::vector<uint8_t> rgb; // its RGB rows, for a page drawn through RGB
    };
    std::mutex lock;
    std::condition_variable freed;
    std::array<Buffers, 4> buffers; // one for each page worker

    // Holds a set of buffers for the life of the object.
    class Turn {
    public:
        // Waits for a set that may hold a band of `bytes`.
        Turn(PdfTallBands& tall, size_t bytes) : tall_(tall) {
            std::unique_lock guard(tall_.lock);
            tall_.freed.wait(guard, [&] { return (held_ = tall_.free(bytes)) != nullptr; });
            held_->taken = true;
        }
        // Takes the first set that is free now, if any is.
        Turn(PdfTallBands& tall, std::try_to_lock_t) : tall_(tall) {
            std::lock_guard guard(tall_.lock);
            for (Buffers& set : tall_.buffers) {
                if (!set.taken) {
                    held_ = &set;
                    held_->taken = true;
                    break;
                }
            }
        }
        ~Turn() {
            if (!held_) {
                return;
            }
            Buffers spare; // freed outside the lock
            {
                std::lock_guard guard(tall_.lock);
                if (held_->gray.pixels.capacity() + held_->rgb.capacity() > keptBytes) {
                    std::swap(spare.gray, held_->gray);
                    std::swap(spare.rgb, held_->rgb);
                }
                held_->taken = false;
            }
            tall_.freed.notify_all();
        }
        bool held() const { return held_ != nullptr; }
        GrayImage& gray() const { return held_->gray; }
        std::vector<uint8_t>& rgb() const { return held_->rgb; }
        Turn(const Turn&) = delete;
        Turn& operator=(const Turn&) = delete;

    private:
        PdfTallBands& tall_;
        Buffers* held_ = nullptr;
    };

    // Frees the memory of the sets no band holds now.
    void letGoIdle() {
        decltype(buffers) idle;
        {
            std::lock_guard guard(lock);
            for (size_t i = 0; i < buffers.size(); ++i) {
                if (!buffers[i].taken) std::swap(idle[i], buffers[i]);
            }
        }
    }

private:
    // The second set only takes tall bands of at most this many bytes, so that it stays small; and
    // no set keeps more than this after its band.
    static constexpr size_t secondSetBytes = size_t(16) << 20;
    static constexpr size_t keptBytes = secondSetBytes;

    Buffers* free(size_t bytes) {
        if (!buffers[0].taken) {
            return &buffers[0];
        }
        if (!buffers[1].taken && bytes <= secondSetBytes) {
            return &buffers[1];
        }
        return nullptr;
    }
};

} // namespace orlix
