# GoogleTest for both platforms and one function that declares a test executable.
#
# Natively the tests link Debian's GoogleTest. The Windows build compiles GoogleTest from the
# sources Debian ships, with the cross compiler, and CTest runs each test through wine; the web
# build does the same with Emscripten, and CTest runs each test through node.
if(NOT BUILD_TESTING)
    return()
endif()

if(CMAKE_CROSSCOMPILING)
    set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
    set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
    if(EMSCRIPTEN)
        set(gtest_disable_pthreads ON CACHE BOOL "" FORCE) # the tests run on one thread in node
    endif()
    add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM) # defines GTest::gtest and friends
else()
    find_package(GTest REQUIRED)
endif()

# lintuvo_add_test(NAME SOURCES ... [LIBS ...] [LABELS ...])
# One GoogleTest executable registered as one CTest test; every test runs in a folder of its own
# under the build tree, never in the folder CTest was started from.
function(lintuvo_add_test name)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "SOURCES;LIBS;LABELS")
    add_executable(${name} ${arg_SOURCES})
    target_link_libraries(${name} PRIVATE ${arg_LIBS} GTest::gtest GTest::gtest_main lintuvo_warnings)
    if(EMSCRIPTEN)
        # Under node the test reads its WebAssembly from the file and compiles it at once.
        # Compiled asynchronously, Emscripten 3.1.6 would fetch() it, and node's fetch (18 and
        # later) takes no file name; a flag that turns fetch off differs from node to node.
        target_link_options(${name} PRIVATE "SHELL:-s WASM_ASYNC_COMPILATION=0")
    endif()
    set(workdir ${CMAKE_CURRENT_BINARY_DIR}/${name}.work)
    file(MAKE_DIRECTORY ${workdir})
    add_test(NAME ${name} COMMAND ${name} --gtest_color=no WORKING_DIRECTORY ${workdir})
    set(labels ${arg_LABELS})
    if(EMSCRIPTEN)
        list(APPEND labels web)
    elseif(CMAKE_CROSSCOMPILING)
        list(APPEND labels windows)
    else()
        list(APPEND labels linux)
    endif()
    set_tests_properties(${name} PROPERTIES LABELS "${labels}")
endfunction()
