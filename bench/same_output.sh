#!/usr/bin/env bash
# Prints a digest of everything a set of headless runs draws, plays and
# reports: screenshots every 97 frames, the whole mix and the final status.
# Run it on two builds and compare the output to show a change left them alone.
#   bench/same_output.sh BUILD_DIR [OUT_DIR]
set -euo pipefail
build="$(cd "$1" && pwd)"
out="${2:-$(mktemp -d)}"
mkdir -p "$out"
runs=("title::1500" "c0s1:0:1:playback:3000" "c0s6:0:6:playback:3000" "c0s10:0:10:playback:3000"
      "c1s3:1:3:playback:3000" "c1s8:1:8:playback:3000")
for run in "${runs[@]}"; do
    IFS=: read -r name c s mode frames <<<"$run"
    [ -z "$frames" ] && frames="$c"
    args=(--dir "$build/game" --frames "$frames" --status --audio-out "$out/$name.wav")
    [ -n "$mode" ] && args+=(--start "$c:$s:$mode")
    for ((f = 0; f < frames; f += 97)); do args+=(--shot "$f:$out/$name.$f.png"); done
    "$build/orvel-headless" "${args[@]}" >"$out/$name.status" 2>"$out/$name.stderr" || true
done
(cd "$out" && sha256sum $(ls | sort) | sha256sum | cut -c1-16; for k in png wav status; do
    printf '%s ' "$k"; cat $(ls *.$k | sort) | sha256sum | cut -c1-16; done)
