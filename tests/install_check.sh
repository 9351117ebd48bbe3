#!/bin/sh
# Installs the build into a scratch prefix and checks that each game lands in
# one folder with its data, and that the launcher on the PATH starts it by its
# full path.
#   install_check.sh BUILD_DIR
set -u
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$1" --prefix "$prefix" >/dev/null || { echo "FAIL: install"; exit 1; }
for f in varpo2/varpo2 varpo2/varpo2.dat varpo2/varpo2.cpn varpo2/allegro.cfg \
         varpo2/01_first_steps.maz zelk/zelk zelk/tiles.bmp zelk/default.map zelk/allegro.cfg; do
    [ -f "$prefix/lib/$f" ] || { echo "FAIL: $f not installed"; exit 1; }
done
for game in varpo2 zelk; do
    launcher="$prefix/bin/$game"
    [ -x "$launcher" ] || { echo "FAIL: no launcher for $game"; exit 1; }
    grep -q "exec \"$prefix/lib/$game/$game\"" "$launcher" || { echo "FAIL: $game launcher"; exit 1; }
done
# Started through the launcher from elsewhere and without a display, zelk
# still finds and reads its map beside itself (it fails later, at the
# display); without the map it says so.
cd / || exit 1
found=$(env -u DISPLAY "$prefix/bin/zelk" 2>&1)
rm "$prefix/lib/zelk/default.map"
missing=$(env -u DISPLAY "$prefix/bin/zelk" 2>&1)
[ "$missing" = "Couldn't open map!" ] || { echo "FAIL: a missing map is not reported"; exit 1; }
[ "$found" != "$missing" ] || { echo "FAIL: the launcher does not start zelk beside its map"; exit 1; }
echo "PASS: install layout"
