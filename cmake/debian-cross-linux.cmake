# Shared part of the Linux cross toolchains: Debian's cross compiler for
# kalvetta_triple (package g++-<triple>), its sysroot /usr/<triple>, and
# qemu-user to run what it builds (package qemu-user; no binfmt needed).
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_C_COMPILER ${kalvetta_triple}-gcc)
set(CMAKE_CXX_COMPILER ${kalvetta_triple}-g++)
set(CMAKE_FIND_ROOT_PATH /usr/${kalvetta_triple})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-${kalvetta_qemu} -L /usr/${kalvetta_triple})
