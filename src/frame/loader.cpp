#include "frame/loader.hpp"

#include <dlfcn.h>

#include <cstdio>

namespace vx {
namespace {
// dlerror's text lives only until the next loader call, so keep a copy.
thread_local char last_error[256] = "";

void remember_error(const char* text) { std::snprintf(last_error, sizeof last_error, "%s", text); }
}  // namespace

library_handle open_library(const char* name) {
  if (name == nullptr || *name == '\0') {
    remember_error("no library name");
    return nullptr;
  }
  // dlopen already opens a name with a '/' as a path and searches a bare
  // name only in the loader's directories, never the working directory.
  void* handle = dlopen(name, RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    const char* text = dlerror();
    remember_error(text != nullptr ? text : "library not loaded");
  }
  return handle;
}

void* find_symbol(library_handle library, const char* symbol) {
  if (library == nullptr || symbol == nullptr) return nullptr;
  dlerror();
  return dlsym(library, symbol);
}

void close_library(library_handle library) {
  if (library != nullptr) dlclose(library);
}

const char* last_library_error() { return last_error; }

const char* load_outcome_text(int outcome) {
  switch (outcome) {
    case 0: return "Successfully loaded";
    case 1: return "File not found";
    case 2: return "No version data";
    case 3: return "Missing function header";
    case 4: return "Incompatible version";
    default: return "Undefined error";
  }
}

}  // namespace vx
