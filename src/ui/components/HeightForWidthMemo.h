#pragma once

#include <array>
#include <utility>

namespace vantermoor::ui {

// The last few heights a widget worked out for a width. Nested layouts that wrap text ask a
// widget for the height at the same few widths over and over while they settle (the minimum and
// the preferred pass of every level ask again), and each answer means shaping its text; the
// widget keeps the answers until what it shows changes, and then forgets them all.
class HeightForWidthMemo {
public:
    template <typename Compute>
    int height(int width, Compute &&compute) const {
        for (int index = 0; index < m_count; ++index) {
            if (m_entries[index].first == width) return m_entries[index].second;
        }
        const int result = std::forward<Compute>(compute)(width);
        m_entries[m_next] = {width, result};
        m_next = (m_next + 1) % static_cast<int>(m_entries.size());
        if (m_count < static_cast<int>(m_entries.size())) ++m_count;
        return result;
    }

    void forget() {
        m_count = 0;
        m_next = 0;
    }

private:
    mutable std::array<std::pair<int, int>, 4> m_entries{};
    mutable int m_count = 0;
    mutable int m_next = 0;
};

} // namespace vantermoor::ui
