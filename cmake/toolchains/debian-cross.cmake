# What the three cross toolchain files share: Debian's cross compiler for
# ZEV_CROSS_TRIPLE, the libraries of the foreign architecture installed
# beside the native ones (dpkg --add-architecture; they live in
# /usr/lib/ZEV_CROSS_MULTIARCH), and the emulator that runs the programs
# built, so that ctest runs the tests as it runs native ones. The toolchain
# file also names the Debian architecture its packages are for
# (ZEV_DEB_ARCHITECTURE).
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_C_COMPILER ${ZEV_CROSS_TRIPLE}-gcc)
set(CMAKE_CXX_COMPILER ${ZEV_CROSS_TRIPLE}-g++)
set(CMAKE_LIBRARY_ARCHITECTURE ${ZEV_CROSS_MULTIARCH})

# The foreign libraries are found in their multiarch folders of the host;
# the programs of the build machine (pkg-config) stay the native ones.
set(ENV{PKG_CONFIG_LIBDIR} "/usr/lib/${ZEV_CROSS_MULTIARCH}/pkgconfig:/usr/share/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")

if(ZEV_CROSS_EMULATOR)
  find_program(ZEV_CROSS_EMULATOR_PATH ${ZEV_CROSS_EMULATOR} REQUIRED)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${ZEV_CROSS_EMULATOR_PATH})
endif()
