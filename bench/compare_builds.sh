#!/usr/bin/env bash
# Whether two builds differ in anything a player sees or measures, for a change that must not
# change behaviour (a restructuring): build before and after with the default preset, then
#   bench/compare_builds.sh BEFORE_BUILD_DIR AFTER_BUILD_DIR [CORES]
# It prints one short report: the end state of a fixed drive, the docs/ screenshots pixel by
# pixel, what the garage and the road draw, the gameplay frame time, peak memory, and whether a
# save written by BEFORE opens the same in AFTER. Every run is pinned to CORES (default 7,8); the
# measured ones run alone, so their figures are comparable, while the two builds' screenshots are
# taken side by side. Give one build twice to see the noise floor. About 25 minutes on two cores.
#
# The scripts it plays and the docs/ pictures it holds the new ones against are this checkout's.
# Needs xvfb-run, ImageMagick (compare, identify, montage) and GNU time. Optional: GD_COMPARE_RUNS
# (frame-time runs per build, default 10), GD_COMPARE_FRAMES (frames each, default 600),
# GD_COMPARE_OUT (where pictures and logs stay, default a new folder under /tmp).
set -euo pipefail

usage() {
    echo "usage: bench/compare_builds.sh BEFORE_BUILD_DIR AFTER_BUILD_DIR [CORES]" >&2
    exit 2
}
die() {
    echo "compare_builds: $*" >&2
    exit 1
}
if [ $# -lt 2 ] || [ $# -gt 3 ]; then usage; fi
repo=$(cd "$(dirname "$0")/.." && pwd)
before=$(cd "$1" && pwd) || die "no folder $1"
after=$(cd "$2" && pwd) || die "no folder $2"
cores=${3:-7,8}
runs=${GD_COMPARE_RUNS:-10}
frames=${GD_COMPARE_FRAMES:-600}
out=${GD_COMPARE_OUT:-$(mktemp -d /tmp/gd-compare.XXXXXX)}
mkdir -p "$out"
for b in "$before" "$after"; do
    for p in src/garage-drive bench/render/render_bench_game; do
        [ -x "$b/$p" ] || die "$b/$p is not built"
    done
done
for t in xvfb-run compare identify montage /usr/bin/time taskset sha256sum python3; do
    command -v "$t" >/dev/null || die "needs $t"
done

# Two rasteriser threads for two cores; sound mixes into SDL's dummy device.
export SDL_AUDIODRIVER=dummy LP_NUM_THREADS=2
# Each run gets its own X server: a desktop's display would change both pictures and times.
unset DISPLAY
pin=(taskset -c "$cores")
started=$SECONDS

build_of() { if [ "$1" = before ]; then echo "$before"; else echo "$after"; fi; }
note() { echo "compare_builds: $*" >&2; }

# A folder for one run, with a data home of its own so no two runs share a save. The shader
# caches are kept per build: a warm cache only spares compile time, which no figure here counts.
fresh_run() {
    local d
    d=$(mktemp -d "$out/run.XXXXXX")
    mkdir -p "$d/data" "$out/cache/$1"
    echo "$d"
}
in_run() {
    local side=$1 d=$2
    shift 2
    XDG_DATA_HOME="$d/data" XDG_CACHE_HOME="$out/cache/$side" "${pin[@]}" "$@"
}
median() { sort -g | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }
same_or() { if [ "$1" = "$2" ]; then echo same; else echo "$3"; fi; }
# A script's printed "TYPE.FIELD = VALUE" lines on one line, each type named once.
printed() {
    grep -E '^[A-Za-z_][A-Za-z0-9_]*\.[A-Za-z0-9_]+ = ' "$1" | awk -F' = ' '{
        split($1, p, ".")
        if (p[1] != type) printf "%s%s:", type == "" ? "" : "; ", p[1]
        type = p[1]
        printf " %s=%s", p[2], $2
    } END {print ""}'
}

