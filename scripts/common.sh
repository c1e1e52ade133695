# Shared by scripts/run, scripts/test and scripts/fuzz: the build folder and the configure +
# build step. BUILD_TARGETS limits the build to those targets (scripts/run: only what it
# starts); unset, everything is built (scripts/test).
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD_DIR="${BUILD_DIR:-$ROOT/build}"
JOBS="${JOBS:-$(nproc)}"

# step TEXT: one line that says what comes next, so a long run shows where it is.
step() {
  echo "==> $*"
}

# configure_and_build [cmake options...]: configures $BUILD_DIR (warnings are errors on CI)
# and builds it; ccache is used when it is installed.
configure_and_build() {
  local werror=OFF
  [ "${CI:-}" = "true" ] && werror=ON
  local launcher=()
  if command -v ccache >/dev/null 2>&1; then
    launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
    # Paths below the checkout are hashed relative to it, so a second clone (CI's fresh one)
    # reuses what an earlier build of the same sources compiled.
    export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$ROOT}"
    export CCACHE_NOHASHDIR="${CCACHE_NOHASHDIR:-1}"
    # Precompiled headers: ccache may reuse a result when the header's time stamps changed
    # but its content did not.
    export CCACHE_SLOPPINESS="${CCACHE_SLOPPINESS:-pch_defines,time_macros,include_file_mtime,include_file_ctime}"
  fi
  # The compiled-in resources carry each file's time stamp, which a fresh checkout sets anew;
  # the time of the checked-out commit instead makes the resource code the same in every
  # checkout of it, so the compiler cache can reuse it (SOURCE_DATE_EPOCH, read by Qt's resource compiler).
  if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
    SOURCE_DATE_EPOCH="$(git -C "$ROOT" log -1 --format=%ct 2>/dev/null || echo 0)"
    export SOURCE_DATE_EPOCH
  fi
  # Line tables and function names (-g1) are enough for a backtrace, and the compiler makes the
  # same code at any debug level; full debug information would cost a fifth more build time and
  # keep gcc from using precompiled headers.
  local debug_info=(-DCMAKE_C_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG"
                    -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG")
  step "configure: $BUILD_DIR${launcher[*]:+ (with ccache)}"
  cmake -S "$ROOT" -B "$BUILD_DIR" -G Ninja -DCOMTORVA_WERROR="$werror" "${launcher[@]}" \
    "${debug_info[@]}" "$@"
  step "build: $JOBS jobs${BUILD_TARGETS:+, targets $BUILD_TARGETS}"
  cmake --build "$BUILD_DIR" -j "$JOBS" ${BUILD_TARGETS:+--target $BUILD_TARGETS}
}

# program_targets [--simulated]: the build targets of what scripts/run starts: the program, the
# Bluetooth data library and quillo it finds in its own folder, its language packs, and with
# --simulated the simulated actuator. No test program is among them.
program_targets() {
  local targets="com-torva comtorva_ble quillo"
  local dir
  for dir in "$ROOT"/resources/lang/*/; do
    [ -d "$dir" ] && targets="$targets comtorva_pack_$(basename "$dir")"
  done
  [ "${1:-}" = "--simulated" ] && targets="$targets sim_actuator"
  echo "$targets"
}

# The sanitizers' run-time settings for the tests and the fuzzers: stop at the first report,
# check for leaks, and pass over the one leak of the system's font library (tests/lsan.supp).
sanitizer_environment() {
  export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1:strict_string_checks=1:detect_stack_use_after_return=0}"
  export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
  export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$ROOT/tests/lsan.supp:print_suppressions=0}"
}
