// SPDX-License-Identifier: MIT
#pragma once

#include "vec.h"

#include <QVector>

#include <cstdint>
#include <unordered_map>
#include <unordered_set>

// Hash values by lattice point, taken from the GPU. A driver's sine of a large
// argument is its own (llvmpipe's differs from the C library's above about
// 1.3e7, reached by the finest octave after some 12 hours of flight), so a
// reference that is to follow the GPU's landscape takes its hashes from here.
// Points asked for but not held are remembered, to be fetched and tried again.
class LatticeHashes
{
public:
    bool find(Vec2 point, float *value) const;
    void insert(Vec2 point, float value);
    int size() const { return int(m_values.size()); }
    // Every lookup that found nothing, counted: a calculation that leaves it
    // unchanged had all its hashes.
    quint64 misses() const { return m_misses; }

    // The points asked for since the last call that were not held.
    QVector<Vec2> takeMissing();

private:
    // Lattice points are whole numbers, whose float patterns end in zeros:
    // the bits are mixed before they pick a bucket.
    struct Mix
    {
        std::size_t operator()(std::uint64_t key) const;
    };
    static std::uint64_t key(Vec2 point);

    std::unordered_map<std::uint64_t, float, Mix> m_values;
    mutable std::unordered_set<std::uint64_t, Mix> m_missing;
    mutable quint64 m_misses = 0;
};
