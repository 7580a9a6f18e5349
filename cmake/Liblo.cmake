# liblo: the OSC remote's message format (source/remote). Its tools oscsend and oscdump drive the
# remote tests from outside, as a controller would.
find_package(PkgConfig REQUIRED)
pkg_check_modules(LIBLO REQUIRED IMPORTED_TARGET liblo)
