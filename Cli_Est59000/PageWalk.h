#pragma once

#include <QList>
#include <optional>

/// Where a Page Down (forward) or Page Up walk from the tab stop `current` ends. `containers`
/// holds the container of each focusable tab stop of the screen in walking order, which goes
/// round. The walk ends on the first stop whose container differs from that of the stop before
/// it: the first control of the next container, or going back the last control of the previous
/// one. nullopt when every stop lies in one container: the focus then stays where it is.
template <class Container>
std::optional<int> pageWalkTarget(const QList<Container>& containers, int current, bool forward)
{
    const int count = int(containers.size());
    if (current < 0 || current >= count)
        return std::nullopt;
    const int step = forward ? 1 : -1;
    int before = current;
    for (int walked = 1; walked < count; ++walked) {
        const int at = ((before + step) % count + count) % count;
        if (containers[at] != containers[before])
            return at;
        before = at;
    }
    return std::nullopt;
}
