# Warnings for our own targets only; third-party headers come in as system includes.
#
# -Wno-unused-parameter: our classes implement interfaces whose signatures they do not choose
# (Qt's event handlers, the frame observers, the camera library's event observer and C
# interface); a parameter an implementation does not need keeps its name there, because the name
# documents the interface. Every other warning of -Wall -Wextra -Wpedantic stays on.
option(TAVIROLUMENA_WARNINGS_AS_ERRORS "Treat warnings in our own targets as errors (CI)" OFF)

function(tavirolumena_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wno-unused-parameter)
  if(TAVIROLUMENA_WARNINGS_AS_ERRORS)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()
