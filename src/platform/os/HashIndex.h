#pragma once

#include <cstddef>
#include <vector>

namespace os {

// Places (positions in some list) by a hash, in one flat table with open addressing, so that a
// lookup costs one probe of adjacent slots and an insert no allocation of its own. A hash is only
// a hint: Find asks the caller which of the places with that hash is the one looked for.
// A slot is taken by the hash's low bits, so the hashes given must be ones whose low bits no
// outside input can steer (KeyedHash): hashes that agree there fill one run of slots, and each
// insert and lookup then walks the whole run.
// Does not: remove places, or hash anything itself.
template <class Place>
class HashIndex {
public:
    void Reserve(std::size_t count)
    {
        if (count * 2 > slots_.size())
            Rehash(Capacity(count));
    }

    // The first place with this hash for which matches(place) holds, or nullptr.
    template <class Matches>
    const Place* Find(std::size_t hash, Matches matches) const
    {
        if (slots_.empty())
            return nullptr;
        const std::size_t mask = slots_.size() - 1;
        for (std::size_t at = hash & mask;; at = (at + 1) & mask) {
            const Slot& slot = slots_[at];
            if (!slot.used)
                return nullptr;
            if (slot.hash == hash && matches(slot.place))
                return &slot.place;
        }
    }

    void Insert(std::size_t hash, Place place)
    {
        if ((count_ + 1) * 2 > slots_.size())
            Rehash(Capacity(count_ + 1));
        Put(hash, place);
        ++count_;
    }

private:
    struct Slot {
        std::size_t hash = 0;
        Place place {};
        bool used = false;
    };

    // A power of two at least twice count, so that at least half the slots stay free.
    static std::size_t Capacity(std::size_t count)
    {
        std::size_t capacity = 16;
        while (capacity < count * 2)
            capacity *= 2;
        return capacity;
    }

    void Put(std::size_t hash, const Place& place)
    {
        const std::size_t mask = slots_.size() - 1;
        std::size_t at = hash & mask;
        while (slots_[at].used)
            at = (at + 1) & mask;
        slots_[at] = Slot{hash, place, true};
    }

    void Rehash(std::size_t capacity)
    {
        std::vector<Slot> old(capacity);
        old.swap(slots_);
        for (const Slot& slot : old)
            if (slot.used)
                Put(slot.hash, slot.place);
    }

    std::vector<Slot> slots_;
    std::size_t count_ = 0;
};

} // namespace os
