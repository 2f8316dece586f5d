// The floor for the desktop figures: an empty SDL2 window made the way the game
// makes its own (same size, flags and renderer), one cleared frame presented, then
// nothing but waiting for events. An SDL2 program that starts this way can start no
// faster, hold no less memory and idle no more cheaply than this.
#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

namespace {

// As the game does (host/sdl/StartStamp): how far the start has come, for the bench.
void stamp(const char* phase) {
    static const bool on = std::getenv("QF_REPORT_FIRST_FRAME") != nullptr;
    if (!on) return;
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    std::fprintf(stderr, "empty window: at %s %lld\n", phase,
                 static_cast<long long>(t.tv_sec) * 1000000000LL + t.tv_nsec);
}

} // namespace

int main(int, char**) {
    stamp("main");
    // The game takes no typed text and skips libX11's Compose table (host/sdl/Window.cpp):
    // so does its floor.
    const char* compose = std::getenv("XCOMPOSEFILE");
    std::string saved = compose ? compose : "";
    setenv("XCOMPOSEFILE", "/dev/null", 1);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        std::fprintf(stderr, "empty window: %s\n", SDL_GetError());
        return 1;
    }
    stamp("video");
    SDL_Window* window =
        SDL_CreateWindow("empty", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 450, 800,
                         SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (compose)
        setenv("XCOMPOSEFILE", saved.c_str(), 1);
    else
        unsetenv("XCOMPOSEFILE");
    stamp("window");
    // The game's renderer: SDL's software one on a plain framebuffer, unless
    // SDL_RENDER_DRIVER says otherwise (host/sdl/Window.cpp).
    SDL_SetHintWithPriority(SDL_HINT_RENDER_DRIVER, "software", SDL_HINT_DEFAULT);
    SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_DEFAULT);
    SDL_Renderer* renderer =
        window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_PRESENTVSYNC) : nullptr;
    if (!renderer) {
        std::fprintf(stderr, "empty window: %s\n", SDL_GetError());
        return 1;
    }
    stamp("renderer");
    SDL_SetRenderDrawColor(renderer, 255, 255, 255, 255);
    SDL_RenderClear(renderer);
    stamp("drawn");
    SDL_RenderPresent(renderer);
    if (std::getenv("QF_REPORT_FIRST_FRAME")) {
        std::fputs("empty window: first frame presented\n", stderr);
        std::fflush(stderr);
    }
    SDL_Event e;
    while (SDL_WaitEvent(&e))
        if (e.type == SDL_QUIT) break;
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
