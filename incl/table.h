// Fixed tables indexed as the programs count: from 1.
//
// Table1<T, N>, Table2<T, N1, N2> and Table3<T, N1, N2, N3> hold exactly
// N (N1 * N2, N1 * N2 * N3) values in one std::array. They are read and
// written with 1-based indices through operator(): t(i), t(i, j), t(i, j, k),
// so a formula reads as the system writes it. The first index varies fastest
// in memory, as in the stored files.
//
// Every index is checked: an index outside 1..N throws std::out_of_range.
// That check is a safety net against a programming fault; callers check a
// count or number taken from a file or a user themselves and answer with a
// status before it reaches a table (use in_range()).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>

[[noreturn]] inline void table_index_fault(int32_t i, int32_t n) {
    throw std::out_of_range("table index " + std::to_string(i) + " outside 1.." + std::to_string(n));
}

template <class T, int32_t N>
struct Table1 {
    static_assert(N > 0);
    std::array<T, static_cast<std::size_t>(N)> a{};

    static constexpr int32_t size() { return N; }
    static constexpr bool in_range(int32_t i) { return i >= 1 && i <= N; }

    T& operator()(int32_t i) {
        if (!in_range(i)) table_index_fault(i, N);
        return a[static_cast<std::size_t>(i - 1)];
    }
    const T& operator()(int32_t i) const {
        if (!in_range(i)) table_index_fault(i, N);
        return a[static_cast<std::size_t>(i - 1)];
    }

    void fill(const T& v) { a.fill(v); }
    T* data() { return a.data(); }
    const T* data() const { return a.data(); }
    auto begin() { return a.begin(); }
    auto end() { return a.end(); }
    auto begin() const { return a.begin(); }
    auto end() const { return a.end(); }

    friend bool operator==(const Table1&, const Table1&) = default;
};

template <class T, int32_t N1, int32_t N2>
struct Table2 {
    static_assert(N1 > 0 && N2 > 0);
    std::array<T, static_cast<std::size_t>(N1) * static_cast<std::size_t>(N2)> a{};

    static constexpr int32_t extent1() { return N1; }
    static constexpr int32_t extent2() { return N2; }
    static constexpr bool in_range(int32_t i, int32_t j) { return i >= 1 && i <= N1 && j >= 1 && j <= N2; }

    T& operator()(int32_t i, int32_t j) { return a[offset(i, j)]; }
    const T& operator()(int32_t i, int32_t j) const { return a[offset(i, j)]; }

    void fill(const T& v) { a.fill(v); }
    T* data() { return a.data(); }
    const T* data() const { return a.data(); }

    friend bool operator==(const Table2&, const Table2&) = default;

private:
    static std::size_t offset(int32_t i, int32_t j) {
        if (i < 1 || i > N1) table_index_fault(i, N1);
        if (j < 1 || j > N2) table_index_fault(j, N2);
        return static_cast<std::size_t>(i - 1) + static_cast<std::size_t>(N1) * static_cast<std::size_t>(j - 1);
    }
};

template <class T, int32_t N1, int32_t N2, int32_t N3>
struct Table3 {
    static_assert(N1 > 0 && N2 > 0 && N3 > 0);
    std::array<T, static_cast<std::size_t>(N1) * static_cast<std::size_t>(N2) * static_cast<std::size_t>(N3)> a{};

    static constexpr int32_t extent1() { return N1; }
    static constexpr int32_t extent2() { return N2; }
    static constexpr int32_t extent3() { return N3; }
    static constexpr bool in_range(int32_t i, int32_t j, int32_t k) {
        return i >= 1 && i <= N1 && j >= 1 && j <= N2 && k >= 1 && k <= N3;
    }

    T& operator()(int32_t i, int32_t j, int32_t k) { return a[offset(i, j, k)]; }
    const T& operator()(int32_t i, int32_t j, int32_t k) const { return a[offset(i, j, k)]; }

    void fill(const T& v) { a.fill(v); }
    T* data() { return a.data(); }
    const T* data() const { return a.data(); }

    friend bool operator==(const Table3&, const Table3&) = default;

private:
    static std::size_t offset(int32_t i, int32_t j, int32_t k) {
        if (i < 1 || i > N1) table_index_fault(i, N1);
        if (j < 1 || j > N2) table_index_fault(j, N2);
        if (k < 1 || k > N3) table_index_fault(k, N3);
        return static_cast<std::size_t>(i - 1) +
               static_cast<std::size_t>(N1) *
                   (static_cast<std::size_t>(j - 1) + static_cast<std::size_t>(N2) * static_cast<std::size_t>(k - 1));
    }
};
