# Warnings as errors for the project's own targets, on gcc, clang and mingw alike.
add_library(lintuvo_warnings INTERFACE)
target_compile_options(lintuvo_warnings INTERFACE -Wall -Wextra -Wpedantic -Werror)
