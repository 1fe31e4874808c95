// Clang's thread-safety attributes, so that the compiler checks which lock
// guards what (-Wthread-safety). Other compilers see nothing.
#pragma once

#if defined(__clang__)
#define ZANDREL_THREAD_ANNOTATION(x) __attribute__((x))
#else
#define ZANDREL_THREAD_ANNOTATION(x)
#endif

#define CAPABILITY(x) ZANDREL_THREAD_ANNOTATION(capability(x))
#define SCOPED_CAPABILITY ZANDREL_THREAD_ANNOTATION(scoped_lockable)
#define GUARDED_BY(x) ZANDREL_THREAD_ANNOTATION(guarded_by(x))
#define REQUIRES(...) ZANDREL_THREAD_ANNOTATION(requires_capability(__VA_ARGS__))
#define EXCLUDES(...) ZANDREL_THREAD_ANNOTATION(locks_excluded(__VA_ARGS__))
#define ACQUIRE(...) ZANDREL_THREAD_ANNOTATION(acquire_capability(__VA_ARGS__))
#define RELEASE(...) ZANDREL_THREAD_ANNOTATION(release_capability(__VA_ARGS__))
#define NO_THREAD_SAFETY_ANALYSIS ZANDREL_THREAD_ANNOTATION(no_thread_safety_analysis)
