#!/usr/bin/env bash
# Installs what the build and the tests need, with apt-get, where it is missing.
set -euo pipefail
need=()
# libclang-rt-dev: the sanitizer and libFuzzer run-times of the default clang.
for pkg in cmake g++ make libgtest-dev googletest tmux dosbox clang libclang-rt-dev valgrind \
  g++-mingw-w64-x86-64 wine64 strace qemu-system-x86 mtools; do
  dpkg -s "$pkg" >/dev/null 2>&1 || need+=("$pkg")
done
# The package target: dpkg-shlibdeps names the .deb's dependencies; the tests
# check the .deb with Debian's own checker and the man page with mandoc's.
for pkg in dpkg-dev lintian mandoc; do
  dpkg -s "$pkg" >/dev/null 2>&1 || need+=("$pkg")
done
# The shipped Linux program is linked statically against musl: its headers,
# start files and libc.a.
dpkg -s musl-dev >/dev/null 2>&1 || need+=(musl-dev)
# A FUSE mount (bindfs) for the crash tests on a file system without O_TMPFILE.
dpkg -s bindfs >/dev/null 2>&1 || need+=(bindfs)
if [ ${#need[@]} -gt 0 ]; then
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO=sudo
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq "${need[@]}" >/dev/null
fi
