# Shared compile settings for every target of the project.
add_library(tarvo_build_flags INTERFACE)
target_compile_options(tarvo_build_flags INTERFACE
  $<$<COMPILE_LANGUAGE:CXX>:-Wall -Wextra -Wpedantic>
  $<$<COMPILE_LANGUAGE:C>:-Wall -Wextra -Wpedantic>)
if(TARVO_WERROR)
  target_compile_options(tarvo_build_flags INTERFACE -Werror)
endif()
if(TARVO_SANITIZE AND TARVO_TSAN)
  message(FATAL_ERROR "TARVO_SANITIZE and TARVO_TSAN cannot be combined")
endif()
if(TARVO_SANITIZE)
  set(_tarvo_san -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  target_compile_options(tarvo_build_flags INTERFACE ${_tarvo_san})
  target_link_options(tarvo_build_flags INTERFACE ${_tarvo_san})
endif()
if(TARVO_FUZZ)
  set(_tarvo_fuzz -fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer
                  -fno-sanitize-recover=undefined)
  target_compile_options(tarvo_build_flags INTERFACE ${_tarvo_fuzz})
  target_link_options(tarvo_build_flags INTERFACE -fsanitize=address,undefined)
endif()
if(TARVO_TSAN)
  set(_tarvo_tsan -fsanitize=thread -fno-omit-frame-pointer)
  # GCC warns that TSan cannot see standalone fences (Boost.Asio in the engine simulator uses them).
  target_compile_options(tarvo_build_flags INTERFACE -Wno-tsan)
  target_compile_options(tarvo_build_flags INTERFACE ${_tarvo_tsan})
  target_link_options(tarvo_build_flags INTERFACE ${_tarvo_tsan})
endif()

set(TARVO_MODULE_TARGETS "")

# tarvo_module(name DIR folder DEPS targets...)
# One library target per module folder; its sources are every .cpp in the folder.
function(tarvo_module name)
  cmake_parse_arguments(ARG "" "DIR" "DEPS" ${ARGN})
  set(target tarvo_${name})
  file(GLOB sources CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/${ARG_DIR}/*.cpp")
  # A module with no sources yet has no target; those that depend on it simply do not link it.
  if(NOT sources)
    return()
  endif()
  set(deps "")
  foreach(dep ${ARG_DEPS})
    if(NOT dep MATCHES "^tarvo_" OR TARGET ${dep})
      list(APPEND deps ${dep})
    endif()
  endforeach()
  add_library(${target} STATIC ${sources})
  target_include_directories(${target} PUBLIC
    $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}> $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>)
  target_link_libraries(${target} PUBLIC ${deps})
  # The headers need C++20: whoever links a module, in this build or from the installed package, is
  # compiled as C++20 or newer whatever standard it set (or did not set) itself.
  target_compile_features(${target} PUBLIC cxx_std_20)
  target_link_libraries(${target} PRIVATE $<BUILD_INTERFACE:tarvo_build_flags>)
  set_target_properties(${target} PROPERTIES EXPORT_NAME ${name})
  add_library(tarvo::${name} ALIAS ${target})
  set(TARVO_MODULE_TARGETS ${TARVO_MODULE_TARGETS} ${target} PARENT_SCOPE)
endfunction()

# Adds every direct child folder of `dir` that has a CMakeLists.txt.
function(tarvo_add_subdirectories dir)
  file(GLOB children "${PROJECT_SOURCE_DIR}/${dir}/*/CMakeLists.txt")
  list(SORT children)
  foreach(child ${children})
    get_filename_component(folder ${child} DIRECTORY)
    add_subdirectory(${folder})
  endforeach()
endfunction()

# tarvo_test(name [OWN_MAIN] SOURCES files... LIBS targets...)
# A GoogleTest executable registered with CTest, run with the build tree's resource folder; it keeps the
# library's files in a temporary folder of its own (tarvo_scratch_folders).
function(tarvo_test name)
  cmake_parse_arguments(ARG "OWN_MAIN" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock tarvo_build_flags
    tarvo_scratch_folders)
  if(NOT ARG_OWN_MAIN)
    target_link_libraries(${name} PRIVATE GTest::gtest_main)
  endif()
  # Listing a sanitizer build's tests on a loaded machine can take longer than CMake's 5 s.
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 120
    PROPERTIES ENVIRONMENT "TARVO_RESOURCES=${TARVO_RESOURCE_DIR_BUILD}")
endfunction()

# tarvo_bench(name SOURCES files... LIBS targets...)
function(tarvo_bench name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} benchmark::benchmark tarvo_build_flags tarvo_scratch_folders)
endfunction()
