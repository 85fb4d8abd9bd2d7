# Sanitizers apply to the whole build (libraries, tests and benchmarks alike) so that every
# frame buffer handed between our libraries is instrumented on both sides.
if(TAVIROLUMENA_SANITIZE)
  set(_san_flags "")
  foreach(_san IN LISTS TAVIROLUMENA_SANITIZE)
    list(APPEND _san_flags "-fsanitize=${_san}")
  endforeach()
  if("undefined" IN_LIST TAVIROLUMENA_SANITIZE)
    list(APPEND _san_flags "-fno-sanitize-recover=undefined")
  endif()
  list(APPEND _san_flags "-fno-omit-frame-pointer")
  add_compile_options(${_san_flags})
  add_link_options(${_san_flags})
endif()
