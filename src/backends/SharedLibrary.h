#pragma once
// A shared library opened by name when first asked for, not linked into the program: a run that
// never needs it (no sound output, no server to talk to) never loads it, nor the libraries it
// brings along, each of which costs every start time before main.
//
//     static const SharedLibrary mixer("libSDL2_mixer-2.0.so.0");
//     auto open = mixer.Function<decltype(&Mix_OpenAudio)>("Mix_OpenAudio");   // null if missing

#include <dlfcn.h>

#include <string>

namespace pv {

class SharedLibrary {
public:
    // Functions are bound when first called: binding all of SDL_mixer's and its 60-odd codec and
    // helper libraries' at once cost some 10 ms more of the thread that opens it.
    explicit SharedLibrary(const char* soname) : m_handle(dlopen(soname, RTLD_LAZY | RTLD_LOCAL)) {
        if (!m_handle) {
            const char* reason = dlerror();
            m_error = reason ? reason : soname;
        }
    }
    ~SharedLibrary() = default; // kept for the whole run: its functions may be running on threads
    SharedLibrary(const SharedLibrary&) = delete;
    SharedLibrary& operator=(const SharedLibrary&) = delete;

    bool Loaded() const { return m_handle != nullptr; }
    // Why it could not be opened (empty when it was).
    const std::string& Error() const { return m_error; }
    template <class F> F Function(const char* name) const {
        return m_handle ? reinterpret_cast<F>(dlsym(m_handle, name)) : nullptr;
    }

private:
    void* m_handle;
    std::string m_error;
};

} // namespace pv
