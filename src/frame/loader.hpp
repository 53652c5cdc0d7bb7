// Our own small layer over the system's dynamic loader, shared by the
// factorization-package, language-interface and vector-kernel loaders.
//
// A name containing '/' is opened exactly as given; a bare name goes through
// the system loader's search (LD_LIBRARY_PATH, run paths, the cache, the
// system directories) and never through the current directory. Libraries
// are opened with immediate binding and local symbols, so two packages that
// export the same names do not see each other.
#pragma once

namespace vx {

// Opaque handle of a loaded library; null when the load failed.
using library_handle = void*;

library_handle open_library(const char* name);
// The address of an exported symbol, or null.
void* find_symbol(library_handle library, const char* symbol);
// Typed convenience: the symbol as a function pointer of type Fn.
template <class Fn>
Fn find_function(library_handle library, const char* symbol) {
  return reinterpret_cast<Fn>(find_symbol(library, symbol));
}
// Unloads; a null handle is ignored.
void close_library(library_handle library);
// Text of the last loader failure on this thread (never null).
const char* last_library_error();

// How loading a package by file name ended, as the package loaders report it:
// 0 loaded, 1 file not found, 2 no version entry, 3 an entry missing,
// 4 incompatible version.
const char* load_outcome_text(int outcome);

}  // namespace vx
