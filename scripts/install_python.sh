#!/usr/bin/env bash
# Installs the built package (BUILD/python/oreval) for Debian's python3: as root into the system's
# /usr/local/lib/python3.X/dist-packages, otherwise into the user's site-packages. Nothing else is installed.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
python=/usr/bin/python3
[ -x "$python" ] || python=$(command -v python3)
src="$build/python/oreval"
if ! ls "$src"/_oreval*.so >/dev/null 2>&1; then
  echo "install_python: no built module in $src (pybind11-dev and python3-dev missing?)" >&2
  exit 1
fi
if [ "$(id -u)" -eq 0 ]; then
  dest=$("$python" -c "import sysconfig; print(sysconfig.get_path('purelib'))")
else
  dest=$("$python" -m site --user-site)
fi
mkdir -p "$dest"
rm -rf "${dest:?}/oreval"
cp -r "$src" "$dest/oreval"
cd / && "$python" -c "import oreval; print('oreval', oreval.__version__, 'installed in', oreval.__path__[0])"
