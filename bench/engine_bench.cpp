// The engine on its own: a plain scene of 100 objects, each with a component that
// steps every frame and a collider that touches can land on.
#include "BenchWorld.h"

#include "host/Camera.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int kObjects = 100;

class Ticker : public qf::Component {
  public:
    void update() override { ++ticks; }
    bool hasUpdate() const override { return true; }
    bool onMessage(std::string_view name, const qf::MessageArg&) override {
        if (name != "OnTouchDown") return false;
        ++touches;
        return true;
    }
    long ticks = 0;
    long touches = 0;
};

// Ten rows of ten unit boxes around the camera, all on layer 0.
struct PlainWorld {
    qfbench::QuietServices quiet;
    qf::Engine engine{quiet.services()};
    qf::Camera* camera = nullptr;

    PlainWorld() {
        engine.registerScene("Plain", [this](qf::Scene& s) {
            qf::SceneObject& cam = s.create("Camera");
            camera = &cam.addComponent<qf::Camera>();
            for (int i = 0; i < kObjects - 1; ++i) {
                qf::SceneObject& o = s.create("Box" + std::to_string(i));
                o.position = {static_cast<float>(i % 10) - 4.5f, static_cast<float>(i / 10) - 4.5f,
                              5.0f};
                o.collider = qf::Collider{true, 0, 0.9f, 0.9f, 0.2f};
                o.addComponent<Ticker>();
            }
        });
        engine.loadScene("Plain");
        engine.step(qfbench::kDt); // every component starts
    }
};

void BM_PlainSceneFrame(benchmark::State& state) {
    PlainWorld w;
    for (auto _ : state)
        w.engine.step(qfbench::kDt);
    state.SetLabel(std::to_string(w.engine.scene().objects().size()) + " objects");
}
BENCHMARK(BM_PlainSceneFrame);

// What a touch dispatcher does for one finger: the ray through the point, the cast
// over every collider, the message to the object hit.
void BM_PlainTouchDispatch(benchmark::State& state) {
    PlainWorld w;
    const qf::Vec3 screenPoint = w.camera->worldToScreenPoint({0.5f, 0.5f, 5.0f});
    qf::RaycastHit hit;
    long delivered = 0;
    for (auto _ : state) {
        qf::Ray ray = w.camera->screenPointToRay(screenPoint);
        if (w.engine.raycast(ray, ~0u, hit))
            delivered += qf::sendNamedMessage(*hit.object, "OnTouchDown", hit.point);
        benchmark::DoNotOptimize(delivered);
    }
    if (delivered != static_cast<long>(state.iterations())) state.SkipWithError("a touch missed");
}
BENCHMARK(BM_PlainTouchDispatch);

} // namespace
