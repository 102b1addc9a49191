# Compiler settings shared by every target of the project.

find_program(ZQ_CCACHE ccache)
if(ZQ_CCACHE)
  set(CMAKE_CXX_COMPILER_LAUNCHER "${ZQ_CCACHE}")
endif()

# Every project target links this interface library for its warnings and sanitizers.
add_library(zq_build_flags INTERFACE)
target_compile_options(zq_build_flags INTERFACE -Wall -Wextra)
if(ZQ_WERROR)
  target_compile_options(zq_build_flags INTERFACE -Werror)
endif()

if(ZQ_SANITIZE)
  set(_zq_san "-fsanitize=${ZQ_SANITIZE}")
  target_compile_options(zq_build_flags INTERFACE ${_zq_san} -fno-omit-frame-pointer -fno-sanitize-recover=all)
  target_link_options(zq_build_flags INTERFACE ${_zq_san})
  # A sanitizer build is a test build, and every test runs in a process of its own: its programs
  # are linked at a fixed address, because a position-independent program of this size spends
  # about 40 % of its start relocating itself (a million relative relocations in test_app).
  target_link_options(zq_build_flags INTERFACE -no-pie)
endif()

# clang links with lld when it is there: the sanitizer build links some seventy programs of a
# hundred megabytes each, and lld links them several times faster than the system's linker.
if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  include(CheckLinkerFlag)
  check_linker_flag(CXX -fuse-ld=lld ZQ_HAVE_LLD)
  if(ZQ_HAVE_LLD)
    target_link_options(zq_build_flags INTERFACE -fuse-ld=lld)
  endif()
endif()

# Fuzz targets need clang's libFuzzer; without it they build as plain corpus replayers.
set(ZQ_HAVE_LIBFUZZER OFF)
if(ZQ_FUZZ AND CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  set(ZQ_HAVE_LIBFUZZER ON)
endif()
# libFuzzer's coverage feedback instruments only the code the fuzz targets drive: the client's two
# libraries and the targets themselves. So one sanitizer build serves the tests and the fuzzing:
# the tests, the test kit and the tools compile without the coverage hooks, and the tests that
# link the instrumented client call the sanitizer runtime's empty default hooks.
add_library(zq_fuzz_coverage INTERFACE)
if(ZQ_HAVE_LIBFUZZER)
  target_compile_options(zq_fuzz_coverage INTERFACE -fsanitize=fuzzer-no-link)
endif()
