#pragma once

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/object.h"

namespace gd {

struct Material;
struct Texture;

/// A scene that cannot be built as written (a binding to an operation that does not exist...).
class SceneError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

/// What scripts and controls may do with one component type: operations by name and numeric
/// fields to read (and, for tests, to write).
struct TypeDesc {
    using Op = std::function<void(Component&)>;
    struct Field {
        std::function<double(const Component&)> get;
        std::function<void(Component&, double)> set;
        /// The values `set` can take without a conversion that loses or wraps them.
        double lowest = std::numeric_limits<std::int32_t>::min();
        double highest = std::numeric_limits<std::int32_t>::max();
        bool whole = false;  ///< only whole numbers (int, bool and enum members)
        /// Whether `v` can be set as it is (finite, in range, whole where it must be).
        bool holds(double v) const {
            return std::isfinite(v) && v >= lowest && v <= highest && (!whole || v == std::floor(v));
        }
    };
    std::string name;
    std::type_index type = typeid(void);
    bool (*isA)(const Component&) = nullptr;
    std::map<std::string, Op> ops;
    std::map<std::string, Field> fields;
    /// Shared material and texture assets a component holds, read by name (a script checks
    /// which picture a material shows).
    std::map<std::string, std::function<std::shared_ptr<Material>(const Component&)>> materials;
    std::map<std::string, std::function<std::shared_ptr<Texture>(const Component&)>> textures;

    const Op* op(const std::string& n) const {
        auto it = ops.find(n);
        return it == ops.end() ? nullptr : &it->second;
    }
    const Field* field(const std::string& n) const {
        auto it = fields.find(n);
        return it == fields.end() ? nullptr : &it->second;
    }
};

/// Declares one type's operations and fields: `t.op("Add500", [](Cash& c) { c.Add500(); });`
template <class T>
class TypeBuilder {
  public:
    explicit TypeBuilder(TypeDesc& d) : m_desc(d) {}
    /// An operation without arguments.
    TypeBuilder& op(const std::string& name, std::function<void(T&)> fn) {
        m_desc.ops[name] = [fn = std::move(fn)](Component& c) { fn(static_cast<T&>(c)); };
        return *this;
    }
    /// A numeric member (int, float, double, bool or an enum) that scripts may read and set.
    template <class M, class C>
    TypeBuilder& field(const std::string& name, M C::*member) {
        static_assert(std::is_arithmetic_v<M> || std::is_enum_v<M>, "numeric fields only");
        static_assert(std::is_base_of_v<C, T>, "a member of the type or of a base");
        TypeDesc::Field f{
            [member](const Component& c) { return static_cast<double>(static_cast<const T&>(c).*member); },
            [member](Component& c, double v) { static_cast<T&>(c).*member = static_cast<M>(v); }};
        // A cast from double is undefined outside the member's range, so the range travels along.
        using Held = typename std::conditional_t<std::is_enum_v<M>, std::underlying_type<M>,
                                                 std::type_identity<M>>::type;
        f.lowest = static_cast<double>(std::numeric_limits<Held>::lowest());
        f.highest = static_cast<double>(std::numeric_limits<Held>::max());
        f.whole = std::is_integral_v<Held>;
        // A 64-bit maximum rounds up to a double just past it.
        if constexpr (std::numeric_limits<Held>::digits > std::numeric_limits<double>::digits)
            f.highest = std::nextafter(f.highest, 0.0);
        m_desc.fields[name] = std::move(f);
        return *this;
    }
    /// A numeric value read and written through functions (array elements, derived values); the
    /// setter is given values within a 32-bit int's range, so it may cast to one.
    TypeBuilder& value(const std::string& name, std::function<double(const T&)> get,
                       std::function<void(T&, double)> set) {
        m_desc.fields[name] = TypeDesc::Field{
            [get = std::move(get)](const Component& c) { return get(static_cast<const T&>(c)); },
            [set = std::move(set)](Component& c, double v) { set(static_cast<T&>(c), v); }};
        return *this;
    }
    /// A read-only numeric value computed on demand.
    TypeBuilder& value(const std::string& name, std::function<double(const T&)> get) {
        m_desc.fields[name] = TypeDesc::Field{
            [get = std::move(get)](const Component& c) { return get(static_cast<const T&>(c)); }, nullptr};
        return *this;
    }

    /// A material asset held by the component, read by name.
    template <class C>
    TypeBuilder& material(const std::string& name, std::shared_ptr<Material> C::*member) {
        return material(name, [member](const T& c) { return c.*member; });
    }
    /// A material reached through a function (an element of an array).
    TypeBuilder& material(const std::string& name, std::function<std::shared_ptr<Material>(const T&)> get) {
        m_desc.materials[name] = [get = std::move(get)](const Component& c) {
            return get(static_cast<const T&>(c));
        };
        return *this;
    }
    /// A texture asset held by the component, read by name.
    template <class C>
    TypeBuilder& texture(const std::string& name, std::shared_ptr<Texture> C::*member) {
        return texture(name, [member](const T& c) { return c.*member; });
    }
    /// A texture reached through a function.
    TypeBuilder& texture(const std::string& name, std::function<std::shared_ptr<Texture>(const T&)> get) {
        m_desc.textures[name] = [get = std::move(get)](const Component& c) {
            return get(static_cast<const T&>(c));
        };
        return *this;
    }

  private:
    TypeDesc& m_desc;
};

/// Every component type that scripts and controls can name. Types declare themselves with a
/// static `describe(TypeBuilder<T>&)`; a type registered later under a derived class may
/// call its base's `describe` to inherit the base's operations.
class TypeRegistry {
  public:
    template <class T>
    TypeDesc& add(const std::string& name) {
        auto d = std::make_unique<TypeDesc>();
        d->name = name;
        d->type = typeid(T);
        d->isA = [](const Component& c) { return dynamic_cast<const T*>(&c) != nullptr; };
        TypeBuilder<T> b(*d);
        if constexpr (requires { T::describe(b); }) T::describe(b);
        TypeDesc& ref = *d;
        m_byType[ref.type] = &ref;
        m_byName[name] = std::move(d);
        return ref;
    }
    /// By script name, or null.
    const TypeDesc* find(const std::string& name) const {
        auto it = m_byName.find(name);
        return it == m_byName.end() ? nullptr : it->second.get();
    }
    /// The description of a component's own (most derived) type, or null.
    const TypeDesc* of(const Component& c) const {
        auto it = m_byType.find(typeid(c));
        return it == m_byType.end() ? nullptr : it->second;
    }
    /// All registered names, sorted.
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (auto& [n, d] : m_byName) out.push_back(n);
        return out;
    }

  private:
    std::map<std::string, std::unique_ptr<TypeDesc>> m_byName;
    std::unordered_map<std::type_index, TypeDesc*> m_byType;
};

/// A control's link to an operation of a component, checked when the scene is built.
class Binding {
  public:
    Binding() = default;
    /// Calls `op` on `target` when invoked; throws `SceneError` if the type has no such operation.
    Binding(Component& target, const std::string& op, const TypeRegistry& types);
    /// Runs the operation unless the target is gone.
    void invoke() const;
    const std::string& opName() const { return m_op; }
    Component* target() const { return m_target.get(); }
    /// For a copied control: follow the target into the copy when it lay inside the template.
    void remap(const CloneMap& map) { m_target = map.map(m_target); }

  private:
    Ref<Component> m_target;
    std::string m_op;
    const TypeDesc::Op* m_fn = nullptr;
};

}  // namespace gd
