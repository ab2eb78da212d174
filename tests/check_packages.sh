#!/usr/bin/env bash
# Checks what users get: `cmake --install` of the Linux build, its .tar.gz and
# the Windows zip hold every file, and their programs run: each converts the
# example song it ships exactly as the build does, and names its version.
#
#   check_packages.sh BUILD WINDOWS_BUILD
set -euo pipefail
build=$(realpath "$1")
windows_build=$(realpath "$2")
source_dir=$(realpath "$(dirname "$0")/..")
wine_run="$source_dir/cmake/wine-run.sh"
version=$("$build/kalvetta" --version)
version=${version#kalvetta }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
  echo "FAILED: $*"
  failures=$((failures + 1))
}

# The files under a folder, one a line, sorted.
files_in() { (cd "$1" && find . -type f | sed 's|^\./||' | LC_ALL=C sort); }

expect_files() {
  local got
  got=$(files_in "$1")
  [ "$got" = "$2" ] || fail "$3 holds"$'\n'"$got"$'\n'"instead of"$'\n'"$2"
}

# Converts the example song a package ships with its program PROGRAM (run by
# RUN, empty or the wine wrapper) and compares the result with the build's.
check_converts() {
  local run=$1 program=$2 song=$3 what=$4
  mkdir -p "$work/song-$what"
  cp "$song" "$work/song-$what/demo.ust"
  (cd "$work/song-$what" && printf '0.8\n' | $run "$program" demo.ust > /dev/null) \
    || fail "$what: converting the example failed"
  cmp -s "$work/song-$what/demo_VCV.ust" "$work/reference_VCV.ust" \
    || fail "$what: the example converts differently from the build"
}

cp "$source_dir/examples/demo.ust" "$work/reference.ust"
(cd "$work" && printf '0.8\n' | "$build/kalvetta" reference.ust > /dev/null)

unix_files="bin/kalvetta
bin/kalvetta-plugin
share/doc/kalvetta/CHANGELOG.md
share/doc/kalvetta/LICENSE
share/doc/kalvetta/LICENSE-opencc
share/doc/kalvetta/LICENSE-rime-pinyin-simp
share/doc/kalvetta/README.md
share/doc/kalvetta/THIRD_PARTY.md
share/doc/kalvetta/examples/demo.ust
share/kalvetta/plugin/kalvetta-plugin.ini
share/kalvetta/plugin/plugin.txt"

cmake --install "$build" --prefix "$work/prefix" > /dev/null
expect_files "$work/prefix" "$unix_files" "the installed prefix"

tarball=$(ls "$build"/kalvetta-"$version"-Linux-*.tar.gz)
mkdir "$work/tgz"
tar xzf "$tarball" -C "$work/tgz"
top="$work/tgz/$(basename "$tarball" .tar.gz)"
expect_files "$top" "$unix_files" "$(basename "$tarball")"
check_converts "" "$top/bin/kalvetta" "$top/share/doc/kalvetta/examples/demo.ust" linux
[ "$("$top/bin/kalvetta-plugin" --version)" = "kalvetta-plugin $version" ] \
  || fail "the packaged plugin does not say version $version"

zip=$(ls "$windows_build"/kalvetta-"$version"-Windows-*.zip)
mkdir "$work/zip"
(cd "$work/zip" && cmake -E tar xf "$zip")
expect_files "$work/zip" "CHANGELOG.md
LICENSE
LICENSE-opencc
LICENSE-rime-pinyin-simp
README.md
THIRD_PARTY.md
examples/demo.ust
kalvetta-plugin/kalvetta-plugin.exe
kalvetta-plugin/kalvetta-plugin.ini
kalvetta-plugin/plugin.txt
kalvetta.exe" "$(basename "$zip")"
check_converts "$wine_run" "$work/zip/kalvetta.exe" "$work/zip/examples/demo.ust" windows
out=$("$wine_run" "$work/zip/kalvetta-plugin/kalvetta-plugin.exe" --version < /dev/null | tr -d '\r')
[ "$out" = "kalvetta-plugin $version" ] || fail "the zipped plugin says: $out"

if [ "$failures" -ne 0 ]; then
  echo "$failures failed"
  exit 1
fi
echo "packages: all passed"
