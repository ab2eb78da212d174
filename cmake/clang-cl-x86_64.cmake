# Configures the project for MSVC's toolchain with clang-cl (package
# clang-tools-14), to check what CMake generates for it. Nothing can be
# compiled so: the MSVC standard library, the C runtime and the Windows SDK
# are not here, so the compiler checks are skipped.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR AMD64)
set(CMAKE_CXX_COMPILER clang-cl-14)
set(CMAKE_CXX_COMPILER_TARGET x86_64-pc-windows-msvc)
set(CMAKE_RC_COMPILER llvm-rc-14)
set(CMAKE_MT llvm-mt-14)
set(CMAKE_LINKER lld-link-14)
set(CMAKE_CXX_COMPILER_WORKS ON)
