// Linked into every program of a sanitizer build: options that must hold even when a caller sets
// ASAN_OPTIONS of their own (those are read after these, and win only for the flags they name).
//
// intercept_tls_get_addr=0: clang 14's runtime guesses the bounds of a library's dynamic TLS block
// from its address alone. One that malloc happens to place 16 bytes past a 4 KiB boundary it takes
// for glibc 2.19's layout, and reads the allocator's own chunk header in front of it as a start and
// a size (seen: 0x33d4 and 0x1800001102). The GL driver's LLVM keeps a 24-byte block on the main
// thread, so whenever the heap put it there, the leak check at exit scanned that "range" and its
// tracer died on the first unmapped page ("Tracer caught signal 11"). Without the interception
// nothing is lost on glibc: LeakSanitizer still reaches those blocks, and what they point to,
// through glibc's own table of them, which hangs off the thread's static TLS.

/// The sanitizer runtime asks for this before it reads ASAN_OPTIONS.
const char* __asan_default_options(void) { return "intercept_tls_get_addr=0"; }
