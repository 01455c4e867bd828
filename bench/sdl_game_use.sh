#!/usr/bin/env bash
# Processor and resident memory of the SDL game for each program given (first
# the one to judge, then its peers), each run alone: as it sits on the title,
# in play (a new game, the player standing), and in the recorded play (chosen
# from the title's menu). The keys are pressed by a library preloaded into the
# game (bench/sdl_keys.cpp, from the first program's build).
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
keys_lib="$(dirname "${progs[0]}")/bench/liborvel-sdl-keys.so"
[ -f "$keys_lib" ] || { echo "sdl_game_use.sh: no $keys_lib (build the benchmarks)" >&2; exit 2; }
[ -n "${DISPLAY:-}" ] || export SDL_VIDEODRIVER=offscreen
export SDL_AUDIODRIVER=dummy
tick=$(getconf CLK_TCK)
# What is measured: its name, the seconds to wait for it, the keys that reach
# it (milliseconds:key). The menus take a choice once its item has grown.
scenes=("title|2|"
        "play|10|2500:enter,5000:enter"
        "recorded play|10|1000:down,1300:down,1600:down,2500:enter,5000:enter")
for prog in "${progs[@]}"; do
    for scene in "${scenes[@]}"; do
        IFS='|' read -r name wait keys <<<"$scene"
        scratch=$(mktemp -d)
        cp "$dir/data.dat" "$dir/map.dat" "$scratch/"
        (cd "$scratch" && ORVEL_KEYS="$keys" LD_PRELOAD="$keys_lib" exec "$prog") & pid=$!
        sleep "$wait"   # start-up and the menus over
        read -r -a a < "/proc/$pid/stat"
        sleep "$seconds"
        read -r -a b < "/proc/$pid/stat"
        rss=$(awk '/VmHWM/ {print $2}' "/proc/$pid/status")
        kill "$pid"; wait "$pid" 2>/dev/null || true
        rm -rf "$scratch"
        cpu=$(( (b[13] + b[14]) - (a[13] + a[14]) ))
        awk -v c="$cpu" -v t="$tick" -v s="$seconds" -v r="$rss" -v p="$prog" -v n="$name" 'BEGIN {
            goal = n == "title" ? " (goal at most 0.15)" : ""
            printf "%s: %.3f of a core in %s%s, peak resident %.1f MB (goal at most 80 MB)\n",
                   p, c / t / s, n, goal, r / 1024 }'
    done
done
