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

# lv_build DIR [cmake options...]: configure (once) and build.
lv_build() {
  local dir="$1"
  shift
  if [ ! -f "$dir/build.ninja" ]; then
    cmake -S "$LV_ROOT" -B "$dir" -G Ninja "$@"
  fi
  cmake --build "$dir" -j "$(lv_jobs)"
}

# The build scripts/test runs everything in: clang with AddressSanitizer and
# UndefinedBehaviorSanitizer, in build-asan/.
lv_build_asan() {
  lv_build "$LV_ROOT/build-asan" -DCMAKE_BUILD_TYPE=Debug -DLUMIVALE_SANITIZE=ON \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DLUMIVALE_BENCH=OFF
}