# ---- 1. the fixed drive's end state, and 5. its peak memory ----------------------------------
# The lines it prints (TYPE.FIELD = VALUE) are its end state: the runner has no hash of the whole
# world, so their sha256 stands for it.
state_hash() {
    grep -E '^[A-Za-z_][A-Za-z0-9_]*\.[A-Za-z0-9_]+ = ' "$1" | sha256sum | cut -c1-16
}
# drive SIDE headless|window N: one fixed drive, its printed state, its max RSS (kB) in files.
drive() {
    local side=$1 mode=$2 n=$3 d game script f
    d=$(fresh_run "$side")
    game=$(build_of "$side")/src/garage-drive
    script=$repo/bench/vehicle/fixed_drive.gd
    f=$out/drive/$side-$mode-$n
    mkdir -p "$out/drive"
    local timed=(/usr/bin/time -f %M -o "$f.rss" "$game")
    if [ "$mode" = headless ]; then
        in_run "$side" "$d" "${timed[@]}" --headless --script "$script" >"$f.out" 2>"$f.err" ||
            die "$side: the headless fixed drive failed, see $f.err"
    else
        in_run "$side" "$d" xvfb-run -a -s "-screen 0 1280x720x24" "${timed[@]}" --size 1280x720 \
            --script "$script" >"$f.out" 2>"$f.err" || die "$side: the windowed fixed drive failed, see $f.err"
    fi
    state_hash "$f.out" >"$f.hash"
}
# The hash every run of SIDE in MODE gave, or "not repeatable".
side_hash() {
    local hashes
    hashes=$(cat "$out/drive/$1-$2-"*.hash | sort -u)
    if [ "$(echo "$hashes" | wc -l)" -eq 1 ]; then echo "$hashes"; else echo "not-repeatable"; fi
}
side_rss_mb() { cat "$out/drive/$1-$2-"*.rss | median | awk '{printf "%.1f", $1 / 1024}'; }

note "fixed drive, 3 runs a build headless and 3 in a window"
for n in 1 2 3; do
    for mode in headless window; do
        drive before "$mode" "$n"
        drive after "$mode" "$n"
    done
done
echo "== compare_builds: BEFORE $before"
echo "                   AFTER  $after   (cores $cores)"
hb=$(side_hash before headless) ha=$(side_hash after headless)
wb=$(side_hash before window) wa=$(side_hash after window)
echo "1 state  fixed drive headless: $(same_or "$hb" "$ha" DIFFERENT)  before $hb after $ha"
as=$(same_or "$wa" "$ha" "NOT the headless one")
echo "         in a 1280x720 window: $(same_or "$wb" "$wa" DIFFERENT)  before $wb after $wa (${as/same/as headless})"
echo "         (no whole-state hash in the runner: sha256 of the $(grep -cE ' = ' "$out/drive/after-headless-1.out")" \
    "lines it prints, 3 runs a build each way)"
echo "         $(printed "$out/drive/after-headless-1.out")"

