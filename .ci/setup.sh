# Shared by ./play and ./test: install the Debian packages the build needs.
# Sourced, not run.
install_missing_packages() {
    local root
    root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
    local wanted=() missing=()
    while read -r pkg; do
        pkg="${pkg%%#*}"; pkg="${pkg// /}"
        [ -n "$pkg" ] && wanted+=("$pkg")
    done < "$root/packages.txt"
    for pkg in "${wanted[@]}"; do
        dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed" || missing+=("$pkg")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "Installing missing Debian packages: ${missing[*]}"
    local sudo=""
    if [ "$(id -u)" -ne 0 ]; then
        if command -v sudo >/dev/null 2>&1; then
            sudo="sudo"
        else
            echo "error: these packages are missing and this user cannot install them: ${missing[*]}" >&2
            echo "       install them as root (apt-get install ${missing[*]}) and run this again." >&2
            exit 1
        fi
    fi
    if ! $sudo env DEBIAN_FRONTEND=noninteractive apt-get update -qq ||
       ! $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"; then
        echo "error: could not install: ${missing[*]}" >&2
        exit 1
    fi
}

configure_and_build() {
    # $1: build directory, then extra CMake arguments.
    local dir="$1"; shift
    cmake -S . -B "$dir" -G Ninja "$@" >/dev/null
    cmake --build "$dir" -j"$(nproc)"
}
