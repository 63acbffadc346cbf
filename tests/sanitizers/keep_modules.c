// Linked into every program of a sanitizer build: libraries are never unloaded. The GL driver and
// the libraries SDL loads at run time are closed before LeakSanitizer looks, which leaves what
// they still held unnamed ("<unknown module>") and unmatchable by a suppression; kept loaded,
// their memory stays reachable from their globals and is not reported at all.
#include <dlfcn.h>

/// Keeps the library loaded; reports success as dlclose does.
int dlclose(void* handle) {
    (void)handle;
    return 0;
}
