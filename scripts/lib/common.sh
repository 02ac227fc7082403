# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 The Velmora developers
# Shared by the project's scripts: where things are, and installing what a fresh Debian lacks.

repo_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)

# The Qt the scripts build with: 5 is Debian 12's Qt 5.15, which the packages are built with, in
# build/; 6 is Qt 6 in build-qt6/. A script's --qt N, or VELMORA_QT=N in the environment, chooses.
qt_version=${VELMORA_QT:-5}
# Sets the Qt to build with, 5 or 6; says so and fails for anything else.
choose_qt() {
    case $1 in
        5|6) qt_version=$1 ;;
        *) echo "The Qt version is 5 or 6, not '$1'" >&2; return 2 ;;
    esac
}
# The chosen Qt's development packages, Qt's own Czech texts for its dialogs, and poppler's Qt
# library, which signs the printed record through NSS.
qt_packages() {
    if [ "$qt_version" = 6 ]; then
        echo qt6-base-dev qt6-translations-l10n libpoppler-qt6-dev
    else
        echo qtbase5-dev qttranslations5-l10n libpoppler-qt5-dev
    fi
}
# The build folder of the chosen Qt: build/ (or build-<kind>/) for Qt 5, with -qt6 for Qt 6.
qt_build_dir() {
    local name=${1:-build}
    [ "$qt_version" = 6 ] && name+=-qt6
    echo "$repo_root/$name"
}

# What building the program needs, from Debian's packages (QCustomPlot for both Qt versions, and
# NSS, whose keys sign the printed record), and a font: the offscreen platform the tests and the
# screenshots render on finds none of its own.
build_packages=(cmake make g++ pkg-config libqcustomplot-dev libnss3-dev fonts-dejavu-core)
# What building and checking the Debian packages needs (packaging/check-deb, a test of the suite):
# dpkg-shlibdeps and dpkg-parsechangelog, lintian, the AppStream and desktop entry validators, and
# man with lexgrog.
package_packages=(dpkg-dev lintian appstream desktop-file-utils man-db)
# What the tests need on top: pdftotext, which reads the printed record's PDF back, and pdfsig,
# which checks a signed one; certutil, which makes the tests' NSS certificate store; Node.js with
# npm, which run the pinned FHIR validators.
test_packages=(poppler-utils libnss3-tools nodejs)
# What checking the sources' formatting needs.
format_packages=(clang-format-14)
# What the fuzz targets need on top: clang with libFuzzer and its sanitizer runtimes.
fuzz_packages=(clang-14 libclang-rt-14-dev)

# Sanitized runs stop at the first report of any kind and fail the run, leaks included.
sanitizer_asan_options=halt_on_error=1:detect_leaks=1:detect_stack_use_after_return=1:check_initialization_order=1:strict_init_order=1
sanitizer_lsan_options=suppressions=$repo_root/scripts/lib/lsan.supp:print_suppressions=0
sanitizer_ubsan_options=halt_on_error=1:print_stacktrace=1

# Checks VELMORA_QT from the environment.
choose_qt "$qt_version" || exit

# Installs those of the named Debian packages that are not installed yet, and says which.
ensure_packages() {
    local missing=()
    local package
    for package in "$@"; do
        if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
            missing+=("$package")
        fi
    done
    [ ${#missing[@]} -eq 0 ] && return 0

    echo "Installing missing packages: ${missing[*]}"
    local sudo=()
    if [ "$(id -u)" -ne 0 ]; then
        command -v sudo >/dev/null || { echo "Need root or sudo to install: ${missing[*]}" >&2; return 1; }
        sudo=(sudo)
    fi
    "${sudo[@]}" apt-get update -q
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
}

# Installs the FHIR validators the tests check bundles with, exactly as package-lock.json pins
# them, unless they are installed as pinned already.
ensure_fhir_checker() {
    local checker=$repo_root/tools/fhir-check
    command -v npm >/dev/null || ensure_packages npm
    if ! cmp -s "$checker/package-lock.json" "$checker/node_modules/.package-lock.json.installed"; then
        (cd "$checker" && npm ci --no-audit --no-fund) &&
            cp "$checker/package-lock.json" "$checker/node_modules/.package-lock.json.installed"
    fi
}

# CI builds fail on any compiler warning; a local build only shows them.
strict_options=()
if [ -n "${CI:-}" ]; then
    strict_options=(-DVELMORA_WARNINGS_AS_ERRORS=ON)
fi

# Configures and builds into the given folder with the given build type and extra CMake options.
build_project() {
    local build_dir=$1 build_type=$2
    shift 2
    cmake -S "$repo_root" -B "$build_dir" -DCMAKE_BUILD_TYPE="$build_type" -DVELMORA_QT="$qt_version" \
        "${strict_options[@]}" "$@"
    cmake --build "$build_dir" --parallel "$(nproc)"
}

# The C++ sources that clang-format keeps in the repository's style.
cpp_sources() {
    git -C "$repo_root" ls-files '*.h' '*.cpp'
}
