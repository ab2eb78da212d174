# Cross-builds for IBM Z Linux with Debian's g++-s390x-linux-gnu; tests run
# under qemu-s390x. A big-endian target: the byte-by-byte syllable packing
# and the portable chunk masks.
set(CMAKE_SYSTEM_PROCESSOR s390x)
set(kalvetta_triple s390x-linux-gnu)
set(kalvetta_qemu s390x)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross-linux.cmake)
