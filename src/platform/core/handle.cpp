/*
 * Hands out ids for live objects, reusing the most recently freed slot first and growing the table
 * only when none is free.
 */
#include "platform/core/handle.h"

namespace gd {

ObjectId ObjectRegistry::add(GameObject* object) {
    std::uint32_t index;
    if (!m_free.empty()) {
        index = m_free.back();
        m_free.pop_back();
    } else {
        index = static_cast<std::uint32_t>(m_slots.size());
        m_slots.emplace_back();
    }
    m_slots[index].object = object;
    ++m_live;
    return {index, m_slots[index].generation};
}

void ObjectRegistry::remove(ObjectId id) {
    // Stops a repeated removal from putting one slot on the free list twice.
    if (!get(id)) return;
    Slot& s = m_slots[id.index];
    s.object = nullptr;
    ++s.generation;
    m_free.push_back(id.index);
    --m_live;
}

}  // namespace gd
