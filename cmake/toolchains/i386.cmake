# 32-bit x86 (Debian i386, i686 without SSE2 as its baseline): size_t is 32
# bits; an x86-64 processor runs the tests itself.
#   cmake -S . -B build-i386 -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/i386.cmake
set(CMAKE_SYSTEM_PROCESSOR i686)
set(ZEV_CROSS_TRIPLE i686-linux-gnu)
set(ZEV_CROSS_MULTIARCH i386-linux-gnu)
set(ZEV_DEB_ARCHITECTURE i386)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
