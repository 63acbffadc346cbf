/*
 * Looks an operation up by name once, at construction, and keeps a pointer into the registry,
 * which must therefore outlive the binding.
 */
#include "platform/core/types.h"

namespace gd {

Binding::Binding(Component& target, const std::string& op, const TypeRegistry& types)
    : m_target(target), m_op(op) {
    const TypeDesc* desc = types.of(target);
    if (!desc) throw SceneError("binding to '" + op + "' on a component type nobody registered");
    m_fn = desc->op(op);
    if (!m_fn) throw SceneError("binding to unknown operation '" + op + "' of " + desc->name);
}

void Binding::invoke() const {
    if (Component* c = m_target.get(); c && m_fn) (*m_fn)(*c);
}

}  // namespace gd
