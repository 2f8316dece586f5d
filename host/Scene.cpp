/*
 * Holds a scene's ownership chain: the scene owns its objects, each object its components, and
 * back pointers lead up to the engine. The engine is told of each component attached and of each
 * one about to go, so it must outlive the scene.
 */
#include "Scene.h"

#include "Engine.h"

#include <atomic>

namespace qf {

Component::~Component() = default;

bool Component::onMessage(std::string_view, const MessageArg&) {
    return false;
}

// Needs the owner that attach() sets, so it cannot be used in a component's constructor.
Engine& Component::engine() const {
    return owner_->engine();
}

void Component::startRoutine(DelayedRoutine routine) {
    engine().startRoutine(*this, std::move(routine));
}

namespace {
std::atomic<unsigned> lastUid{0};
} // namespace

SceneObject::SceneObject(Scene& scene, std::string objectName)
    : name(std::move(objectName)), uid(++lastUid), scene_(&scene) {}

SceneObject::~SceneObject() {
    // Members are destroyed after this body, so the components still exist when the engine is
    // told.
    for (auto& c : components_)
        scene_->engine().componentRemoved(*c);
}

Engine& SceneObject::engine() const {
    return scene_->engine();
}

void SceneObject::attach(Component* c, TypeKey type) {
    std::unique_ptr<Component> owned(c);
    c->type_ = type;
    components_.push_back(std::move(owned));
    // Set before the engine is told, so that gameObject() and engine() already work there.
    c->owner_ = this;
    scene_->engine().componentAdded(*components_.back());
}

// A component that a handler adds to this object gets the message too, as the size is read anew
// each turn.
int sendNamedMessage(SceneObject& object, std::string_view name, const MessageArg& arg) {
    int handled = 0;
    // Handlers may add components to the object; index, do not iterate.
    for (size_t i = 0; i < object.components().size(); ++i)
        if (object.components()[i]->onMessage(name, arg)) ++handled;
    return handled;
}

Scene::Scene(Engine& engine, std::string sceneName)
    : engine_(&engine), name_(std::move(sceneName)) {}

Scene::~Scene() {
    clear();
}

void Scene::clear() {
    // Objects go in reverse order of creation.
    while (!objects_.empty())
        objects_.pop_back();
}

SceneObject& Scene::create(std::string objectName) {
    // Growth moves only the pointers, so references returned earlier stay valid.
    objects_.push_back(std::make_unique<SceneObject>(*this, std::move(objectName)));
    return *objects_.back();
}

SceneObject* Scene::find(std::string_view objectName) const {
    for (auto& o : objects_)
        if (o->name == objectName) return o.get();
    return nullptr;
}

std::vector<SceneObject*> Scene::findAll(std::string_view objectName) const {
    std::vector<SceneObject*> out;
    for (auto& o : objects_)
        if (o->name == objectName) out.push_back(o.get());
    return out;
}

} // namespace qf
