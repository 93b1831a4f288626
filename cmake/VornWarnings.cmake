# The warnings every build holds the code to, the native one and the studio's WebAssembly
# one alike. They are errors only with VORN_WERROR (CI sets it in the environment, which the
# presets read), so that a newer compiler's new warning never breaks a student's build.
option(VORN_WERROR "Treat compiler warnings as errors" OFF)
set(VORN_WARNINGS -Wall -Wextra -Wconversion -Wsign-conversion -Wshadow)
if(VORN_WERROR)
  list(APPEND VORN_WARNINGS -Werror)
endif()
