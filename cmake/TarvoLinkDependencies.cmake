# What the library's exported targets link. The build includes this file, and the installed package's
# config includes its installed copy, so a host that finds the package finds exactly these: the two cannot
# drift apart. Only the library's own link interface belongs here; what the tests, benchmarks and tools
# need is found in TarvoDependencies.cmake.
#
# What pkg-config finds carries the package's name (TARVO_CAIRO_*, PkgConfig::TARVO_CAIRO): a host that
# ran pkg_check_modules(CAIRO ...) or GLIB of its own keeps its variables and targets as it made them.
#
# The build needs every one, and a missing one stops its configure. Read by the package's config
# (_tarvo_as_dependency set), a missing one is what find_dependency makes of it: under QUIET, tarvo_FOUND
# false and tarvo_NOT_FOUND_MESSAGE naming it; under REQUIRED, an error naming it. This file then stops
# there, and so does the config.

macro(_tarvo_link_package)
  if(_tarvo_as_dependency)
    find_dependency(${ARGV})
  else()
    find_package(${ARGV} REQUIRED)
  endif()
endmacro()

macro(_tarvo_link_pkg_modules prefix)
  if(_tarvo_as_dependency)
    if(tarvo_FIND_QUIETLY)
      pkg_check_modules(${prefix} QUIET IMPORTED_TARGET ${ARGN})
    else()
      pkg_check_modules(${prefix} IMPORTED_TARGET ${ARGN})
    endif()
    if(NOT ${prefix}_FOUND)
      # find_package(tarvo REQUIRED) stops with this reason, which names the modules.
      string(REPLACE ";" ", " _tarvo_modules "${ARGN}")
      set(tarvo_NOT_FOUND_MESSAGE
        "tarvo could not be found because pkg-config could not find all of: ${_tarvo_modules}.")
      unset(_tarvo_modules)
      set(tarvo_FOUND FALSE)
      return()
    endif()
  else()
    pkg_check_modules(${prefix} REQUIRED IMPORTED_TARGET ${ARGN})
  endif()
endmacro()

_tarvo_link_package(Threads)
_tarvo_link_package(OpenSSL 3)
_tarvo_link_package(CURL)
_tarvo_link_package(nlohmann_json 3)
_tarvo_link_package(PkgConfig)
_tarvo_link_pkg_modules(TARVO_CAIRO cairo)
_tarvo_link_pkg_modules(TARVO_PANGO pangocairo pango)
_tarvo_link_pkg_modules(TARVO_GLIB glib-2.0)
# OpenGL ES through EGL, for the card-capture image renderer (headless on Mesa's surfaceless platform).
_tarvo_link_pkg_modules(TARVO_GLES egl glesv2)
