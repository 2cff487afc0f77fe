# Warnings as errors for our own code; sanitizers for the whole build when asked.
option(KESTRELON_WERROR "Treat warnings as errors" ON)
add_library(kestrelon_warnings INTERFACE)
if(KESTRELON_WERROR)
  target_compile_options(kestrelon_warnings INTERFACE -Werror)
endif()
target_compile_options(kestrelon_warnings INTERFACE
  -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Wold-style-cast
  -Wcast-align -Woverloaded-virtual -Wnull-dereference -Wimplicit-fallthrough)

if(KESTRELON_SANITIZE)
  add_compile_options(-fsanitize=${KESTRELON_SANITIZE} -fno-omit-frame-pointer -fno-sanitize-recover=all)
  add_link_options(-fsanitize=${KESTRELON_SANITIZE})
  # Optimised for debugging with line tables only: the test suites compile in
  # a third of -O2 -g's time, and reports still name the file and line.
  add_compile_options(-Og -g1)
  # Sanitizer trees exist to test: the standard library checks its
  # preconditions there too.
  add_compile_definitions(_GLIBCXX_ASSERTIONS)
endif()

# Globs every source of a module folder, so that adding a file needs no edit here.
function(kestrelon_sources out dir)
  file(GLOB_RECURSE found CONFIGURE_DEPENDS "${dir}/*.cpp")
  set(${out} ${found} PARENT_SCOPE)
endfunction()

if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  # libstdc++ 12 offers <expected> only above the concepts level clang 16
  # implements but does not advertise; the fuzz build is the only clang build.
  add_compile_options(-D__cpp_concepts=202002L -Wno-macro-redefined)
endif()
