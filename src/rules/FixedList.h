#pragma once

#include <QtGlobal>

#include <algorithm>
#include <array>
#include <initializer_list>

namespace ludo::rules {

// A list with its storage inside: the rules run hundreds of thousands of turns a second in the
// simulator and the referee, so nothing on the turn path touches the heap.
template <typename T, int Capacity>
class FixedList
{
public:
    constexpr FixedList() = default;
    constexpr FixedList(std::initializer_list<T> items)
    {
        for (const T &item : items)
            append(item);
    }

    constexpr void append(const T &item)
    {
        Q_ASSERT(m_size < Capacity);
        m_items[m_size++] = item;
    }
    // Drops every entry for which remove holds, keeping the order of the rest. Each entry is copied
    // down either way, without a branch on the test.
    template <typename Remove>
    constexpr void removeIf(Remove remove)
    {
        int kept = 0;
        for (int i = 0; i < m_size; ++i) {
            const T item = m_items[i];
            m_items[kept] = item;
            kept += int(!remove(item));
        }
        m_size = kept;
    }
    constexpr void clear() { m_size = 0; }
    // Keeps the first count entries as they stand in the storage (filled through operator[]).
    constexpr void resize(int count)
    {
        Q_ASSERT(count >= 0 && count <= Capacity);
        m_size = count;
    }
    constexpr int size() const { return m_size; }
    constexpr bool isEmpty() const { return m_size == 0; }
    static constexpr int capacity() { return Capacity; }

    constexpr const T &operator[](int index) const { return m_items[index]; }
    constexpr T &operator[](int index) { return m_items[index]; }
    constexpr const T &first() const { return m_items[0]; }
    constexpr const T &last() const { return m_items[m_size - 1]; }

    constexpr const T *begin() const { return m_items.data(); }
    constexpr const T *end() const { return m_items.data() + m_size; }
    constexpr T *begin() { return m_items.data(); }
    constexpr T *end() { return m_items.data() + m_size; }

    constexpr bool contains(const T &item) const { return std::find(begin(), end(), item) != end(); }
    constexpr void removeAll(const T &item) { m_size = int(std::remove(begin(), end(), item) - begin()); }

    constexpr bool operator==(const FixedList &other) const
    {
        return m_size == other.m_size && std::equal(begin(), end(), other.begin());
    }

private:
    std::array<T, Capacity> m_items{};
    int m_size = 0;
};

} // namespace ludo::rules
