# Shared by scripts/run and scripts/test: the build folder and the configure + build step.
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD_DIR="${BUILD_DIR:-$ROOT/build}"
JOBS="${JOBS:-$(nproc)}"

configure_and_build() {
  local werror=OFF
  [ "${CI:-}" = "true" ] && werror=ON
  cmake -S "$ROOT" -B "$BUILD_DIR" -G Ninja -DCOMTORVA_WERROR="$werror" "$@"
  cmake --build "$BUILD_DIR" -j "$JOBS"
}
