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

# Fuzz targets need clang's libFuzzer; without it they build as plain corpus replayers.
set(ZQ_HAVE_LIBFUZZER OFF)
if(ZQ_FUZZ AND CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  set(ZQ_HAVE_LIBFUZZER ON)
endif()
if(ZQ_HAVE_LIBFUZZER)
  target_compile_options(zq_build_flags INTERFACE -fsanitize=fuzzer-no-link)
endif()
