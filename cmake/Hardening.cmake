# The hardening Debian builds its packages with (dpkg-buildflags with
# hardening=+all): fortified C library calls, stack protector and stack clash
# protection, control-flow protection, format checks, a position-independent
# executable, and relocations read-only and bound at start-up.
#
# Only in the optimised builds: fortification needs the optimiser, and the
# sanitizer and fuzzer builds bring their own instrumentation.
include(CheckCXXCompilerFlag)
include(CheckPIESupported)

option(BRIMORA_HARDEN "Build Release and RelWithDebInfo with Debian's hardening flags" ON)

if(BRIMORA_HARDEN AND NOT BRIMORA_SANITIZE AND NOT BRIMORA_FUZZ)
  set(optimised "$<CONFIG:Release,RelWithDebInfo,MinSizeRel>")
  set(hardening_flags -fstack-protector-strong -Wformat -Werror=format-security)
  foreach(flag -fstack-clash-protection -fcf-protection)
    string(MAKE_C_IDENTIFIER "BRIMORA_HAS${flag}" have)
    check_cxx_compiler_flag(${flag} ${have})
    if(${have})
      list(APPEND hardening_flags ${flag})
    endif()
  endforeach()
  # Undefined first: a toolchain that already sets another level would
  # otherwise warn about the redefinition.
  add_compile_options("$<${optimised}:-U_FORTIFY_SOURCE;-D_FORTIFY_SOURCE=2;${hardening_flags}>")
  add_link_options("$<${optimised}:LINKER:-z,relro;LINKER:-z,now>")
  check_pie_supported()
  set(CMAKE_POSITION_INDEPENDENT_CODE ON)
endif()
