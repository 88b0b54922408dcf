# shellcheck shell=bash
# Shared by scripts/run, scripts/test and scripts/bench: the Debian packages the
# project needs (listed one per line in scripts/packages.d/*.txt) and the
# configure-and-build step.

LV_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

lv_packages() {
  cat "$LV_ROOT"/scripts/packages.d/*.txt | sed -e 's/#.*//' | tr -s ' \t' '\n' | sed '/^$/d' | sort -u
}

lv_missing_packages() {
  local missing=()
  local p
  for p in $(lv_packages); do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
      missing+=("$p")
    fi
  done
  echo "${missing[@]}"
}

# Installs what is missing when run as root; otherwise prints the one command
# that would and stops.
lv_ensure_packages() {
  local missing
  missing="$(lv_missing_packages)"
  [ -z "$missing" ] && return 0
  if [ "$(id -u)" -eq 0 ]; then
    echo "Installing: $missing"
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    # shellcheck disable=SC2086
    apt-get install -y -qq --no-install-recommends $missing
  else
    echo "Lumivale needs some Debian packages. Install them with:"
    echo "  sudo apt-get install $missing"
    exit 1
  fi
}

# LV_JOBS caps the parallel build and test jobs (several builds on one
# machine); the default is one per core.
lv_jobs() {
  if [ -n "${LV_JOBS:-}" ]; then
    echo "$LV_JOBS"
  else
    nproc 2>/dev/null || echo 2
  fi
}

# lv_build PRESET [cmake options...]: configure (once) and build one of the
# builds of CMakePresets.json (asan, run, release, package) in its folder.
lv_build() {
  local preset="$1"
  shift
  local dir
  dir="$(lv_build_dir "$preset")"
  if [ ! -f "$dir/build.ninja" ]; then
    (cd "$LV_ROOT" && cmake --preset "$preset" -B "$dir" "$@")
  fi
  cmake --build "$dir" -j "$(lv_jobs)"
}

# The folder a preset builds in: its own in the source tree, or
# LV_BUILD_DIR (anywhere) when that is set, as CI sets it.
lv_build_dir() {
  if [ -n "${LV_BUILD_DIR:-}" ]; then
    echo "$LV_BUILD_DIR"
    return
  fi
  case "$1" in
    run) echo "$LV_ROOT/build" ;;
    *) echo "$LV_ROOT/build-$1" ;;
  esac
}
