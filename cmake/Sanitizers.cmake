# Instrumented builds, each in a build folder of its own.
#
#   -DBRIMORA_SANITIZE=ON   everything with AddressSanitizer and
#                           UndefinedBehaviorSanitizer; any report fails
#                           the test that caused it.
#   -DBRIMORA_FUZZ=ON       (clang only) the libraries instrumented for
#                           libFuzzer, and the fuzz targets under fuzz/.
option(BRIMORA_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
option(BRIMORA_FUZZ "Build the libFuzzer targets (needs clang)" OFF)

if(BRIMORA_SANITIZE OR BRIMORA_FUZZ)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=undefined
                      -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()

if(BRIMORA_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "BRIMORA_FUZZ needs clang: -DCMAKE_CXX_COMPILER=clang++")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()