# ---- 2. the docs/ screenshots ------------------------------------------------------------------
# As the scripts' heads take them: script, size, save file (- for none), then produced:kept names.
# The shop's paint page at 2340x1080 and docs/screenshots.gd's pictures are in docs/ as well.
shots=(
    "ambulance-job 1280x720 - ambulance-patient:ambulance-patient-1280x720"
    "ambulance-job 1920x1080 - ambulance-panel:ambulance-panel-1920x1080 ambulance-patient:ambulance-patient-1920x1080 ambulance-drop-off:ambulance-drop-off-1920x1080"
    "ambulance-job 2340x1080 - ambulance-patient:ambulance-patient-2340x1080"
    "cars 1280x720 - car-01 car-02 car-03 car-04 car-05 car-06 car-07 car-08 car-09 car-10 car-11 car-12 car-13"
    "dashboard 1280x720 save dashboard:dashboard-1280x720 dashboard-mph:dashboard-mph-1280x720"
    "dashboard 1920x1080 save dashboard:dashboard-1920x1080"
    "dashboard 2340x1080 save dashboard:dashboard-2340x1080"
    "driver-controls 1280x720 - driver-controls:driver-controls-1280x720"
    "driver-controls 1920x1080 - driver-controls:driver-controls-1920x1080"
    "driver-controls 2340x1080 - driver-controls:driver-controls-2340x1080"
    "driving 1280x720 - driving-screen:driving-1280x720"
    "driving 1920x1080 - driving-screen:driving-1920x1080"
    "driving 2340x1080 - driving-screen:driving-2340x1080"
    "emoji 1920x1080 - emoji-pop"
    "garage 1280x720 - garage-screen:garage-1280x720"
    "garage 1920x1080 - garage-screen:garage-1920x1080"
    "garage 2340x1080 - garage-screen:garage-2340x1080"
    "garage-links 1280x720 - garage-links:garage-links-1280x720 tutorial-card:tutorial-card-1280x720"
    "garage-links 1920x1080 - garage-links:garage-links-1920x1080"
    "garage-links 2340x1080 - garage-links:garage-links-2340x1080"
    "look 1280x720 - look-road-shadow"
    "map 1280x720 - map-from-above map-from-above-country map-town-street map-minimap"
    "seasons 1280x720 - seasons-winter seasons-dusk seasons-night"
    "seasons 2340x1080 - seasons-night:seasons-night-2340x1080"
    "service 1920x1080 - service-wash-running service-dirty-car"
    "service 2340x1080 - service-wash-panel"
    "shop 1280x720 save shop-tuning shop-paint-body shop-paint-paintjobs shop-paint-horns shop-dressed-1 shop-dressed-2 shop-dressed-3 shop-police shop-police-drive"
    "shop 2340x1080 save shop-paint-body:shop-paint-2340x1080"
    "speed-camera 1920x1080 - speed-camera-ahead speed-camera-payout"
    "views 1920x1080 - views-rear-minimap views-photo-mode views-pause-menu"
    "@screenshots 1280x720 - garage-x6m garage-m5-locked garage-window driving-window driving-hood"
)
# The first X display number from BASE on that no server holds. The two builds' pictures are
# taken side by side (a run keeps about one core busy), each build from its own range, so their
# servers never race for one number as two `xvfb-run -a` would.
free_display() {
    local n=$1
    while [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ]; do n=$((n + 1)); done
    echo "$n"
}
# shoot SIDE ENTRY DISPLAY: one script at one size in a window; the kept pictures go to shots/SIDE/.
shoot() {
    local side=$1 script size save names d game file args=() pair
    read -r script size save names <<<"$2"
    d=$(fresh_run "$side")
    mkdir -p "$d/docs" "$out/shots/$side"
    game=$(build_of "$side")/src/garage-drive
    # "@name" is docs/name.gd, the others docs/name-screenshots.gd.
    if [[ $script == @* ]]; then file=$repo/docs/${script#@}.gd; else file=$repo/docs/$script-screenshots.gd; fi
    [ "$save" = save ] && args=(--save-file "$d/shots.db")
    # The scripts write docs/NAME.png under the folder they run in.
    if ! (cd "$d" && in_run "$side" "$d" xvfb-run -n "$3" -s "-screen 0 ${size}x24" "$game" --size "$size" \
        "${args[@]}" --script "$file" >"$d/out.txt" 2>&1); then
        echo "         $side: docs/${file##*/} at $size FAILED, see $d/out.txt"
        return
    fi
    for pair in $names; do
        mv "$d/docs/${pair%%:*}.png" "$out/shots/$side/${pair##*:}.png" 2>/dev/null ||
            echo "         $side: docs/${file##*/} at $size took no ${pair%%:*}.png"
    done
}
# Differing pixels beyond the fuzz, or "-" if either picture is missing or their sizes differ
# (compare would still count those, over the overlap). Large counts come as 1.2345e+06.
differing() {
    if [ ! -f "$1" ] || [ ! -f "$2" ] || [ "$(identify -format %wx%h "$1")" != "$(identify -format %wx%h "$2")" ]; then
        echo -
        return
    fi
    compare -metric AE -fuzz 2% "$1" "$2" null: 2>&1 >/dev/null | awk '{printf "%d", $1}' || true
}
pixels() {
    local w h
    read -r w h < <(identify -format '%w %h' "$1")
    echo $((w * h))
}
share() { if [ "$1" = - ]; then echo "-"; else awk -v n="$1" -v a="$2" 'BEGIN {printf "%.3f%%", 100 * n / a}'; fi; }

note "screenshots, ${#shots[@]} runs a build"
for entry in "${shots[@]}"; do
    shoot before "$entry" "$(free_display 200)" &
    shoot after "$entry" "$(free_display 260)" &
    wait
done
# The thirteen cars count as the contact sheet docs/ keeps of them: their differing pixels
# summed; the sheet is joined as its script's head says, to hold against the committed one.
for side in before after; do
    (cd "$out/shots/$side" && montage car-??.png -tile 4x4 -geometry 480x270+2+2 cars-garage.png 2>/dev/null) || true
done
kept=()
for entry in "${shots[@]}"; do
    for pair in ${entry#* * * }; do
        name=${pair##*:}
        [[ $name == car-?? ]] || kept+=("$name")
    done
done
kept+=(cars-garage)
worst=0 worst_name="" over=0 identical=0 cells=()
for name in "${kept[@]}"; do
    b=$out/shots/before/$name.png a=$out/shots/after/$name.png
    if [ "$name" = cars-garage ]; then
        # The joined sheet carries ImageMagick's time stamps, so bytes are held shot by shot.
        n=0 area=0 same_bytes=1
        for i in 01 02 03 04 05 06 07 08 09 10 11 12 13; do
            c=$(differing "$out/shots/before/car-$i.png" "$out/shots/after/car-$i.png")
            [ "$c" = - ] && n=- && break
            n=$((n + c)) area=$((area + $(pixels "$out/shots/after/car-$i.png")))
            cmp -s "$out/shots/before/car-$i.png" "$out/shots/after/car-$i.png" || same_bytes=0
        done
    else
        n=$(differing "$b" "$a")
        area=$([ -f "$a" ] && pixels "$a" || echo 1)
        same_bytes=$(cmp -s "$b" "$a" && echo 1 || echo 0)
    fi
    pct=$(share "$n" "$area")
    identical=$((identical + same_bytes))
    docs=$(differing "$a" "$repo/docs/$name.png")
    docs_pct=$(share "$docs" "$([ -f "$a" ] && pixels "$a" || echo 1)")
    if [ "$n" = - ] || awk -v p="${pct%\%}" 'BEGIN {exit !(p > 0.1)}'; then over=$((over + 1)); fi
    if [ "$n" != - ] && awk -v p="${pct%\%}" -v w="$worst" 'BEGIN {exit !(p > w)}'; then
        worst=${pct%\%} worst_name=$name
    fi
    cells+=("$(printf '%-28s %7s %7s docs %7s' "$name" "$n" "$pct" "$docs_pct")")
done
echo "2 pictures ${#kept[@]} compared: $((${#kept[@]} - over)) within 0.1 %, $over over or missing;" \
    "largest $(printf %.3f "$worst") %${worst_name:+ ($worst_name)}; $identical the same byte for byte"
echo "         name, differing pixels (AE, fuzz 2 %) and share before/after, then after/committed docs/"
for ((i = 0; i < ${#cells[@]}; i += 2)); do
    echo "  ${cells[i]}${cells[i + 1]:+ | ${cells[i + 1]}}"
done

# ---- 3. what the scenes draw, and 4. the gameplay frame time ----------------------------------
# bench SIDE SCENE FRAMES TAG: one render_bench_game run; its output in bench/SIDE-SCENE-TAG.
bench() {
    local side=$1 scene=$2 count=$3 tag=$4 d f
    d=$(fresh_run "$side")
    f=$out/bench/$side-$scene-$tag
    mkdir -p "$out/bench"
    in_run "$side" "$d" "$(build_of "$side")/bench/render/render_bench_game" --scene "$scene" --frames "$count" \
        >"$f" 2>&1 || die "$side: render_bench_game --scene $scene failed, see $f"
}
counts() { sed -n 's/^render_bench: triangles drawn=\([0-9]*\) draws=\([0-9]*\) .*/triangles \1 draws \2/p' "$1"; }
frame_median() { sed -n 's/^render_bench: frame time median=\([0-9.]*\) ms.*/\1/p' "$1"; }

note "draw counts, then $runs frame-time runs a build, interleaved"
for scene in garage gameplay-night; do
    bench before "$scene" 60 counts
    bench after "$scene" 60 counts
done
for ((n = 1; n <= runs; n++)); do
    bench before gameplay "$frames" "$n"
    bench after gameplay "$frames" "$n"
done
echo "3 draws  (the last frame of render_bench_game; gameplay after $frames frames, the others after 60)"
for scene in garage gameplay gameplay-night; do
    tag=counts
    [ "$scene" = gameplay ] && tag=1
    cb=$(counts "$out/bench/before-$scene-$tag") ca=$(counts "$out/bench/after-$scene-$tag")
    printf '         %-15s %s  before %s, after %s\n' "$scene" "$(same_or "$cb" "$ca" DIFFERENT)" "$cb" "$ca"
done
spread() { for f in "$out/bench/$1-gameplay-"[0-9]*; do frame_median "$f"; done; }
stable=$( (for f in "$out/bench/"*-gameplay-[0-9]*; do counts "$f"; done) | sort -u | wc -l)
[ "$stable" -eq 1 ] || echo "         gameplay counts vary between runs ($stable kinds)"
mb=$(spread before | median) ma=$(spread after | median)
range() { spread "$1" | sort -g | sed -n '1p;$p' | paste -sd-; }
diff_pct=$(awk -v b="$mb" -v a="$ma" 'BEGIN {printf "%+.1f", 100 * (a - b) / b}')
verdict=$(awk -v d="$diff_pct" 'BEGIN {print (d <= 5 && d >= -5) ? "within 5 %" : "OUTSIDE 5 %"}')
echo "4 frame  gameplay 1280x720, median of $runs runs' medians: before $mb ms ($(range before))," \
    "after $ma ms ($(range after)): $diff_pct % $verdict"

# ---- 5. peak memory of the fixed drive (its runs above) --------------------------------------
for mode in headless window; do
    rb=$(side_rss_mb before "$mode") ra=$(side_rss_mb after "$mode")
    d=$(awk -v b="$rb" -v a="$ra" 'BEGIN {printf "%+.1f", a - b}')
    v=$(awk -v d="$d" 'BEGIN {print (d <= 2 && d >= -2) ? "within 2 MB" : "OUTSIDE 2 MB"}')
    printf '%s %-8s before %s MB, after %s MB: %s MB %s\n' \
        "$([ "$mode" = headless ] && echo "5 memory" || echo "        ")" "$mode" "$rb" "$ra" "$d" "$v"
done
echo "         (max RSS of the fixed drive, median of 3 runs a build)"

# ---- 6. a save written by BEFORE, opened by each build -----------------------------------------
# Every key of a save, one a line: the file is copied first, since closing SQLite's last
# connection folds the write-ahead log into the file.
dump_save() {
    local copy
    copy=$(mktemp -d "$out/dump.XXXXXX")
    cp -r "$1"/. "$copy"
    python3 - "$copy/save.db" <<'PY'
import sqlite3, sys
db = sqlite3.connect(sys.argv[1])
print("user_version", db.execute("PRAGMA user_version").fetchone()[0])
for row in db.execute("SELECT key, type, ival, fval, sval FROM kv ORDER BY key"):
    print(*row, sep="\t")
PY
}
note "a save written by BEFORE, read by both"
s=$out/save
rm -rf "$s" && mkdir -p "$s/written"
d=$(fresh_run before)
in_run before "$d" "$before/src/garage-drive" --headless --save-file "$s/written/save.db" \
    --script "$repo/bench/compare/save_write.gd" >"$s/write.txt" 2>&1 || die "before: writing the save failed, see $s/write.txt"
dump_save "$s/written" >"$s/written.keys"
for side in before after; do
    cp -r "$s/written" "$s/$side"
    d=$(fresh_run "$side")
    code=0
    in_run "$side" "$d" "$(build_of "$side")/src/garage-drive" --headless --save-file "$s/$side/save.db" \
        --script "$repo/bench/compare/save_read.gd" >"$s/read-$side.txt" 2>&1 || code=$?
    echo "exit $code" >>"$s/read-$side.txt"
    dump_save "$s/$side" >"$s/$side.keys"
done
printed=$(same_or "$(cat "$s/read-before.txt")" "$(cat "$s/read-after.txt")" DIFFERENT)
keys=$(same_or "$(cat "$s/before.keys")" "$(cat "$s/after.keys")" DIFFERENT)
echo "6 save   BEFORE's save read by AFTER: printed $printed ($(tail -n1 "$s/read-after.txt")," \
    "before $(tail -n1 "$s/read-before.txt")), the $(($(wc -l <"$s/after.keys") - 1)) keys after reading $keys"
echo "         $(printed "$s/read-after.txt")"
echo "         $(awk -F'\t' '$1 ~ /^(Cash|locked2|CarColor2|Windows2|ecu2|licensepl|carsel)$/ {
    printf "%s=%s ", $1, $($2 + 3)}' "$s/after.keys")"
echo "== took $(((SECONDS - started) / 60)) min $(((SECONDS - started) % 60)) s; pictures and logs in $out"
