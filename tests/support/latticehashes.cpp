// SPDX-License-Identifier: MIT
#include "latticehashes.h"

#include <cstring>

// Stores GPU hash values under the exact bits of a lattice point and gathers the points that were
// looked up in vain. find() fills that gathering, takeMissing() hands it over and empties it, and
// insert() brings the fetched values in for another try.
std::size_t LatticeHashes::Mix::operator()(std::uint64_t key) const
{
    // splitmix64's finaliser
    key = (key ^ (key >> 30)) * 0xbf58476d1ce4e5b9ULL;
    key = (key ^ (key >> 27)) * 0x94d049bb133111ebULL;
    return std::size_t(key ^ (key >> 31));
}

std::uint64_t LatticeHashes::key(Vec2 point)
{
    std::uint32_t x = 0;
    std::uint32_t y = 0;
    std::memcpy(&x, &point.x, sizeof x);
    std::memcpy(&y, &point.y, sizeof y);
    // The bits of x fill the upper half, those of y the lower: (1, 2) gives 0x3f80000040000000.
    // takeMissing() takes the key apart again the same way.
    return (std::uint64_t(x) << 32) | y;
}

bool LatticeHashes::find(Vec2 point, float *value) const
{
    const std::uint64_t k = key(point);
    const auto found = m_values.find(k);
    if (found == m_values.end()) {
        // A set, so a point missed five times is fetched once, though m_misses grows by five.
        m_missing.insert(k);
        ++m_misses;
        return false;
    }
    *value = found->second;
    return true;
}

void LatticeHashes::insert(Vec2 point, float value)
{
    m_values[key(point)] = value;
}

QVector<Vec2> LatticeHashes::takeMissing()
{
    QVector<Vec2> points;
    points.reserve(int(m_missing.size()));
    for (const std::uint64_t k : m_missing) {
        const std::uint32_t x = std::uint32_t(k >> 32);
        const std::uint32_t y = std::uint32_t(k);
        Vec2 point;
        std::memcpy(&point.x, &x, sizeof x);
        std::memcpy(&point.y, &y, sizeof y);
        points.append(point);
    }
    m_missing.clear();
    return points;
}
