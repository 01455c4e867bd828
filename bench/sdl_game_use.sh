#!/usr/bin/env bash
# Processor and resident memory of the SDL game as it sits on the title, for
# each program given (first the one to judge, then its peers), each run alone.
#   bench/sdl_game_use.sh GAME_DIR PROGRAM... [-- SECONDS]
# Without a display, SDL's offscreen video driver is used; sound is muted.
set -euo pipefail
dir="$1"; shift
seconds=8
progs=()
while [ $# -gt 0 ]; do
    if [ "$1" = -- ]; then seconds="$2"; break; fi
    progs+=("$(realpath "$1")"); shift
done
[ -n "${DISPLAY:-}" ] || export SDL_VIDEODRIVER=offscreen
export SDL_AUDIODRIVER=dummy
tick=$(getconf CLK_TCK)
for prog in "${progs[@]}"; do
    scratch=$(mktemp -d)
    cp "$dir/data.dat" "$dir/map.dat" "$scratch/"
    (cd "$scratch" && exec "$prog") & pid=$!
    sleep 2   # start-up over
    read -r -a a < "/proc/$pid/stat"
    sleep "$seconds"
    read -r -a b < "/proc/$pid/stat"
    rss=$(awk '/VmHWM/ {print $2}' "/proc/$pid/status")
    kill "$pid"; wait "$pid" 2>/dev/null || true
    rm -rf "$scratch"
    cpu=$(( (b[13] + b[14]) - (a[13] + a[14]) ))
    awk -v c="$cpu" -v t="$tick" -v s="$seconds" -v r="$rss" -v p="$prog" 'BEGIN {
        printf "%s: %.3f of a core on the title (goal at most 0.15), peak resident %.1f MB (goal at most 80 MB)\n",
               p, c / t / s, r / 1024 }'
done
