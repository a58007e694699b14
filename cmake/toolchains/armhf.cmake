# 32-bit ARM, hard float (Debian armhf): char is unsigned, size_t is 32
# bits; the tests run under qemu.
#   cmake -S . -B build-armhf -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/armhf.cmake
set(CMAKE_SYSTEM_PROCESSOR arm)
set(ZEV_CROSS_TRIPLE arm-linux-gnueabihf)
set(ZEV_CROSS_MULTIARCH arm-linux-gnueabihf)
set(ZEV_CROSS_EMULATOR qemu-arm-static)
set(ZEV_DEB_ARCHITECTURE armhf)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
