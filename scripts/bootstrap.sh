#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the program need; does nothing when all are present.
set -euo pipefail
packages=(g++ cmake ninja-build make libgtest-dev libbenchmark-dev qt6-base-dev qt6-svg-dev libqt6svg6
          fonts-dejavu-core xvfb xauth clang libclang-rt-14-dev clang-format libpugixml-dev libzip-dev pkg-config
          pybind11-dev python3-dev python3-numpy python3-pytest libhdf5-dev python3-h5py)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
echo "Installing: ${missing[*]}"
sudo_cmd=()
[ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
export DEBIAN_FRONTEND=noninteractive
if ! "${sudo_cmd[@]}" apt-get install -y --no-install-recommends "${missing[@]}"; then
  "${sudo_cmd[@]}" apt-get update
  "${sudo_cmd[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
fi
