// Scene objects, their components and the scene that owns them.
#pragma once

#include "Routine.h"
#include "Types.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qf {

class Engine;
class Scene;
class SceneObject;

// Components are looked up by their exact class, with no run-time type information:
// one address per class stands for it.
using TypeKey = const void*;
template <class T> TypeKey typeKeyOf() {
    static const char key = 0;
    return &key;
}

// How an object is drawn. Box and RoundBox fill their size with the material colour
// and draw the label on top in labelColor; Text draws the label alone, in the
// material colour.
enum class Shape { Box, RoundBox, Text };

struct Material {
    Rgba color{1, 1, 1, 1};
};

struct Renderer {
    Material material;
    bool visible = true;
    Shape shape = Shape::Box;
    float width = 1, height = 1; // world units
    std::string label;           // may hold several lines separated by '\n'
    Rgba labelColor{1, 1, 1, 1};
    float textSize = 0.3f; // line height in world units
    bool bold = false;
    int layer = 0;      // draw order: higher draws later
    bool flips = false; // a change of its colour is shown turning over (FlipMotion)
};

// An axis-aligned box around the object's position that ray casts can hit.
struct Collider {
    bool enabled = true;
    int layer = 0; // 0..31
    float width = 1, height = 1, depth = 0.2f;
};

class Component {
  public:
    virtual ~Component();
    Component() = default;
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;

    // The moments the engine drives. Scene values are set between construction
    // and awake; all components of a scene wake before any of them starts; a
    // component starts before its first update.
    virtual void awake() {}
    virtual void start() {}
    virtual void update() {}
    // Whether the class has an update: asked once, as the component joins its object,
    // and the same for the component's whole life.
    virtual bool hasUpdate() const { return false; }
    // True when update() would change nothing in a frame without touches: the engine
    // may then let frames pass without running it. Asked only of components with an
    // update (one without is idle); one with an update that does not say so is never
    // idle.
    virtual bool idle() const { return !hasUpdate(); }

    // Named messages: return true when this component handles `name`.
    virtual bool onMessage(std::string_view name, const MessageArg& arg);

    SceneObject& gameObject() const { return *owner_; }
    Engine& engine() const;

    // Runs the routine at once up to its first wait; the engine resumes it
    // between frames. The routine is destroyed with this component.
    void startRoutine(DelayedRoutine routine);

  private:
    friend class SceneObject;
    friend class Engine;
    SceneObject* owner_ = nullptr;
    TypeKey type_ = nullptr;
    bool awoken_ = false;
    bool started_ = false;
};

class SceneObject {
  public:
    SceneObject(Scene& scene, std::string name);
    SceneObject(const SceneObject&) = delete;
    SceneObject& operator=(const SceneObject&) = delete;
    ~SceneObject();

    std::string name;
    // A number no other object of this run bears, before or after (for those that keep
    // an object in mind by something safer than its address, the page's mirror).
    const unsigned uid;
    Vec3 position{};
    Renderer renderer;
    std::optional<Collider> collider;
    bool active = true;

    template <class T, class... Args> T& addComponent(Args&&... args) {
        T* c = new T(std::forward<Args>(args)...);
        attach(c, typeKeyOf<T>());
        return *c;
    }
    template <class T> T* getComponent() const {
        for (auto& c : components_)
            if (c->type_ == typeKeyOf<T>()) return static_cast<T*>(c.get());
        return nullptr;
    }
    template <class T> std::vector<T*> getComponents() const {
        std::vector<T*> out;
        for (auto& c : components_)
            if (c->type_ == typeKeyOf<T>()) out.push_back(static_cast<T*>(c.get()));
        return out;
    }
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    Scene& scene() const { return *scene_; }
    Engine& engine() const;

  private:
    void attach(Component* c, TypeKey type); // owns c from here on
    Scene* scene_;
    std::vector<std::unique_ptr<Component>> components_;
};

// Sends `name` with `arg` to every component of `object` that handles it, at once,
// in component order. A missing handler is not an error. Returns how many handled it.
int sendNamedMessage(SceneObject& object, std::string_view name, const MessageArg& arg = {});

class Scene {
  public:
    Scene(Engine& engine, std::string name);
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    SceneObject& create(std::string objectName);
    // Every object gone, the last made first, as when the scene ends.
    void clear();
    // The first object with this exact name, or nullptr.
    SceneObject* find(std::string_view objectName) const;
    std::vector<SceneObject*> findAll(std::string_view objectName) const;
    const std::vector<std::unique_ptr<SceneObject>>& objects() const { return objects_; }

    const std::string& name() const { return name_; }
    Engine& engine() const { return *engine_; }

  private:
    friend class SceneObject;
    Engine* engine_;
    std::string name_;
    std::vector<std::unique_ptr<SceneObject>> objects_;
};

} // namespace qf
