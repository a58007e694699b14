# 64-bit IBM Z (Debian s390x): big-endian, char unsigned; the tests run
# under qemu.
#   cmake -S . -B build-s390x -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/s390x.cmake
set(CMAKE_SYSTEM_PROCESSOR s390x)
set(ZEV_CROSS_TRIPLE s390x-linux-gnu)
set(ZEV_CROSS_MULTIARCH s390x-linux-gnu)
set(ZEV_CROSS_EMULATOR qemu-s390x-static)
set(ZEV_DEB_ARCHITECTURE s390x)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
# GCC 12 for s390x finds an overlap in std::string's own resize that cannot
# happen (GCC bug 105651) and would stop the build that makes warnings errors.
set(CMAKE_CXX_FLAGS_INIT "-Wno-restrict")
