# Debian packages the build and the tests need. Sourced by the scripts.
KX_PACKAGES=(cmake g++ make pkg-config libgtest-dev libgmock-dev googletest
             libbenchmark-dev nlohmann-json3-dev openjdk-17-jdk-headless python3)

# The Windows cross-build and its tests under Wine (scripts/windows-test),
# with what building the Windows JVM of ../shared/windows-jvm takes.
KX_WINDOWS_PACKAGES=(cmake make openjdk-17-jdk-headless googletest
                     g++-mingw-w64-x86-64-posix mingw-w64-tools binutils-mingw-w64-x86-64
                     wine wine64
                     make g++ zlib1g-dev libz-mingw-w64-dev patch xz-utils)

# The fuzz targets (scripts/fuzz): clang and its libFuzzer and sanitizer runtimes.
KX_FUZZ_PACKAGES=(cmake make clang libclang-rt-14-dev openjdk-17-jdk-headless)

# kx_require_packages [package...]: the given packages, else KX_PACKAGES.
kx_require_packages() {
  local missing=() pkg wanted=("$@")
  [ ${#wanted[@]} -eq 0 ] && wanted=("${KX_PACKAGES[@]}")
  for pkg in "${wanted[@]}"; do
    dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed" || missing+=("$pkg")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  if [ "$(id -u)" -eq 0 ]; then
    echo "Installing: ${missing[*]}"
    DEBIAN_FRONTEND=noninteractive apt-get update -qq
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
  else
    echo "Missing Debian packages: ${missing[*]}" >&2
    echo "Install them with: sudo apt-get install ${missing[*]}" >&2
    exit 1
  fi
}
