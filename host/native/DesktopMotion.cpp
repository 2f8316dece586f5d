#include "DesktopMotion.h"

#include <cstdlib>
#include <string>

#include <dlfcn.h>
#include <sys/stat.h>

namespace qf {

namespace {

constexpr const char* kGio = "libgio-2.0.so.0";
constexpr const char* kSchema = "org.gnome.desktop.interface";
constexpr const char* kKey = "enable-animations";

// The few calls of GIO's GSettings API this needs (GIO's own signatures: gboolean is an
// int, its objects are pointers), found in the library once it is loaded.
struct Gio {
    void* (*sourceDefault)();
    void* (*lookup)(void* source, const char* id, int recursive);
    int (*hasKey)(void* schema, const char* name);
    void* (*key)(void* schema, const char* name);
    const void* (*keyType)(void* key);
    const char* (*typeString)(const void* type);
    void (*keyUnref)(void* key);
    void (*schemaUnref)(void* schema);
    void* (*settings)(void* schema, void* backend, const char* path);
    int (*boolean)(void* settings, const char* key);
    void (*objectUnref)(void* object);
};

template <class F> bool find(void* lib, const char* name, F& fn) {
    fn = reinterpret_cast<F>(dlsym(lib, name));
    return fn != nullptr;
}

// GIO, loaded once and kept (its types cannot be unloaded); nullptr where it cannot be.
const Gio* loadGio(std::string& why) {
    static Gio gio{};
    static std::string problem;
    static const bool loaded = [] {
        void* lib = dlopen(kGio, RTLD_NOW | RTLD_LOCAL);
        if (!lib) {
            const char* e = dlerror();
            problem = std::string("cannot load ") + kGio + ": " + (e ? e : "not found");
            return false;
        }
        const bool all = find(lib, "g_settings_schema_source_get_default", gio.sourceDefault) &&
                         find(lib, "g_settings_schema_source_lookup", gio.lookup) &&
                         find(lib, "g_settings_schema_has_key", gio.hasKey) &&
                         find(lib, "g_settings_schema_get_key", gio.key) &&
                         find(lib, "g_settings_schema_key_get_value_type", gio.keyType) &&
                         find(lib, "g_variant_type_peek_string", gio.typeString) &&
                         find(lib, "g_settings_schema_key_unref", gio.keyUnref) &&
                         find(lib, "g_settings_schema_unref", gio.schemaUnref) &&
                         find(lib, "g_settings_new_full", gio.settings) &&
                         find(lib, "g_settings_get_boolean", gio.boolean) &&
                         find(lib, "g_object_unref", gio.objectUnref);
        if (!all) problem = std::string(kGio) + " lacks a GSettings call it should have";
        return all;
    }();
    if (!loaded) why = problem;
    return loaded ? &gio : nullptr;
}

bool set(const char* name) {
    const char* v = std::getenv(name);
    return v && *v;
}

// A desktop session to ask: a settings back end named, or a session bus to reach the
// desktop's settings by (without one GIO would start a bus of its own to watch them).
bool sessionThere() {
    if (set("GSETTINGS_BACKEND") || set("DBUS_SESSION_BUS_ADDRESS")) return true;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    struct stat st {};
    return runtime && *runtime && ::stat((std::string(runtime) + "/bus").c_str(), &st) == 0 &&
           S_ISSOCK(st.st_mode);
}

} // namespace

DesktopMotion desktopMotion(std::string* why) {
    std::string problem;
    auto unknown = [&](std::string what) {
        if (why) *why = std::move(what);
        return DesktopMotion::Unknown;
    };
    if (!sessionThere())
        return unknown("no desktop session (no session bus and no GSETTINGS_BACKEND)");
    const Gio* gio = loadGio(problem);
    if (!gio) return unknown(problem);
    // The schema and its key first: GSettings ends the program when asked for one it lacks.
    void* source = gio->sourceDefault();
    void* schema = source ? gio->lookup(source, kSchema, 1) : nullptr;
    if (!schema) return unknown(std::string("no GSettings schema ") + kSchema);
    void* key = gio->hasKey(schema, kKey) ? gio->key(schema, kKey) : nullptr;
    bool boolean = false;
    if (key) {
        const char* type = gio->typeString(gio->keyType(key));
        boolean = type && type[0] == 'b';
        gio->keyUnref(key);
    }
    if (!boolean) {
        gio->schemaUnref(schema);
        return unknown(std::string(kSchema) + " has no true-or-false key " + kKey);
    }
    void* settings = gio->settings(schema, nullptr, nullptr);
    const bool animations = gio->boolean(settings, kKey) != 0;
    gio->objectUnref(settings);
    gio->schemaUnref(schema);
    return animations ? DesktopMotion::Full : DesktopMotion::Less;
}

} // namespace qf
