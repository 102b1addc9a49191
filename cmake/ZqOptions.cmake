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
endif()

# Fuzz targets need clang's libFuzzer; without it they build as plain corpus replayers.
set(ZQ_HAVE_LIBFUZZER OFF)
if(ZQ_FUZZ AND CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  set(ZQ_HAVE_LIBFUZZER ON)
endif()
if(ZQ_HAVE_LIBFUZZER)
  target_compile_options(zq_build_flags INTERFACE -fsanitize=fuzzer-no-link)
endif()
