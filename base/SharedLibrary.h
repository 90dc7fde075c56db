#pragma once

#include <dlfcn.h>

#include <stdexcept>
#include <string>

// A shared library opened when it is first needed rather than when the program starts, its
// entry points looked up by name. It stays open for the program's life: handles it made and
// thread-local state of its own may outlive any owner. Thread-safe once constructed.
class TSharedLibrary {
  public:
    // Raises when the library cannot be opened.
    explicit TSharedLibrary(const char* soname)
        : m_name(soname), m_handle(::dlopen(soname, RTLD_NOW | RTLD_LOCAL)) {
        if (m_handle == nullptr) {
            throw std::runtime_error("无法加载 " + m_name + "：" + ::dlerror());
        }
    }
    TSharedLibrary(const TSharedLibrary&) = delete;
    TSharedLibrary& operator=(const TSharedLibrary&) = delete;

    // The entry point of that name as a pointer of the given type; raises when there is none.
    template <typename TFunction>
    TFunction Get(const char* symbol) const {
        void* const address = ::dlsym(m_handle, symbol);
        if (address == nullptr) {
            throw std::runtime_error(m_name + " 中没有 " + symbol);
        }
        return reinterpret_cast<TFunction>(address);
    }

  private:
    std::string m_name;
    void* m_handle;
};
