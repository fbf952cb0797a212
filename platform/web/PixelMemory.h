#pragma once

#include <cstddef>
#include <cstdint>

namespace web {

// Memory for the client's copy of a page's picture, mapped apart from the heap: a picture let
// go gives its screen's worth back to the system at once, where the heap would keep it free
// but resident. Move only.
class PixelMemory {
public:
    PixelMemory() = default;
    PixelMemory(PixelMemory&& other) noexcept;
    PixelMemory& operator=(PixelMemory&& other) noexcept;
    PixelMemory(const PixelMemory&) = delete;
    PixelMemory& operator=(const PixelMemory&) = delete;
    ~PixelMemory() { release(); }

    // Room for at least `count` pixels, what it held left undefined; the memory held is kept
    // when it is enough. False, holding none, when the system has none to give.
    bool reserve(std::size_t count);
    void release();
    std::uint32_t* data() const { return pixels_; }
    // What every copy holds now, in bytes. Any thread.
    static std::size_t heldBytes();

private:
    std::uint32_t* pixels_ = nullptr;
    std::size_t capacity_ = 0;
};

} // namespace web
