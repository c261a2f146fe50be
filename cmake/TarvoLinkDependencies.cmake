# What the library's exported targets link. The build includes this file, and the installed package's
# config includes its installed copy, so a host that finds the package finds exactly these: the two cannot
# drift apart. Only the library's own link interface belongs here; what the tests, benchmarks and tools
# need is found in TarvoDependencies.cmake.
find_package(Threads REQUIRED)
find_package(OpenSSL 3 REQUIRED)
find_package(CURL REQUIRED)
find_package(nlohmann_json 3 REQUIRED)
find_package(PkgConfig REQUIRED)
pkg_check_modules(CAIRO REQUIRED IMPORTED_TARGET cairo)
pkg_check_modules(PANGO REQUIRED IMPORTED_TARGET pangocairo pango)
pkg_check_modules(GLIB REQUIRED IMPORTED_TARGET glib-2.0)
# OpenGL ES through EGL, for the card-capture image renderer (headless on Mesa's surfaceless platform).
pkg_check_modules(GLES REQUIRED IMPORTED_TARGET egl glesv2)
