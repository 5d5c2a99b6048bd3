#pragma once

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <type_traits>
#include <utility>

// A contiguous array of plain values that grows with realloc. The C library grows and
// shrinks a large block by remapping its pages, so a long fetch never holds an old and a
// new copy side by side, and trimming to the final size copies nothing.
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
    ~GrowingArray() { std::free(data_); }

    void swap(GrowingArray& other) noexcept
    {
        std::swap(data_, other.data_);
        std::swap(size_, other.size_);
        std::swap(capacity_, other.capacity_);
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

    // Gives back the room beyond the size.
    void trim()
    {
        if (size_ == capacity_)
            return;
        if (size_ == 0) {
            GrowingArray().swap(*this);
            return;
        }
        if (T* smaller = static_cast<T*>(std::realloc(data_, size_ * sizeof(T)))) {
            data_ = smaller;
            capacity_ = size_;
        }
    }

private:
    void grow(std::size_t needed)
    {
        std::size_t capacity = capacity_ < 1024 ? 1024 : capacity_ + capacity_ / 2;
        if (capacity < needed)
            capacity = needed;
        if (capacity > SIZE_MAX / sizeof(T))
            throw std::bad_alloc();
        T* bigger = static_cast<T*>(std::realloc(data_, capacity * sizeof(T)));
        if (!bigger)
            throw std::bad_alloc();
        data_ = bigger;
        capacity_ = capacity;
    }

    T* data_ = nullptr;
    std::size_t size_ = 0;
    std::size_t capacity_ = 0;
};
