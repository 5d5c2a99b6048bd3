#pragma once

#include <sys/mman.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <type_traits>
#include <utility>

// A contiguous array of plain values in pages of its own, grown and trimmed with mremap: the
// kernel moves the pages, so a long fetch never copies nor holds an old and a new copy side by
// side. The pages are faulted in ahead of the values a chunk at a time, not one by one.
template <typename T>
class GrowingArray {
    static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>);

public:
    GrowingArray() = default;
    GrowingArray(const GrowingArray&) = delete;
    GrowingArray& operator=(const GrowingArray&) = delete;
    GrowingArray(GrowingArray&& other) noexcept { swap(other); }
    GrowingArray& operator=(GrowingArray&& other) noexcept
    {
        GrowingArray(std::move(other)).swap(*this);
        return *this;
    }
    ~GrowingArray()
    {
        if (data_)
            munmap(data_, mapped_);
    }

    void swap(GrowingArray& other) noexcept
    {
        std::swap(data_, other.data_);
        std::swap(size_, other.size_);
        std::swap(capacity_, other.capacity_);
        std::swap(mapped_, other.mapped_);
    }

    const T* data() const { return data_; }
    std::size_t size() const { return size_; }
    const T& operator[](std::size_t i) const { return data_[i]; }

    void push_back(const T& value)
    {
        if (size_ == capacity_)
            grow(size_ + 1);
        data_[size_++] = value;
    }

    void append(const T* values, std::size_t count)
    {
        if (count == 0)
            return;
        if (capacity_ - size_ < count)
            grow(size_ + count);
        std::memcpy(data_ + size_, values, count * sizeof(T));
        size_ += count;
    }

    // Gives back the whole pages beyond the size.
    void trim()
    {
        if (size_ == 0) {
            GrowingArray().swap(*this);
            return;
        }
        const std::size_t bytes = pages(size_ * sizeof(T));
        if (bytes < mapped_ && mremap(data_, mapped_, bytes, 0) != MAP_FAILED) {
            mapped_ = bytes;
            capacity_ = std::min(capacity_, bytes / sizeof(T));
        }
    }

private:
    static constexpr std::size_t page = 4096;
    static constexpr std::size_t chunk = std::size_t(256) << 10;  // the most faulted in at once

    static std::size_t pages(std::size_t bytes) { return (bytes + page - 1) / page * page; }

    void grow(std::size_t needed)
    {
        if (needed > SIZE_MAX / 2 / sizeof(T))
            throw std::bad_alloc();
        const std::size_t filled = pages(capacity_ * sizeof(T));
        const std::size_t wanted = pages(std::max(needed * sizeof(T), filled + std::clamp(filled, page, chunk)));
        if (wanted > mapped_) {
            const std::size_t bytes = std::max(wanted, mapped_ * 2);
            void* bigger = data_ ? mremap(data_, mapped_, bytes, MREMAP_MAYMOVE)
                                 : mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
            if (bigger == MAP_FAILED)
                throw std::bad_alloc();
            data_ = static_cast<T*>(bigger);
            mapped_ = bytes;
        }
        // Faults the next pages in at once (where the kernel cannot, each faults in when written).
        madvise(reinterpret_cast<char*>(data_) + filled, wanted - filled, MADV_POPULATE_WRITE);
        capacity_ = wanted / sizeof(T);
    }

    T* data_ = nullptr;
    std::size_t size_ = 0;
    std::size_t capacity_ = 0;  // values in the pages faulted in
    std::size_t mapped_ = 0;  // bytes
};
