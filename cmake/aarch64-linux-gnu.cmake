# Cross-builds for 64-bit ARM Linux with Debian's g++-aarch64-linux-gnu;
# tests run under qemu-aarch64. No SSE2 there: the portable chunk masks.
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(kalvetta_triple aarch64-linux-gnu)
set(kalvetta_qemu aarch64)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross-linux.cmake)
