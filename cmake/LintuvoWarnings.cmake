# Warnings for the project's own targets, on gcc, clang and mingw alike; as errors in the
# developers' and CI's builds. A distribution's package build turns that off (debian/rules does):
# a newer compiler's new warnings must not stop it.
option(LINTUVO_WERROR "Treat the project's own compiler warnings as errors" ON)
add_library(lintuvo_warnings INTERFACE)
target_compile_options(lintuvo_warnings INTERFACE -Wall -Wextra -Wpedantic
    $<$<BOOL:${LINTUVO_WERROR}>:-Werror>)
