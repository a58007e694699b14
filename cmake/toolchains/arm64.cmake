# 64-bit ARM (Debian arm64): char is unsigned; the tests run under qemu.
#   cmake -S . -B build-arm64 -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/arm64.cmake
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(ZEV_CROSS_TRIPLE aarch64-linux-gnu)
set(ZEV_CROSS_MULTIARCH aarch64-linux-gnu)
set(ZEV_CROSS_EMULATOR qemu-aarch64-static)
set(ZEV_DEB_ARCHITECTURE arm64)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
