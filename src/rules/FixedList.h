#pragma once

#include <QtGlobal>

#include <algorithm>
#include <array>
#include <initializer_list>

namespace ludo::rules {

// A list with its storage inside: the rules run hundreds of thousands of turns a second in the
// simulator and the referee, so nothing on the turn path touches the heap.
//
// Its bounds hold in every build, because the referee works on what the network sends it and a
// crash there would stop every table of the server. An operation that would leave them is refused
// instead: append() past the capacity and resize() beyond it change nothing and return false, and
// operator[], first() and last() outside the entries reach a spare slot behind the storage, which is
// never one of the entries (what it holds means nothing). The spare slot is chosen without a
// branch, so a checked access costs no more than a compare.
template <typename T, int Capacity>
class FixedList
{
    static_assert(Capacity > 0);

public:
    constexpr FixedList() = default;
    // Entries beyond the capacity are dropped.
    constexpr FixedList(std::initializer_list<T> items)
    {
        for (const T &item : items)
            append(item);
    }

    constexpr bool append(const T &item)
    {
        if (m_size >= Capacity)
            return false;
        m_items[m_size++] = item;
        return true;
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
    // Keeps the first count entries; growing brings back the storage as it stands (default values,
    // or entries dropped before).
    constexpr bool resize(int count)
    {
        if (count < 0 || count > Capacity)
            return false;
        m_size = count;
        return true;
    }
    constexpr int size() const { return m_size; }
    constexpr bool isEmpty() const { return m_size == 0; }
    static constexpr int capacity() { return Capacity; }

    constexpr const T &operator[](int index) const { return m_items[slot(index)]; }
    constexpr T &operator[](int index) { return m_items[slot(index)]; }
    constexpr const T &first() const { return m_items[slot(0)]; }
    constexpr const T &last() const { return m_items[slot(m_size - 1)]; }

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
    // The storage index of an entry; the spare slot for anything else (a negative index included).
    constexpr int slot(int index) const { return unsigned(index) < unsigned(m_size) ? index : Capacity; }

    std::array<T, Capacity + 1> m_items{}; // the entries, then the spare slot
    int m_size = 0;
};

} // namespace ludo::rules
