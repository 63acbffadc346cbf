/*
 * Owns a scene's objects and drives their components through awake, enable, start, the per-frame
 * hooks, disable and destroy. Activity changes go through refreshActive and setLive, which also
 * keep the tag, type and hook indexes in step, with entries keyed by creation serial. Destroyed
 * objects leave the lookups at once but stay allocated until freeDestroyed, so a hook may destroy
 * its own object. While m_building is set no component wakes; finishBuilding, or the end of an
 * outermost instantiate, wakes them.
 */
#include "platform/core/scene.h"

#include <vector>

#include "platform/core/engine.h"

namespace gd {

Scene::Scene(Engine& engine, std::string name, int buildIndex)
    : m_engine(engine), m_name(std::move(name)), m_buildIndex(buildIndex) {}

Scene::~Scene() { unload(); }

void Scene::registerObject(GameObject& o) {
    o.m_serial = m_engine.nextSerial();
    o.m_id = m_engine.objects().add(&o);
    // The serial is the index key, so it must be assigned first. Templates get an id but no name
    // entry, which keeps them out of find.
    if (!o.m_template) m_nameIndex[o.m_name].emplace(o.m_serial, &o);
}

GameObject& Scene::createObject(std::string name, GameObject* parent) {
    // A child created under a template is a template too, so it does not wake either.
    const bool tmpl = parent && parent->isTemplate();
    auto owned = std::unique_ptr<GameObject>(new GameObject(*this, std::move(name), tmpl));
    GameObject& o = *owned;
    m_objects.emplace(&o, std::move(owned));
    registerObject(o);
    o.m_parent = parent;
    if (parent)
        parent->m_children.push_back(&o);
    else
        m_roots.push_back(&o);
    refreshActive(o);
    return o;
}

// The template joins neither the roots nor the activity pass; m_objects alone holds it until it is
// destroyed or the scene unloads.
GameObject& Scene::createTemplate(std::string name) {
    auto owned = std::unique_ptr<GameObject>(new GameObject(*this, std::move(name), true));
    GameObject& o = *owned;
    m_objects.emplace(&o, std::move(owned));
    registerObject(o);
    return o;
}

std::vector<GameObject*> Scene::roots() const { return m_roots; }

// --- activity ---

void Scene::refreshActive(GameObject& root) {
    if (m_building) return;
    // Pass 1 settles every flag and index in the subtree; pass 2 runs hooks, so a hook sees the
    // whole subtree's new state (a parent's awake can look up its children).
    std::vector<std::pair<Component*, bool>> changes;
    std::vector<GameObject*> stack{&root};
    while (!stack.empty()) {
        GameObject* o = stack.back();
        stack.pop_back();
        // A parent is popped before its children, so its flag is already the new one here. Hiding
        // a parent turns a child's want false while the child's own flag stays true, so showing
        // the parent brings the child back.
        const bool want = !o->m_template && !o->m_destroyed && o->m_activeSelf &&
                          (!o->m_parent || o->m_parent->m_activeInHierarchy);
        if (want != o->m_activeInHierarchy) {
            o->m_activeInHierarchy = want;
            auto& tagged = m_tagIndex[o->m_tag];
            if (want)
                tagged.emplace(o->m_serial, o);
            else
                tagged.erase(o->m_serial);
            for (auto& c : o->m_components) {
                const bool live = want && c->m_enabled;
                if (live != c->m_live) changes.emplace_back(c.get(), live);
            }
        }
        // Pushed in reverse so that the first child is popped first: hooks run parent before
        // child, and siblings in list order.
        for (auto it = o->m_children.rbegin(); it != o->m_children.rend(); ++it) stack.push_back(*it);
    }
    for (auto& [c, live] : changes) {
        if (live == c->m_live) continue;  // an earlier hook changed it again
        setLive(*c, live);
    }
}

void Scene::setLive(Component& c, bool live) {
    // The flag and the indexes change before any hook runs, so a hook that searches for this
    // component, or switches it off again, works on the current state.
    c.m_live = live;
    if (live) {
        m_active.emplace(c.m_serial, &c);
        m_hookOrder.reset();
        for (auto& [key, idx] : m_typeIndex)
            if (idx.isA(c)) idx.items.emplace(c.m_serial, &c);
        if (!c.m_awoken) {
            c.m_awoken = true;
            c.awake();
            if (!c.m_live) return;  // awake hid or disabled it
        }
        c.onEnable();
        // Awake and start run once in a component's life, onEnable each time it goes live. If it
        // is disabled and enabled again before its start, the queued flag prevents a second entry.
        if (c.m_live && !c.m_started && !c.m_startQueued) {
            c.m_startQueued = true;
            m_pendingStart.push_back(&c);
        }
    } else {
        m_active.erase(c.m_serial);
        m_hookOrder.reset();
        for (auto& [key, idx] : m_typeIndex) idx.items.erase(c.m_serial);
        if (c.m_awoken) c.onDisable();
    }
}

void Scene::componentAdded(Component& c) {
    if (m_building) return;
    GameObject& o = c.gameObject();
    if (o.m_activeInHierarchy && c.m_enabled) setLive(c, true);
}

void Scene::componentEnabledChanged(Component& c) {
    if (m_building) return;
    const bool live = c.gameObject().m_activeInHierarchy && c.m_enabled;
    if (live != c.m_live) setLive(c, live);
}

void Scene::tagChanged(GameObject& o, const std::string& old) {
    // The tag index holds active objects only; an inactive one is filed under its current tag when
    // refreshActive turns it on.
    if (!o.m_activeInHierarchy) return;
    m_tagIndex[old].erase(o.m_serial);
    m_tagIndex[o.m_tag].emplace(o.m_serial, &o);
}

void Scene::nameChanged(GameObject& o, const std::string& old) {
    if (o.m_template || o.m_destroyed) return;
    m_nameIndex[old].erase(o.m_serial);
    m_nameIndex[o.m_name].emplace(o.m_serial, &o);
}

void Scene::finishBuilding() {
    m_building = false;
    // Iterates over a copy because waking components can add or remove roots. A root destroyed
    // meanwhile is still allocated, and its destroyed flag keeps it inactive.
    for (GameObject* r : std::vector<GameObject*>(m_roots)) refreshActive(*r);
}

// --- lookups ---

Component* Scene::firstOf(std::type_index key, bool (*isA)(const Component&)) {
    auto it = m_typeIndex.find(key);
    if (it == m_typeIndex.end()) {
        // First query of this type: index what is live now; setLive keeps it current after.
        TypeIndex idx{isA, {}};
        for (auto& [serial, c] : m_active)
            if (isA(*c)) idx.items.emplace(serial, c);
        it = m_typeIndex.emplace(key, std::move(idx)).first;
    }
    return it->second.items.empty() ? nullptr : it->second.items.begin()->second;
}

GameObject* Scene::findWithTag(std::string_view tag) const {
    auto it = m_tagIndex.find(std::string(tag));
    if (it == m_tagIndex.end() || it->second.empty()) return nullptr;
    return it->second.begin()->second;
}

// The first step matches an object at any depth, active or not. Unlike findChild, it tries the
// next object of that name when the rest of the path fails: with two objects named A, "A/B" finds
// the B under the second.
GameObject* Scene::find(std::string_view path) const {
    const auto slash = path.find('/');
    const std::string head(path.substr(0, slash));
    auto it = m_nameIndex.find(head);
    if (it == m_nameIndex.end()) return nullptr;
    for (auto& [serial, o] : it->second) {
        if (slash == std::string_view::npos) return o;
        if (auto* f = o->findChild(path.substr(slash + 1))) return f;
    }
    return nullptr;
}

// --- copies and destruction ---

GameObject& Scene::instantiate(const GameObject& original, const glm::vec3& position,
                               const glm::quat& rotation, GameObject* parent) {
    CloneMap map;
    // Build the whole copy while nothing can wake, then wake it in one go.
    const bool wasBuilding = m_building;
    // The earlier value is restored afterwards, so a copy made during scene building stays asleep
    // until finishBuilding.
    m_building = true;
    std::function<GameObject&(const GameObject&, GameObject*)> copyTree =
        [&](const GameObject& src, GameObject* into) -> GameObject& {
        GameObject& o = createObject(src.m_name, into);
        o.m_template = false;
        o.m_tag = src.m_tag;
        o.m_activeSelf = src.m_activeSelf;
        o.m_transform = src.m_transform;
        map.m_map[&src] = &o;
        // Copies keep the order of the source components, because CloneMap finds a component's
        // counterpart by its position in the list.
        for (auto& c : src.m_components) {
            auto copy = c->clone();
            if (!copy) throw SceneError("component of '" + src.m_name + "' cannot be copied");
            o.attach(std::move(copy));
        }
        for (auto* ch : src.m_children) copyTree(*ch, &o);
        return o;
    };
    GameObject& root = copyTree(original, parent);
    // The pose is in world space and replaces the original's own; it is set before waking so that
    // awake already sees it.
    root.setPosition(position);
    root.setRotation(rotation);
    // Runs only once the whole tree exists, so a reference to any object in it, including a later
    // sibling, can be redirected to its copy.
    for (auto& [src, o] : map.m_map)
        for (auto& c : o->m_components) c->onCloned(map);
    m_building = wasBuilding;
    refreshActive(root);
    return root;
}

void Scene::destroy(GameObject& object) {
    if (object.m_destroyed || m_unloading) return;
    std::vector<GameObject*> tree;
    std::function<void(GameObject&)> collect = [&](GameObject& o) {
        tree.push_back(&o);
        for (auto* c : o.m_children) collect(*c);
    };
    collect(object);
    // The whole tree is marked before any hook runs, so an onDisable that destroys one of these
    // objects again returns early.
    for (auto* o : tree) o->m_destroyed = true;
    refreshActive(object);  // onDisable for what was live
    object.detachFromParent();
    for (auto* o : tree) {
        // Ids are retired after the onDisable hooks, which can therefore still follow references
        // to these objects.
        m_engine.objects().remove(o->m_id);
        if (!o->m_template) m_nameIndex[o->m_name].erase(o->m_serial);
        for (auto& c : o->m_components) {
            c->stopAllSequences();
            // A component that never woke gets no onDestroy.
            if (c->m_awoken) m_dying.push_back(c.get());
            // Freed at the frame's end, while the queue of starts may wait for the next frame.
            if (c->m_startQueued) std::erase(m_pendingStart, c.get());
            c->m_startQueued = false;
        }
        auto it = m_objects.find(o);
        if (it != m_objects.end()) {
            m_graveyard.push_back(std::move(it->second));
            m_objects.erase(it);
        }
    }
}

void Scene::freeDestroyed() {
    while (!m_dying.empty() || !m_graveyard.empty()) {
        auto dying = std::move(m_dying);
        m_dying.clear();
        for (Component* c : dying) c->onDestroy();
        auto graves = std::move(m_graveyard);
        m_graveyard.clear();
        graves.clear();
    }
}

void Scene::unload() {
    if (m_unloading) return;
    // The flag stays set, so the destructor does nothing after an explicit unload, and destroy
    // calls made by the hooks below are ignored.
    m_unloading = true;
    std::vector<Component*> all;
    for (auto& [ptr, o] : m_objects)
        for (auto& c : o->m_components) all.push_back(c.get());
    // m_objects is keyed by address, so sorting by serial is what gives the hooks creation order.
    // Separate passes then finish every onDisable before the first onDestroy.
    std::sort(all.begin(), all.end(), [](auto* a, auto* b) { return a->m_serial < b->m_serial; });
    for (Component* c : all) c->stopAllSequences();
    for (Component* c : all)
        if (c->m_live) {
            c->m_live = false;
            c->onDisable();
        }
    for (Component* c : all)
        if (c->m_awoken) c->onDestroy();
    freeDestroyed();
    // Services shut down after the last component hook, so those hooks can still use them.
    for (auto* s : m_serviceOrder) s->shutdown();
    m_active.clear();
    m_hookOrder.reset();
    m_typeIndex.clear();
    m_tagIndex.clear();
    m_nameIndex.clear();
    m_pendingStart.clear();
    m_roots.clear();
    // Ids are removed before the objects are freed, so references held elsewhere read empty
    // instead of dangling.
    for (auto& [ptr, o] : m_objects) m_engine.objects().remove(o->m_id);
    m_objects.clear();
    m_serviceOrder.clear();
    m_services.clear();
}

// --- the frame ---

void Scene::runStarts() {
    while (!m_pendingStart.empty()) {
        // Taking the list out lets start hooks queue more work while it is walked. If one start
        // creates an active component, the outer loop starts that one too before returning.
        auto pending = std::move(m_pendingStart);
        m_pendingStart.clear();
        for (Component* c : pending) {
            c->m_startQueued = false;
            if (!c->m_live || c->m_started) continue;  // woken again later, queued again then
            c->m_started = true;
            c->start();
        }
    }
}

template <class Hook>
void Scene::forEachStarted(Hook hook) {
    // A snapshot, because hooks create and destroy components; shared and rebuilt only after the
    // set changed, since walking the map for every pass was half the cost of a headless frame.
    // Holding it here keeps it alive while a hook (or a nested pass) replaces it.
    if (!m_hookOrder) {
        auto order = std::make_shared<std::vector<Component*>>();
        order->reserve(m_active.size());
        for (auto& [serial, c] : m_active) order->push_back(c);
        m_hookOrder = std::move(order);
    }
    const auto snapshot = m_hookOrder;
    for (Component* c : *snapshot)
        if (c->m_live && c->m_started) hook(*c);
}

void Scene::runFixedStep(double dt) {
    // Components go before services, so what they set in fixedUpdate is in place when the services
    // step.
    forEachStarted([](Component& c) { c.fixedUpdate(); });
    // A step may create the scene's first service of a kind; it starts stepping next time.
    const auto services = m_serviceOrder;
    for (auto* s : services) s->fixedStep(dt);
}

void Scene::runUpdate() {
    forEachStarted([](Component& c) { c.update(); });
}

void Scene::runSequences(double now) { m_scheduler.resumeDue(now); }

void Scene::runLateUpdate() {
    forEachStarted([](Component& c) { c.lateUpdate(); });
}

// A live component whose start has not run yet is skipped here as well.
void Scene::forEachLive(const std::function<void(Component&)>& fn) {
    forEachStarted([&](Component& c) { fn(c); });
}

}  // namespace gd
