# WebAssembly build with Debian's clang and its WASI C and C++ libraries
# (wasi-libc, libc++-14-dev-wasm32, libc++abi-14-dev-wasm32,
# libclang-rt-14-dev-wasm32). Only the core and src/wasm are built here.
# CMake has no platform file for WASI; the generic one fits a module.
set(CMAKE_SYSTEM_NAME Generic)
set(TESSALINE_WASM ON)
set(CMAKE_SYSTEM_PROCESSOR wasm32)

set(TESSALINE_WASM_TRIPLE wasm32-wasi)
set(CMAKE_C_COMPILER clang)
set(CMAKE_CXX_COMPILER clang++)
set(CMAKE_C_COMPILER_TARGET ${TESSALINE_WASM_TRIPLE})
set(CMAKE_CXX_COMPILER_TARGET ${TESSALINE_WASM_TRIPLE})
set(CMAKE_SYSROOT /usr)
set(CMAKE_AR llvm-ar-14)
set(CMAKE_RANLIB llvm-ranlib-14)
find_program(CMAKE_AR NAMES llvm-ar-14 llvm-ar)
find_program(CMAKE_RANLIB NAMES llvm-ranlib-14 llvm-ranlib)

# No bulk-memory feature: with it clang keeps thread_local variables as
# thread-local storage, which wasm-ld accepts only with shared memory. The
# module is single-threaded, and without the feature they become globals.
# Debian puts the WASI headers and libraries under the triple, below /usr.
# Link-time optimisation lets the parser's and renderer's small functions be
# inlined across files, which a module pays for more than native code does
# (about a tenth faster on the Node.js docs); the files that need their own
# features or must stay out of it say so in src/wasm/CMakeLists.txt.
# WebAssembly SIMD throughout: the core's 16-byte scans (src/simd/bytes16.h)
# use it, and every engine the package supports has it.
set(CMAKE_CXX_FLAGS_INIT "-isystem /usr/include/${TESSALINE_WASM_TRIPLE}/c++/v1 -mnontrapping-fptoint -msign-ext -msimd128 -flto")
set(CMAKE_C_FLAGS_INIT "-mnontrapping-fptoint -msign-ext -msimd128 -flto")
# The link line ends in -O0 so that clang does not run binaryen's wasm-opt
# over the module when it finds one on PATH: run without this project's
# feature flags, it rejects the module. (--lto-O3 still optimises it.)
# A call costs an engine more than it costs native code, and the link-time
# inliner's usual threshold leaves many of the parser's middle-sized
# functions as calls: at 600 the module is about a seventh faster on
# CommonMark's spec.txt and a twentieth on the Node.js docs, for 7 KB more
# gzipped (400 and 1000 measured the same).
set(CMAKE_EXE_LINKER_FLAGS_INIT
    "-L/usr/lib/${TESSALINE_WASM_TRIPLE} -flto -Wl,--lto-O3 -Wl,-mllvm,-inline-threshold=600 -O0")

# A module is not a program that CMake can run; test only that it compiles.
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)

set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
