#!/usr/bin/env bash
# The layer check passes on the tree and fails on each planted fault: an
# upward include, screen code in the thermal units, a circle inside a layer.
set -uo pipefail
src=$1
check="$src/scripts/check-layers"
"$check" "$src" >/dev/null || { echo "the tree itself fails the check"; exit 1; }

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fails=0
plant() {  # plant NAME FILE LINE [ENTRY]: the check must fail with LINE added
           # to FILE; ENTRY is the text of a program entry programs/demo/main.cpp
  rm -rf "$scratch/tree"
  mkdir -p "$scratch/tree"
  (cd "$src" && cp -r platform incl framework Forwin programs "$scratch/tree/")
  mkdir -p "$scratch/tree/programs/demo"
  printf '%s\n' "${4:-int main() { install_program_hooks(); }}" >"$scratch/tree/programs/demo/main.cpp"
  printf '%s\n' "$3" >>"$scratch/tree/$2"
  if "$check" "$scratch/tree" >/dev/null 2>&1; then
    echo "not caught: $1"
    fails=1
  fi
}
plant "file layer includes the project layer" framework/files/units.h '#include "framework/project/pfad.h"'
plant "screen includes input" framework/screen/lmknop.cpp '#include "framework/input/qwpump.h"'
plant "window set-up includes the project layer" Forwin/menu.h '#include "framework/project/plan.h"'
plant "thermal units include the screen" programs/thermal/rules.h '#include "framework/screen/lmscreen.h"'
plant "circle inside the screen layer" framework/screen/lmscreen.h '#include "framework/screen/lmstat.h"'
plant "a program entry without the hook set-up" programs/demo/main.cpp '' 'int main() { return 0; }'
exit $fails
