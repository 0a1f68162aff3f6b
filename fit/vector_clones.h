// Compiles a hot loop twice, for the baseline and for AVX2/FMA machines, and picks one at load time.
// Not under the sanitizers: their instrumented load-time resolvers would run before the sanitizer's runtime.
#pragma once

#if defined(__GNUC__) && !defined(__clang__) && defined(__x86_64__) && !defined(__SANITIZE_ADDRESS__) && \
    !defined(__SANITIZE_THREAD__) && !defined(OREVAL_NO_CLONES)
#define OREVAL_VECTOR_CLONES __attribute__((target_clones("arch=x86-64-v3", "default")))
#else
#define OREVAL_VECTOR_CLONES
#endif
